#include "app/shell/frm_splash.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace {
// The window, the picture and the picture label all use these sizes.
constexpr int kWidth = 710;
constexpr int kHeight = 450;
const QColor kSkyBlue(166, 202, 240);

// The picture: the program's name on its sky-blue ground.
QPixmap splashPicture()
{
    QPixmap picture(kWidth, kHeight);
    picture.fill(kSkyBlue);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gradient starts at 55% of the height (y 247 of 450) in the ground colour, so it blends
    // into the plain sky above it.
    QLinearGradient water(0, kHeight * 0.55, 0, kHeight);
    water.setColorAt(0, kSkyBlue);
    water.setColorAt(1, QColor(40, 90, 160));
    painter.fillRect(QRect(0, int(kHeight * 0.55), kWidth, kHeight), water);
    QFont title(QStringLiteral("DejaVu Sans"), 48, QFont::Bold);
    painter.setFont(title);
    painter.setPen(QColor(20, 50, 110));
    painter.drawText(QRect(0, 110, kWidth, 100), Qt::AlignCenter, QStringLiteral("Karvelin"));
    QFont subtitle(QStringLiteral("DejaVu Sans"), 14);
    painter.setFont(subtitle);
    painter.drawText(QRect(0, 200, kWidth, 40), Qt::AlignCenter,
                     QStringLiteral("Groundwater resource assessment"));
    return picture;
}
} // namespace

TfrmSplash::TfrmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(kWidth, kHeight);
    // The window's own background uses the same colour, so it matches the picture wherever the
    // picture does not cover it.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kSkyBlue);
    setPalette(pal);
    setAutoFillBackground(true);

    imgSplash = new QLabel(this);
    imgSplash->setObjectName(QStringLiteral("imgSplash"));
    imgSplash->setGeometry(0, 0, kWidth, kHeight);
    imgSplash->setPixmap(splashPicture());

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The backgrounds are transparent so the picture shows through behind the text.
    lblVersion->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    lblVersion->setGeometry(481, 420, 200, 20);

    lblCopyright = new QLabel(this);
    lblCopyright->setObjectName(QStringLiteral("lblCopyright"));
    lblCopyright->setStyleSheet(QStringLiteral("background: transparent;"));
    lblCopyright->setGeometry(50, 420, 420, 20);

    // Without a primary screen the window keeps its default position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TfrmSplash::FormShow()
{
    verFile.SetFileName(QCoreApplication::applicationFilePath());
    lblCopyright->setText(verFile.LegalCopyright());
    lblVersion->setText(QStringLiteral("Version: ") + verFile.FileVersion());
}

void TfrmSplash::showEvent(QShowEvent* event)
{
    // The texts are set before the base class handles the show.
    FormShow();
    QWidget::showEvent(event);
}
