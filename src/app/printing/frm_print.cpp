/*
 * Keeps the title, subtitle and their fonts in the map viewer's print settings and, after each
 * change, redraws the embedded page through cbxStandardPrintClick, which picks the standard layout
 * or the template beside the program. The Preview button opens the same page, in the same mode, in
 * a print preview window that can print. The template path is set at each showing before the first
 * drawing.
 */
#include "app/printing/frm_print.h"

#include "map/map_controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/gis/viewer.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Over the print dialog, so the window manager keeps it in front of it and
// gives the print dialog back its focus when it closes.
std::optional<QFont> AskFont(QWidget* parent, const QFont& initial, const QString& caption,
                             const std::function<void(const QFont&)>& apply)
{
    QFontDialog dialog(initial, parent);
    dialog.setWindowTitle(caption);
    // The Apply button goes into the dialog's own QDialogButtonBox, found as a child widget, which
    // only the widget-based dialog has.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (apply)
        if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
            QPushButton* button = box->addButton(QDialogButtonBox::Apply);
            QObject::connect(button, &QPushButton::clicked, &dialog,
                             [&dialog, &apply] { apply(dialog.currentFont()); });
        }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}

}  // namespace

TfrmPrint::TfrmPrint(const QString& programFolder, platform::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), FProgramFolder(programFolder),
      FDialogs(dialogs)
{
    setWindowTitle(QStringLiteral("Print Setup"));
    // A member, so another picker can be set in its place; this default opens AskFont over this
    // dialog.
    fontPicker = [this](const QFont& initial, const QString& caption, const std::function<void(const QFont&)>& apply) {
        return AskFont(this, initial, caption, apply);
    };

    auto* grid = new QGridLayout;
    edtPrintTitle = new QLineEdit(this);
    btnTitleFont = new QPushButton(QStringLiteral("Font"), this);
    btnTitleFont->setToolTip(QStringLiteral("define title font"));
    edtPrintSubTitle = new QLineEdit(this);
    btnSubTitleFont = new QPushButton(QStringLiteral("Font"), this);
    btnSubTitleFont->setToolTip(QStringLiteral("define subtitle font"));
    grid->addWidget(new QLabel(QStringLiteral("Print Title:"), this), 0, 0);
    grid->addWidget(edtPrintTitle, 0, 1);
    grid->addWidget(btnTitleFont, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Print Subtitle:"), this), 1, 0);
    grid->addWidget(edtPrintSubTitle, 1, 1);
    grid->addWidget(btnSubTitleFont, 1, 2);

    auto* row = new QHBoxLayout;
    cbxStandardPrint = new QCheckBox(QStringLiteral("Standard Print"), this);
    cbxStandardPrint->setChecked(true);
    btnPreview = new QPushButton(QStringLiteral("Preview"), this);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    row->addWidget(cbxStandardPrint);
    row->addStretch();
    row->addWidget(btnPreview);
    row->addWidget(btnClose);

    gisPrintPreview = new PagePreview(this);
    gisPrintPreviewSimple = new PrintPreviewSimple(this);
    // Printing failures in the preview window reach the user as an error message.
    gisPrintPreviewSimple->failed = [this](const QString& reason) {
        FDialogs.showMessage(platform::MessageIcon::Error, reason);
    };

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(row);
    layout->addWidget(gisPrintPreview, 1);
    setFixedSize(560, 700);

    connect(edtPrintTitle, &QLineEdit::editingFinished, this, [this] { edtPrintTitleExit(); });
    connect(edtPrintSubTitle, &QLineEdit::editingFinished, this, [this] { edtPrintSubTitleExit(); });
    connect(btnTitleFont, &QPushButton::clicked, this, [this] { btnTitleFontClick(); });
    connect(btnSubTitleFont, &QPushButton::clicked, this, [this] { btnSubTitleFontClick(); });
    // Also when the box is ticked by the program, as after a missing template.
    connect(cbxStandardPrint, &QCheckBox::toggled, this, [this] { cbxStandardPrintClick(); });
    connect(btnPreview, &QPushButton::clicked, this, [this] { btnPrintPreviewClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
}

gis::Viewer* TfrmPrint::Viewer() const
{
    return gisPrintPreview->viewer();
}

void TfrmPrint::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfrmPrint::FormShow()
{
    // Rebuilt at each showing, then the preview is drawn in the current mode.
    FTempFile = QDir(FProgramFolder).filePath(QStringLiteral("GISPrint.tpl"));
    cbxStandardPrintClick();
}

std::shared_ptr<TemplatePrint> TfrmPrint::MakeTemplatePrint()
{
    try {
        // Reading the template happens in this construction, which is why the catch covers it.
        auto print = std::make_shared<TemplatePrint>(Viewer(), FTempFile);
        // Slot 1 takes the main window's legend, scale bar and the viewer's whole extent; text
        // slots 1 and 2 take the edits' text. With no viewer the template page stays blank.
        print->GIS_Legend[1] = gisLegend;
        print->GIS_Scale[1] = gisScale;
        print->GIS_ViewerExtent[1] = Viewer() ? Viewer()->extent() : gis::Extent();
        print->Text[1] = edtPrintTitle->text();
        print->Text[2] = edtPrintSubTitle->text();
        return print;
    } catch (const PrintTemplateError& error) {
        FDialogs.showMessage(platform::MessageIcon::None, QString::fromStdString(error.what()));
        return nullptr;
    }
}

void TfrmPrint::cbxStandardPrintClick()
{
    if (cbxStandardPrint->isChecked()) {
        gisPrintPreview->preview();
        return;
    }
    // Unticking with no template file says so and ticks the box again; the toggled signal then
    // re-enters this method, which draws the standard page.
    if (!QFileInfo::exists(FTempFile)) {
        FDialogs.showMessage(platform::MessageIcon::None, QStringLiteral("Template file not found!"));
        cbxStandardPrint->setChecked(true);
        return;
    }
    // A template that cannot be read is treated as a missing one, after its message.
    if (std::shared_ptr<TemplatePrint> print = MakeTemplatePrint())
        gisPrintPreview->preview(*print);
    else
        cbxStandardPrint->setChecked(true);
}

void TfrmPrint::edtPrintTitleExit()
{
    // The standard layout reads the title from the viewer's settings, the template layout from the
    // edit; either way the page is redrawn.
    if (gis::Viewer* viewer = Viewer())
        viewer->printSettings().title = edtPrintTitle->text();
    cbxStandardPrintClick();
}

void TfrmPrint::edtPrintSubTitleExit()
{
    if (gis::Viewer* viewer = Viewer())
        viewer->printSettings().subtitle = edtPrintSubTitle->text();
    cbxStandardPrintClick();
}

void TfrmPrint::btnTitleFontClick()
{
    gis::Viewer* viewer = Viewer();
    if (!viewer || !fontPicker)
        return;
    // Apply stores the font and redraws at once; OK stores it, cancelling keeps the old one.
    if (std::optional<QFont> font = fontPicker(viewer->printSettings().titleFont, QStringLiteral("Font"),
                                                [this](const QFont& f) { dlgFontTitleApply(f); }))
        viewer->printSettings().titleFont = *font;
}

void TfrmPrint::btnSubTitleFontClick()
{
    gis::Viewer* viewer = Viewer();
    if (!viewer || !fontPicker)
        return;
    // No Apply button for the subtitle.
    if (std::optional<QFont> font = fontPicker(viewer->printSettings().subtitleFont, QStringLiteral("Font"), {}))
        viewer->printSettings().subtitleFont = *font;
}

void TfrmPrint::dlgFontTitleApply(const QFont& font)
{
    if (gis::Viewer* viewer = Viewer())
        viewer->printSettings().titleFont = font;
    cbxStandardPrintClick();
}

void TfrmPrint::btnPrintPreviewClick()
{
    if (cbxStandardPrint->isChecked()) {
        gisPrintPreviewSimple->preview();
        return;
    }
    // Without the template file nothing opens.
    if (!QFileInfo::exists(FTempFile))
        return;
    // The window shares the print, keeping it for each of its redrawings.
    if (std::shared_ptr<TemplatePrint> print = MakeTemplatePrint())
        gisPrintPreviewSimple->preview(std::move(print));
}

void TfrmPrint::btnCloseClick()
{
    close();
}
