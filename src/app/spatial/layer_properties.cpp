/*
 * Builds the layer properties dialog and moves a gis::LayerLook into and out of its controls. The
 * constructor copies the layer's look into base_ and builds the visibility and transparency
 * controls for every layer. Only a vector layer also gets the area, line, marker and label groups.
 * It then calls setLook(base_) to fill the controls. look() starts from base_, so any setting
 * without a control passes through unchanged. Both look() and setLook() stop after visibility and
 * transparency when btnAreaColor is null, which is how they tell a pixel layer apart.
 */
#include "app/spatial/layer_properties.h"

#include "platform/gis/layer.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The spin box is made without a parent; Qt gives it one when a form layout inside the dialog
// takes it.
QSpinBox* Spin(int minimum, int maximum, const QString& suffix = {})
{
    auto* spin = new QSpinBox;
    spin->setRange(minimum, maximum);
    spin->setSuffix(suffix);
    return spin;
}

}  // namespace

ColourButton::ColourButton(QWidget* parent) : QPushButton(parent)
{
    setMinimumWidth(90);
    connect(this, &QPushButton::clicked, this, [this] {
        // The dialog opens on the current colour. Cancelling it returns an invalid colour, so the
        // button keeps its colour.
        const QColor chosen = QColorDialog::getColor(colour_, this);
        if (chosen.isValid())
            setColour(chosen);
    });
}

void ColourButton::setColour(const QColor& colour)
{
    colour_ = colour;
    // A 28 by 14 pixel swatch of the colour becomes the icon, and the text is the colour's hex
    // name, such as "#ff0000".
    QPixmap swatch(28, 14);
    swatch.fill(colour);
    setIcon(QIcon(swatch));
    setText(colour.name());
}

