#pragma once
// The print setup dialog: the page title and subtitle with their fonts (kept in
// the map viewer's print settings), and the map as a printed page, in the
// standard layout or through the page template beside the program.

#include "app/printing/print_page.h"

#include <QDialog>
#include <QFont>
#include <QPointer>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace platform {
class Dialogs;
}

class TfrmPrint : public QDialog {
    Q_OBJECT
public:
    TfrmPrint(const QString& programFolder, platform::Dialogs& dialogs, QWidget* parent = nullptr);

    QLineEdit* edtPrintTitle = nullptr;
    QPushButton* btnTitleFont = nullptr;
    QLineEdit* edtPrintSubTitle = nullptr;
    QPushButton* btnSubTitleFont = nullptr;
    QCheckBox* cbxStandardPrint = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnClose = nullptr;
    PagePreview* gisPrintPreview = nullptr;
    PrintPreviewSimple* gisPrintPreviewSimple = nullptr;

    // The main window's legend and scale bar, for the template's slots.
    QPointer<gismap::Legend> gisLegend;
    QPointer<gismap::ScaleBar> gisScale;

    // The font dialog: starts on `initial`; `apply`, when given, is its Apply
    // button. Answers the chosen font, nullopt when cancelled.
    using FontPicker = std::function<std::optional<QFont>(const QFont& initial, const QString& caption,
                                                          const std::function<void(const QFont&)>& apply)>;
    FontPicker fontPicker;

    // The page template's path: the program folder and "GISPrint.tpl".
    const QString& TempFile() const { return FTempFile; }

    void FormShow();
    void edtPrintTitleExit();
    void edtPrintSubTitleExit();
    void btnTitleFontClick();
    void btnSubTitleFontClick();
    void dlgFontTitleApply(const QFont& font);
    void cbxStandardPrintClick();
    void btnPrintPreviewClick();
    void btnCloseClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    gis::Viewer* Viewer() const;
    // The template print with its slots filled; null, after saying why, when
    // the template cannot be read.
    std::shared_ptr<TemplatePrint> MakeTemplatePrint();

    QString FProgramFolder;
    QString FTempFile;
    platform::Dialogs& FDialogs;
};
