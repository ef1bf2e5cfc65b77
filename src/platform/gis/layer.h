#pragma once
// Layers of the GIS stand-in: the common settings, vector layers held in memory
// (fields, shapes in order with stable ids, queries, locating) and pixel layers
// read through GDAL. Destroying a layer or removing a shape is announced
// (announcements.h) so holders can clear their references.

#include "platform/gis/coordinate_system.h"
#include "platform/gis/draw_params.h"
#include "platform/gis/shape.h"
#include "platform/gis/types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class OGRFeatureDefn;
class OGRGeometry;
class GDALDataset;

namespace gis {

class LayerVector;
class LayerPixel;

enum class LayerKind { Vector, Pixel };

class Layer {
public:
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    virtual LayerKind kind() const = 0;
    LayerVector* asVector();
    const LayerVector* asVector() const;
    LayerPixel* asPixel();
    const LayerPixel* asPixel() const;

    const std::string& name() const { return name_; }
    void setName(std::string name);
    // The file the layer came from (empty for a layer made in memory).
    const std::string& path() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }
    const CoordinateSystem& cs() const { return cs_; }
    void setCs(CoordinateSystem cs);
    // Drawn in the map (an inactive layer stays in the list and the legend).
    bool isActive() const { return active_; }
    void setActive(bool active);
    bool hideFromLegend() const { return hideFromLegend_; }
    void setHideFromLegend(bool hide);
    // 0 (opaque) .. 100 (invisible); values outside are limited to that range.
    int transparency() const { return transparency_; }
    void setTransparency(int value);

    virtual Extent extent() const = 0;

    // Set by the shape editor when the user changes the layer's shapes; the
    // holder clears it once the layer is written.
    bool hasUnsavedEdits() const { return unsavedEdits_; }
    void setUnsavedEdits(bool edited) { unsavedEdits_ = edited; }

    // Grows on every change that alters what the layer draws, apart from the
    // selection, which has its own count (a new selection redraws only itself).
    std::uint64_t revision() const { return revision_; }
    std::uint64_t selectionRevision() const { return selectionRevision_; }

protected:
    explicit Layer(std::string name);
    void touch() { ++revision_; }
    void touchSelection() { ++selectionRevision_; }
    // Called once by the most derived destructor while the layer is still whole.
    void announceDestruction();

private:
    std::string name_;
    std::string path_;
    CoordinateSystem cs_;
    bool active_ = true;
    bool hideFromLegend_ = false;
    int transparency_ = 0;
    bool unsavedEdits_ = false;
    std::uint64_t revision_ = 0;
    std::uint64_t selectionRevision_ = 0;
    bool announced_ = false;
};

struct FieldInfo {
    std::string name;
    FieldType type = FieldType::String;
    int width = 0;
    int decimals = 0;
    // How the file the layer was read from holds the field, where that is
    // narrower than the layer's type (integers among numbers, dates with a
    // time of day and times among texts), so that a rewrite keeps it.
    enum class Stored { AsType, Integer, Integer64, DateTime, Time } stored = Stored::AsType;
};

// A shape found under a point: its id, the nearest part and the distance.
struct LocateResult {
    ShapeId id = 0;
    int part = -1;
    double distance = 0;
};

// The relations between two geometries (codes as the callers pass them), and the
// rubber band's "T" relation: the two interiors meet.
enum class Relation : int {
    Equality = 0, Disjoint = 1, Intersect = 2, Touch = 3,
    Overlap = 4, Cross = 5, Within = 6, Contains = 7,
    InteriorsIntersect = 100,
};

class LayerVector : public Layer {
public:
    explicit LayerVector(std::string name = {});
    ~LayerVector() override;

    LayerKind kind() const override { return LayerKind::Vector; }
    Extent extent() const override;

    // Layer drawing parameters: shapes without their own use these.
    const DrawParams& params() const { return params_; }
    DrawParams& editParams();

    // Shape types the layer takes (all for a layer made in memory).
    const std::set<ShapeType>& supportedShapes() const { return supported_; }
    bool supports(ShapeType type) const { return supported_.count(type) > 0; }
    void setSupportedShapes(std::set<ShapeType> types) { supported_ = std::move(types); }

    // --- fields ---
    const std::vector<FieldInfo>& fields() const { return fields_; }
    // Index of the field (letter case ignored), -1 when none.
    int fieldIndex(std::string_view name) const;
    // Throws GisError for an empty, reserved ("GIS_SELECTED") or existing name.
    void addField(const std::string& name, FieldType type, int width = 0, int decimals = 0);
    void setFieldStored(int index, FieldInfo::Stored stored);