TfrmLayerProperties::TfrmLayerProperties(const gis::Layer& layer, QWidget* parent)
    : QDialog(parent), base_(gis::LayerLook::Of(layer))
{
    // The layer's own name is appended, so several property dialogs can be told apart.
    setWindowTitle(QStringLiteral("Layer Properties - ") + QString::fromStdString(layer.name()));
    auto* layout = new QVBoxLayout(this);

    auto* general = new QGroupBox(QStringLiteral("Layer"));
    auto* generalForm = new QFormLayout(general);
    cbxVisible = new QCheckBox(QStringLiteral("Visible"));
    generalForm->addRow(cbxVisible);
    spnTransparency = Spin(0, 100, QStringLiteral(" %"));
    generalForm->addRow(QStringLiteral("Transparency:"), spnTransparency);
    layout->addWidget(general);

    if (const gis::LayerVector* vector = layer.asVector()) {
        auto* area = new QGroupBox(QStringLiteral("Area"));
        auto* areaForm = new QFormLayout(area);
        // Each member is assigned inside the addRow call, so these pointers are set only in this
        // vector branch; otherwise they stay null.
        areaForm->addRow(QStringLiteral("Fill colour:"), btnAreaColor = new ColourButton);
        areaForm->addRow(QStringLiteral("Outline colour:"), btnAreaOutlineColor = new ColourButton);
        areaForm->addRow(QStringLiteral("Outline width:"), spnAreaOutlineWidth = Spin(0, 50, QStringLiteral(" px")));

        auto* line = new QGroupBox(QStringLiteral("Line"));
        auto* lineForm = new QFormLayout(line);
        lineForm->addRow(QStringLiteral("Colour:"), btnLineColor = new ColourButton);
        lineForm->addRow(QStringLiteral("Width:"), spnLineWidth = Spin(0, 50, QStringLiteral(" px")));

        auto* marker = new QGroupBox(QStringLiteral("Marker"));
        auto* markerForm = new QFormLayout(marker);
        cmbMarkerStyle = new QComboBox;
        // look() and setLook() use the item's index as the gis::MarkerStyle value, so these
        // entries must stay in that enum's order.
        cmbMarkerStyle->addItems({QStringLiteral("Box"), QStringLiteral("Circle"), QStringLiteral("Cross"),
                                  QStringLiteral("Diagonal cross"), QStringLiteral("Triangle up"),
                                  QStringLiteral("Triangle down"), QStringLiteral("Triangle left"),
                                  QStringLiteral("Triangle right")});
        markerForm->addRow(QStringLiteral("Style:"), cmbMarkerStyle);
        markerForm->addRow(QStringLiteral("Size:"), spnMarkerSize = Spin(0, 100, QStringLiteral(" px")));
        markerForm->addRow(QStringLiteral("Colour:"), btnMarkerColor = new ColourButton);
        markerForm->addRow(QStringLiteral("Outline colour:"), btnMarkerOutlineColor = new ColourButton);

        auto* labels = new QGroupBox(QStringLiteral("Labels"));
        auto* labelForm = new QFormLayout(labels);
        cmbLabelField = new QComboBox;
        // Index 0 stands for no label field; look() then stores an empty field name.
        cmbLabelField->addItem(QStringLiteral("(none)"));
        for (const gis::FieldInfo& field : vector->fields())
            cmbLabelField->addItem(QString::fromStdString(field.name));
        labelForm->addRow(QStringLiteral("Field:"), cmbLabelField);
        labelForm->addRow(QStringLiteral("Font size:"), spnLabelSize = Spin(0, 72, QStringLiteral(" pt")));
        // A font size of 0, the spin box's minimum, is shown as "Default".
        spnLabelSize->setSpecialValueText(QStringLiteral("Default"));
        labelForm->addRow(QStringLiteral("Colour:"), btnLabelColor = new ColourButton);
        cbxLabelHalo = new QCheckBox(QStringLiteral("Halo"));
        labelForm->addRow(cbxLabelHalo, btnLabelHaloColor = new ColourButton);
        // The halo colour can only be picked while the halo box is ticked; setLook() sets the same
        // state from the look.
        connect(cbxLabelHalo, &QCheckBox::toggled, btnLabelHaloColor, &QWidget::setEnabled);

        // Only the groups of the kinds of shape the layer takes.
        const bool areas = vector->supports(gis::ShapeType::Polygon);
        const bool lines = vector->supports(gis::ShapeType::Arc);
        const bool points = vector->supports(gis::ShapeType::Point) || vector->supports(gis::ShapeType::MultiPoint);
        // Hidden groups are still built and filled, so look() writes their values back unchanged
        // unless the user edits them.
        area->setVisible(areas);
        line->setVisible(lines);
        marker->setVisible(points);
        // The labels group is added for any vector layer, whatever shapes it supports.
        for (QGroupBox* group : {area, line, marker, labels})
            layout->addWidget(group);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // This must run after all widgets exist, because setLook() writes to every vector control once
    // btnAreaColor is set.
    setLook(base_);
}

gis::LayerLook TfrmLayerProperties::look() const
{
    // Fields of the look that have no control here keep the values the dialog opened with.
    gis::LayerLook look = base_;
    look.active = cbxVisible->isChecked();
    look.transparency = spnTransparency->value();
    if (!btnAreaColor)
        return look;
    gis::DrawParams& p = look.params;
    // Sizes and widths in pixels are negative in the parameters; a size in
    // twips (positive), shown as 0, stays as it was unless changed.
    const auto size = [](const QSpinBox* spin, int before) {
        // A spin value of 3 gives -3 (pixels). A value of 0 with a previous width of 15 (twips)
        // keeps 15. A value of 0 with a previous -2 gives 0.
        return spin->value() == 0 && before > 0 ? before : -spin->value();
    };
    p.area.color = btnAreaColor->colour();
    p.area.outlineColor = btnAreaOutlineColor->colour();
    p.area.outlineWidth = size(spnAreaOutlineWidth, base_.params.area.outlineWidth);
    p.line.color = btnLineColor->colour();
    p.line.width = size(spnLineWidth, base_.params.line.width);
    // Relies on the combo items being in the enum's order.
    p.marker.style = static_cast<gis::MarkerStyle>(cmbMarkerStyle->currentIndex());
    p.marker.size = size(spnMarkerSize, base_.params.marker.size);
    p.marker.color = btnMarkerColor->colour();
    p.marker.outlineColor = btnMarkerOutlineColor->colour();
    // An empty string means no labels, whatever text the first entry shows.
    p.labels.field = cmbLabelField->currentIndex() > 0 ? cmbLabelField->currentText().toStdString() : std::string();
    p.labels.fontSize = spnLabelSize->value();
    p.labels.color = btnLabelColor->colour();
    // With the box unticked the halo is stored as an invalid QColor, which setLook() reads back as
    // no halo.
    p.labels.halo = cbxLabelHalo->isChecked() ? btnLabelHaloColor->colour() : QColor();
    return look;
}

void TfrmLayerProperties::setLook(const gis::LayerLook& look)
{
    cbxVisible->setChecked(look.active);
    spnTransparency->setValue(look.transparency);
    if (!btnAreaColor)
        return;
    const gis::DrawParams& p = look.params;
    // Sizes in twips (positive) have no pixel value here: they show as 0 until changed.
    const auto pixels = [](int size) { return size < 0 ? -size : 0; };
    btnAreaColor->setColour(p.area.color);
    btnAreaOutlineColor->setColour(p.area.outlineColor);
    // A stored -3 shows as 3; a positive twip width such as 15 shows as 0, and look() keeps 15
    // unless the user changes it.
    spnAreaOutlineWidth->setValue(pixels(p.area.outlineWidth));
    btnLineColor->setColour(p.line.color);
    spnLineWidth->setValue(pixels(p.line.width));
    cmbMarkerStyle->setCurrentIndex(static_cast<int>(p.marker.style));
    spnMarkerSize->setValue(pixels(p.marker.size));
    btnMarkerColor->setColour(p.marker.color);
    btnMarkerOutlineColor->setColour(p.marker.outlineColor);
    const int field = cmbLabelField->findText(QString::fromStdString(p.labels.field));
    // The "(none)" entry is chosen when there is no field name or the layer has no field of that
    // name.
    cmbLabelField->setCurrentIndex(p.labels.field.empty() || field < 0 ? 0 : field);
    spnLabelSize->setValue(p.labels.fontSize);
    btnLabelColor->setColour(p.labels.color);
    // Without a halo the button offers the colour that sets off the text.
    cbxLabelHalo->setChecked(p.labels.halo.isValid());
    btnLabelHaloColor->setEnabled(p.labels.halo.isValid());
    // The halo colour is always valid here, so ticking the box later gives the contrast colour
    // rather than an invalid one.
    btnLabelHaloColor->setColour(p.labels.halo.isValid() ? p.labels.halo : gis::ContrastHalo(p.labels.color));
}
