#pragma once
// The map as the viewer shows it, kept in pieces between frames: a sheet of
// each layer's shapes, one of the selection and one of the labels, laid over
// one another on white. A piece is drawn again only when what it shows has
// changed: a new selection redraws the selection, a new layer only itself, a
// pan moves the sheets and draws only the strips that came into view, and the
// labels are placed once per view over all layers.

#include "platform/gis/render.h"
#include "platform/gis/view_transform.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gis {

class Layer;
class LayerList;

class MapPicture {
public:
    // The map for the view, drawing only what changed since the last call.
    // `ratio` is the target's device pixel ratio; the map lies on `background`.
    const QImage& update(const LayerList& layers, const ViewTransform& view, const RenderOptions& options,
                         double ratio = 1, const QColor& background = QColor(255, 255, 255));
    // The picture of the last update.
    const QImage& current() const { return composed_; }
    // Drops what was kept of the layer (before it is destroyed).
    void forget(const Layer* layer);
    // Draws everything again next time (the map's system changed, for one).
    void clear();

private:
    // What a picture was drawn for: the view and the target.
    struct ViewKey {
        QSize size;
        Point center;
        double zoom = 0;
        double ratio = 1;
        double dpi = 96;
        std::optional<Camera> camera;  // the 3D view's
        bool operator==(const ViewKey&) const = default;
    };
    struct Sheet {
        std::uint64_t revision = 0;
        ViewKey view;
        bool hasLabels = false;
        QImage image;
    };
    // Each layer drawn, with its revision and the revision of its selection.
    using LayerState = std::vector<std::tuple<const Layer*, std::uint64_t, std::uint64_t>>;

    QImage blank(const ViewKey& view) const;
    void drawSheet(Sheet& sheet, const Layer& layer, const ViewTransform& view, const RenderOptions& options,
                   const ViewKey& key);
    // Moves the sheet by whole pixels and draws the strips that came into view;
    // false when the view did not move that way.
    bool panSheet(Sheet& sheet, const Layer& layer, const ViewTransform& view, const RenderOptions& options,
                  const ViewKey& key);

    std::unordered_map<const Layer*, Sheet> sheets_;
    // The selection: the view, the style and each drawn layer's revisions.
    std::optional<std::tuple<ViewKey, SelectionStyle, LayerState>> selectionOf_;
    QImage selection_;
    bool selectionEmpty_ = true;
    std::optional<std::pair<ViewKey, LayerState>> labelsOf_;
    QImage labels_;
    bool labelsEmpty_ = true;
    std::optional<std::tuple<ViewKey, LayerState, QRgb>> composedOf_;
    QImage composed_;
};

}  // namespace gis
