#pragma once
// The export-layer dialog: it collects the source layer, the extent rule, the
// shape type, an attribute query and the target coordinate system of a vector
// layer export, which the main window then runs.

#include "platform/gis/coordinate_system.h"
#include "platform/gis/viewer.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace platform {
class Dialogs;
}

class TfrmExport : public QDialog {
    Q_OBJECT
public:
    // The dialog's results: "Export" and "Close".
    static constexpr int kResultOK = 1;
    static constexpr int kResultClose = 11;

    TfrmExport(gis::Viewer* gisMap, platform::Dialogs& dialogs, QWidget* parent = nullptr);

    QComboBox* cmbLayersList = nullptr;
    // Its item index is the checked button's id (0 to 3).
    QGroupBox* rgpExtent = nullptr;
    QButtonGroup* rgpExtentItems = nullptr;
    QComboBox* cmbShapeType = nullptr;
    QLineEdit* edtQuery = nullptr;
    QLineEdit* edtCS = nullptr;
    QPushButton* btnCS = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnClose = nullptr;

    // The target coordinate system; edtCS only shows its name.
    gis::CoordinateSystem FCS;

    // The chooser "..." opens; by default the coordinate system chooser.
    std::function<std::optional<gis::CoordinateSystem>(const gis::CoordinateSystem&)> csPicker;

    int ExtentIndex() const;
    void SetExtentIndex(int index);

    void FormShow();
    void cmbLayersListChange();
    void btnCSClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void TakeLayerCs(const QString& name);

    QPointer<gis::Viewer> gisMap_;
};
