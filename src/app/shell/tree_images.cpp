/*
 * Paints the 24 small icons of the object tree in code and returns them in index order, so an
 * item's image index selects its icon. picture chooses by index. tile draws the lettered method
 * icons, area draws the two polygon shapes, and the remaining shapes are drawn by hand on a blank
 * pixmap. Indexes that picture does not handle stay transparent.
 */
#include "app/shell/tree_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace {

constexpr int kSize = 16;
constexpr int kCount = 24;

QPixmap blank()
{
    QPixmap pixmap(kSize, kSize);
    // QPixmap starts with undefined contents, so it is cleared to transparent before any drawing.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A rounded tile with a short label: the method objects.
QPixmap tile(const QColor& colour, const char* label)
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(150));
    p.setBrush(colour);
    // The 0.5 offsets put the 1-pixel outline on pixel centres, so antialiasing keeps it sharp.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont font = p.font();
    // label[1] is nonzero only for a label of two or more letters, so "Cl" gets 8 px and the
    // single letters get 11 px.
    font.setPixelSize(label[1] ? 8 : 11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, QString::fromLatin1(label));
    p.end();
    return pixmap;
}

QPixmap area(const QColor& fill)
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(fill.darker(170), 1));
    p.setBrush(fill);
    // One irregular six-sided outline, shared by indexes 3 and 4, which differ only in fill.
    p.drawPolygon(QPolygonF({QPointF(2, 5), QPointF(7, 1.5), QPointF(14, 3), QPointF(14.5, 11), QPointF(8, 14.5),
                             QPointF(1.5, 12)}));
    p.end();
    return pixmap;
}

QPixmap picture(int index)
{
    // Indexes 3, 4 and 13 to 19 are returned ready-made; every other index falls through to the
    // painter below.
    switch (index) {
    case 3:
        return area(QColor(120, 180, 235));  // quaternary catchment
    case 4:
        return area(QColor(240, 160, 80));  // unit of analysis
    case 13:
        return tile(QColor(60, 150, 60), "Cl");  // chloride
    case 14:
        return tile(QColor(150, 100, 50), "E");  // EARTH
    case 15:
        return tile(QColor(130, 70, 170), "C");  // CRD
    case 16:
        return tile(QColor(220, 120, 30), "S");  // SVF
    case 17:
        return tile(QColor(30, 160, 190), "I");  // isotope
    case 18:
        return tile(QColor(30, 50, 140), "H");  // Herold
    case 19:
        return tile(QColor(20, 100, 70), "M");  // mass balance
    default:
        break;
    }
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Indexes 6 to 9 and 20 to 23 match no case here and come back transparent.
    switch (index) {
    case 0:  // study area: a globe
        p.setPen(QColor(20, 60, 140));
        p.setBrush(QColor(90, 150, 230));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        break;
    case 1:  // scenario: a folder
        p.setPen(QColor(150, 110, 10));
        p.setBrush(QColor(245, 200, 70));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
        break;
    case 2:  // well field: a field with three wells
        p.setPen(QColor(30, 110, 40));
        p.setBrush(QColor(170, 225, 160));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(QColor(30, 60, 160));
        for (const QPointF& c : {QPointF(5, 5), QPointF(11, 6), QPointF(7, 11)})
            p.drawEllipse(c, 1.8, 1.8);
        break;
    case 5:  // borehole
        p.setPen(QPen(QColor(140, 20, 20), 1.5));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.setBrush(QColor(140, 20, 20));
        p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
        break;
    case 10:  // no-flow boundary
        p.setPen(QPen(QColor(90, 90, 90), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(2, 13), QPointF(14, 3));
        break;
    case 11: {  // river
        QPainterPath path(QPointF(1, 10));
        path.cubicTo(QPointF(5, 2), QPointF(8, 16), QPointF(15, 5));
        p.setPen(QPen(QColor(30, 90, 220), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(path);
        break;
    }
    case 12:  // wetland
        p.setPen(QColor(20, 110, 110));
        p.setBrush(QColor(120, 200, 190));
        p.drawEllipse(QRectF(1.5, 4.5, 13, 8));
        p.drawLine(QPointF(5, 3), QPointF(5, 8));
        p.drawLine(QPointF(8, 2), QPointF(8, 8));
        p.drawLine(QPointF(11, 3), QPointF(11, 8));
        break;
    default:  // unused indexes stay blank
        break;
    }
    // Ends painting before the pixmap is returned, so the copy carries the finished drawing.
    p.end();
    return pixmap;
}

} // namespace

QList<QIcon> TreeImageList()
{
    QList<QIcon> images;
    // Calls picture for each index from 0 to 23, so list position equals image index.
    for (int i = 0; i < kCount; ++i)
        images << QIcon(picture(i));
    return images;
}
