#pragma once
// The layer properties dialog: a layer's look as the user changes it. For a
// vector layer the area's fill and outline, the line, the marker, the labels
// (field, font size, colour), transparency and visibility; for a pixel layer
// transparency and visibility. It edits a copy (gis::LayerLook); the caller
// applies it when the dialog is accepted.

#include "platform/gis/layer_look.h"

#include <QDialog>
#include <QPushButton>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace gis {
class Layer;
}

class ColourButton;

class TfrmLayerProperties : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLayerProperties(const gis::Layer& layer, QWidget* parent = nullptr);

    // The look as the controls now show it.
    gis::LayerLook look() const;
    void setLook(const gis::LayerLook& look);

    QSpinBox* spnTransparency = nullptr;
    QCheckBox* cbxVisible = nullptr;
    // Vector layers only (null for a pixel layer).
    ColourButton* btnAreaColor = nullptr;
    ColourButton* btnAreaOutlineColor = nullptr;
    QSpinBox* spnAreaOutlineWidth = nullptr;
    ColourButton* btnLineColor = nullptr;
    QSpinBox* spnLineWidth = nullptr;
    QComboBox* cmbMarkerStyle = nullptr;
    QSpinBox* spnMarkerSize = nullptr;
    ColourButton* btnMarkerColor = nullptr;
    ColourButton* btnMarkerOutlineColor = nullptr;
    QComboBox* cmbLabelField = nullptr;  // first entry "(none)"
    QSpinBox* spnLabelSize = nullptr;
    ColourButton* btnLabelColor = nullptr;
    QCheckBox* cbxLabelHalo = nullptr;
    ColourButton* btnLabelHaloColor = nullptr;

private:
    gis::LayerLook base_;
};

// A button showing a colour; a click asks for another with the colour dialog.
class ColourButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColourButton(QWidget* parent = nullptr);
    QColor colour() const { return colour_; }
    void setColour(const QColor& colour);

private:
    QColor colour_;
};