    // --- shapes, in the layer's order ---
    int shapeCount() const { return static_cast<int>(shapes_.size()); }
    Shape& shapeAt(int index) const { return *shapes_.at(static_cast<std::size_t>(index)); }
    // The shape of that id when it belongs to this layer, else null.
    Shape* shape(ShapeId id) const;
    std::vector<ShapeId> shapeIds() const;
    // A new empty shape at the end of the order.
    Shape& createShape(ShapeType type);
    // A new shape of the geometry's kind carrying a copy of the geometry.
    Shape& addGeometry(const OGRGeometry& geometry);
    // A copy of another layer's shape: geometry, the attributes of fields of the
    // same name (as text), own drawing parameters, hidden flag (not selection or tag).
    Shape& addShape(const Shape& source);
    // Removes (and announces) the shape; false when it is not in this layer.
    bool removeShape(ShapeId id);
    void clearShapes();

    // --- queries: snapshots of ids in the layer's order ---
    // Shapes matching an OGR SQL where-clause (field names in double quotes when
    // they hold blanks or brackets; "GIS_SELECTED=True" tests the selection flag;
    // an empty clause matches all) that meet the extent. Throws GisError for a bad clause.
    std::vector<ShapeId> query(std::string_view where, const Extent& extent = Extent::WholeWorld()) const;
    // The first match, or 0.
    ShapeId queryFirst(std::string_view where, const Extent& extent = Extent::WholeWorld()) const;
    // Shapes in the given relation to the geometry (attributes not looked at).
    std::vector<ShapeId> queryRelated(const OGRGeometry& geometry, Relation relation) const;
    // The first shape (in the layer's order) whose text field holds exactly this
    // text, or null. Kept in a table per field, so a lookup takes constant time
    // whatever the number of shapes; throws GisError for a field the layer lacks.
    Shape* findFirst(std::string_view field, std::string_view text) const;
    // Ids of the selected shapes.
    std::vector<ShapeId> selectedIds() const;
    void deselectAll();

    // The visible shape nearest to the point within the tolerance (map units);
    // on equal distance the later shape (drawn on top) wins.
    std::optional<LocateResult> locate(Point p, double tolerance) const;

private:
    friend class Shape;
    struct SpatialIndex;
    void shapeGeometryChanged();
    void shapeFlagsChanged() { touch(); }
    void shapeSelectionChanged() { touchSelection(); }
    // A text field of the shape changed from one value to another.
    void shapeKeyChanged(Shape& shape, int field, const std::string& before, const std::string& after);
    void keysInvalidate();
    void rebuildDefinition();
    void forEachMatch(std::string_view where, const Extent& extent,
                      const std::function<bool(const Shape&)>& visit) const;
    const SpatialIndex& index() const;
    std::vector<int> candidates(const Extent& e) const;

    DrawParams params_;
    std::set<ShapeType> supported_;
    std::vector<FieldInfo> fields_;
    OGRFeatureDefn* defn_ = nullptr;  // fields_ plus the hidden "GIS_SELECTED"
    std::vector<std::unique_ptr<Shape>> shapes_;
    mutable std::unique_ptr<SpatialIndex> index_;
    // findFirst's tables: field index -> (text -> first shape); a field's
    // table is dropped when a change cannot be applied in place.
    mutable std::unordered_map<int, std::unordered_map<std::string, Shape*>> keys_;
};

// A raster read through GDAL; the value under a point comes from its first band.
class LayerPixel : public Layer {
public:
    // Opens the raster file; throws GisError with GDAL's reason.
    static std::unique_ptr<LayerPixel> Open(const std::string& path);
    ~LayerPixel() override;

    LayerKind kind() const override { return LayerKind::Pixel; }
    Extent extent() const override;

    int width() const { return width_; }
    int height() const { return height_; }
    int bandCount() const;
    // Pixel to map: x = gt[0] + col*gt[1] + row*gt[2], y = gt[3] + col*gt[4] + row*gt[5].
    const std::array<double, 6>& geoTransform() const { return geoTransform_; }
    // The first band's value under the map point (layer's system); none outside
    // the raster or where the band holds its nodata value.
    std::optional<double> valueAt(Point p) const;
    // The open dataset, for drawing.
    GDALDataset* dataset() const { return dataset_; }

private:
    explicit LayerPixel(std::string name);
    GDALDataset* dataset_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::array<double, 6> geoTransform_{0, 1, 0, 0, 0, 1};
};

}  // namespace gis
