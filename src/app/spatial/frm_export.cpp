/*
 * Builds the export dialog's widgets in code and keeps its target coordinate system in FCS. Each
 * show refills the layer list with the map's vector layers, resets the choices and copies the
 * first layer's system into FCS. The "..." button replaces FCS through csPicker. Export and Close
 * end the dialog with kResultOK or kResultClose for the caller to read.
 */
#include "app/spatial/frm_export.h"

#include "app/spatial/cs_picker.h"
#include "platform/gis/layer.h"
#include "platform/gis/viewer.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmExport::TfrmExport(gis::Viewer* gisMap, platform::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Tool), gisMap_(gisMap)
{
    setWindowTitle(QStringLiteral("Export Layer"));
    // The lambda holds a reference to dialogs, so that object must outlive every call of csPicker.
    csPicker = [&dialogs](const gis::CoordinateSystem& cs) { return PickCoordinateSystem(dialogs, cs); };

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select layer to import from"), this));
    cmbLayersList = new QComboBox(this);
    layout->addWidget(cmbLayersList);

    rgpExtent = new QGroupBox(QStringLiteral("Select extent"), this);
    rgpExtentItems = new QButtonGroup(rgpExtent);
    auto* extentLayout = new QVBoxLayout(rgpExtent);
    const char* extents[] = {"&Whole extent", "&Touched by visible extent", "Clippe&d by visible extent",
                             "Layer extent"};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QRadioButton(QString::fromLatin1(extents[i]), rgpExtent);
        // Each button's id is its index in extents, the value ExtentIndex returns and
        // SetExtentIndex takes; 0 is the whole extent.
        rgpExtentItems->addButton(button, i);
        extentLayout->addWidget(button);
    }
    layout->addWidget(rgpExtent);

    layout->addWidget(new QLabel(QStringLiteral("Select shape type"), this));
    cmbShapeType = new QComboBox(this);
    cmbShapeType->addItems({QStringLiteral("Any supported shape"), QStringLiteral("Only Arcs (lines)"),
                            QStringLiteral("Only Polygons (areas)"), QStringLiteral("Only Points (markers)"),
                            QStringLiteral("Only Multipoints")});
    layout->addWidget(cmbShapeType);

    layout->addWidget(new QLabel(QStringLiteral("Query statement"), this));
    edtQuery = new QLineEdit(this);
    layout->addWidget(edtQuery);

    layout->addWidget(new QLabel(QStringLiteral("Coordinate System"), this));
    auto* csRow = new QHBoxLayout;
    edtCS = new QLineEdit(this);
    // It only shows the system's name; typing there would change nothing.
    edtCS->setReadOnly(true);
    btnCS = new QPushButton(QStringLiteral("..."), this);
    csRow->addWidget(edtCS);
    csRow->addWidget(btnCS);
    layout->addLayout(csRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnExport = new QPushButton(QStringLiteral("Export"), this);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(btnExport);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    // activated fires only on a user's choice, so the refill in FormShow, which calls TakeLayerCs
    // itself, does not reach here.
    connect(cmbLayersList, &QComboBox::activated, this, [this] { cmbLayersListChange(); });
    connect(btnCS, &QPushButton::clicked, this, [this] { btnCSClick(); });
    connect(btnExport, &QPushButton::clicked, this, [this] { done(kResultOK); });
    connect(btnClose, &QPushButton::clicked, this, [this] { done(kResultClose); });
}

int TfrmExport::ExtentIndex() const
{
    return rgpExtentItems->checkedId();
}

void TfrmExport::SetExtentIndex(int index)
{
    // An index with no button is ignored and the checked button stays.
    if (QAbstractButton* button = rgpExtentItems->button(index))
        button->setChecked(true);
}

void TfrmExport::showEvent(QShowEvent* event)
{
    // Filled before the base class shows the dialog, so each show starts from the map's current
    // layers; the query text is kept from the last time.
    FormShow();
    QDialog::showEvent(event);
}

void TfrmExport::FormShow()
{
    cmbLayersList->clear();
    if (gisMap_)
        for (int i = gisMap_->layerCount() - 1; i >= 0; --i) {
            const gis::Layer* layer = gisMap_->layerAt(i);
            if (layer->asVector())
                cmbLayersList->addItem(QString::fromStdString(layer->name()));
        }
    cmbLayersList->setCurrentIndex(cmbLayersList->count() > 0 ? 0 : -1);
    cmbShapeType->setCurrentIndex(0);
    SetExtentIndex(0);
    TakeLayerCs(cmbLayersList->currentText());
}

void TfrmExport::cmbLayersListChange()
{
    TakeLayerCs(cmbLayersList->currentText());
}

void TfrmExport::btnCSClick()
{
    if (!csPicker)
        return;
    if (std::optional<gis::CoordinateSystem> chosen = csPicker(FCS)) {
        FCS = *chosen;
        edtCS->setText(QString::fromStdString(FCS.name()));
    }
}

void TfrmExport::TakeLayerCs(const QString& name)
{
    // gisMap_ turns null once the viewer is destroyed. With no name, or no layer of that name, FCS
    // and edtCS keep their values.
    if (!gisMap_ || name.isEmpty())
        return;
    if (const gis::Layer* layer = gisMap_->layer(name.toStdString())) {
        FCS = layer->cs();
        edtCS->setText(QString::fromStdString(FCS.name()));
    }
}
