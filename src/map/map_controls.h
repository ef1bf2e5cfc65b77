#pragma once
// The controls bound to the map viewer: the legend (layers shown in the legend,
// topmost first, each with a tick for "drawn", and one current layer), the
// attributes panel (one shape's fields, or a layer's selected shapes), and the
// scale bar and north arrow drawn over the map.

#include "platform/gis/types.h"
#include "platform/gis/viewer.h"

#include <QPointer>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>

#include <vector>

namespace gis {
class Layer;
class LayerVector;
class Shape;
class Viewer;
}  // namespace gis

namespace gismap {

class Legend : public QTreeWidget {
    Q_OBJECT
public:
    explicit Legend(QWidget* parent = nullptr);

    void setViewer(gis::Viewer* viewer);
    gis::Viewer* viewer() const { return viewer_; }

    // The current layer, or null (also once its layer is gone).
    gis::Layer* currentLayer() const
    {
        return viewer_ && current_ && viewer_->layerIndex(current_) >= 0 ? current_ : nullptr;
    }
    void setCurrentLayer(gis::Layer* layer);

    // Tells the listeners that the current layer's fields changed (the field
    // lists hanging on it are filled again).
    void announceFieldsChanged() { emit currentFieldsChanged(currentLayer()); }

    // Rebuilds the rows from the viewer's layers.
    void refresh();
    // The names listed, top row first.
    QStringList layerNames() const;

signals:
    // The current layer changed, whoever changed it: the user, the program,
    // or the removal of the current layer (then null). Emitted once per change.
    void currentLayerChanged(gis::Layer* layer);
    void currentFieldsChanged(gis::Layer* layer);
    // The user asked for the layer's properties (double click).
    void propertiesRequested(gis::Layer* layer);

private:
    gis::Layer* layerOf(const QTreeWidgetItem* item) const;
    void selectRowOf(const gis::Layer* layer);
    // Makes the layer current and announces it when it differs from before.
    void changeCurrent(gis::Layer* layer);

    QPointer<gis::Viewer> viewer_;
    gis::Layer* current_ = nullptr;
    bool filling_ = false;
};

class AttributesPanel : public QTableWidget {
    Q_OBJECT
public:
    explicit AttributesPanel(QWidget* parent = nullptr);

    // Field names down the first column, values in the second.
    void showShape(const gis::Shape& shape);
    // One row per selected shape of the layer, one column per field.
    void showSelected(const gis::LayerVector& layer);
    // Empties the panel.
    void clearAll();
    // Reads the shown shapes again; shapes that are gone drop out.
    void refresh();

private:
    void fill();

    bool single_ = true;
    std::vector<gis::ShapeId> shown_;
};

// A bar of a round ground length (1, 2 or 5 times a power of ten metres) with
// its length written above, at most maxPixels long.
struct ScaleBarLength {
    double metres = 0;
    double pixels = 0;
};
ScaleBarLength ChooseScaleBar(double metresPerPixel, double maxPixels);

class ScaleBar : public QWidget {
    Q_OBJECT
public:
    explicit ScaleBar(QWidget* parent = nullptr);
    void setViewer(gis::Viewer* viewer);
    gis::Viewer* viewer() const { return viewer_; }
    // The bar for the viewer's current zoom; zero when there is none.
    ScaleBarLength current() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<gis::Viewer> viewer_;
};

class NorthArrow : public QWidget {
    Q_OBJECT
public:
    explicit NorthArrow(QWidget* parent = nullptr);
    void setViewer(gis::Viewer* viewer);
    gis::Viewer* viewer() const { return viewer_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<gis::Viewer> viewer_;
};

}  // namespace gismap
