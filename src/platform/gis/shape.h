#pragma once
// A shape (map feature) of a vector layer: geometry as parts of points, the
// attributes of the layer's fields, selection and hidden flags, its own drawing
// parameters (copied from the layer's on first change) and a non-owning tag.
// Shapes are created and destroyed only by their layer; holders keep the id.

#include "platform/gis/draw_params.h"
#include "platform/gis/types.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class OGRFeature;
class OGRGeometry;

namespace gis {

class LayerVector;

using Part = std::vector<Point>;

class Shape {
public:
    ~Shape();
    Shape(const Shape&) = delete;
    Shape& operator=(const Shape&) = delete;

    ShapeId id() const { return id_; }
    ShapeType type() const { return type_; }
    LayerVector& layer() const { return *layer_; }
    // Position in the layer's order (0 first).
    int index() const { return index_; }

    // --- geometry: parts of points (rings for polygons, open or closed) ---
    const std::vector<Part>& parts() const { return parts_; }
    int partCount() const { return static_cast<int>(parts_.size()); }
    int pointCount() const;
    bool isEmpty() const { return pointCount() == 0; }
    // Removes every part.
    void reset();
    // Starts a new, empty part; points then go into it.
    void addPart();
    // Appends to the last part (a first part is started when there is none).
    void addPoint(Point p);
    void setPart(int part, Part points);
    void deletePart(int part);
    // Reverses the order of the part's points.
    void reverseWinding(int part);
    // Moves the whole shape so that its extent's centre lies on the point.
    void setPosition(Point p);
    void translate(double dx, double dy);

    // Replaces the parts from an OGR geometry (any 2D/3D simple or multi geometry; Z dropped).
    void setGeometry(const OGRGeometry& geometry);
    // The OGR geometry of the parts (built on demand; an empty geometry of the type when empty).
    const OGRGeometry& geometry() const;
    // Throws GisError when the text is not well-known text.
    void importWkt(std::string_view wkt);
    std::string exportWkt() const;

    Extent extent() const;
    // Area centroid for polygons, length centroid for lines, mean of points; extent centre as fallback.
    Point centroid() const;
    // Planar measures in map units: line length or polygon perimeter; polygon area.
    double length() const;
    double area() const;
    // Metric measures in the layer's system (geodesic on geographic data).
    double lengthCS() const;
    double areaCS() const;
    // Planar distance in map units from the point (0 inside a polygon); -1 for an empty shape.
    double distanceTo(Point p) const;
    // The part nearest to the point and its distance; -1 when the shape is empty.
    int nearestPart(Point p, double* distance = nullptr) const;

    // --- attributes (field names compared without letter case) ---
    // Text of the value: numbers in the general 15-digit format with ".", "" when null.
    // Throws GisError for a field the layer lacks.
    std::string fieldText(std::string_view field) const;
    std::optional<double> fieldNumber(std::string_view field) const;
    bool isFieldNull(std::string_view field) const;
    // Sets from text, converted to the field's type (numbers read with "."; empty
    // text clears the value). Throws GisError for an unknown field or unreadable number.
    void setField(std::string_view field, std::string_view text);
    void setFieldNumber(std::string_view field, double value);
    void setFieldNull(std::string_view field);

    // --- flags ---
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);

    // --- drawing parameters ---
    // Its own parameters when set, otherwise the layer's.
    const DrawParams& params() const;
    // Its own parameters, copied from the layer's on first use.
    DrawParams& editParams();
    bool hasOwnParams() const { return ownParams_ != nullptr; }
    void clearOwnParams();

    // Non-owning pointer the shell uses to find its tree node.
    void* tag() const { return tag_; }
    void setTag(void* tag) { tag_ = tag; }

    // The attribute record (layer's field order; used by queries and writers).
    const OGRFeature& feature() const { return *feature_; }
    // Copies values from a record of another definition: fieldMap[i] is the
    // layer's field index for the source's field i (-1: skipped). Used by readers.
    void copyFieldsFrom(const OGRFeature& source, const std::vector<int>& fieldMap);

private:
    friend class LayerVector;
    Shape(LayerVector& layer, ShapeId id, ShapeType type, int index);
    void geometryChanged();
    void flagsChanged();
    int fieldIndexOrThrow(std::string_view field) const;

    LayerVector* layer_;
    ShapeId id_;
    ShapeType type_;
    int index_;
    std::vector<Part> parts_;
    std::unique_ptr<OGRFeature> feature_;
    mutable std::unique_ptr<OGRGeometry> geometry_;  // cache of parts_
    mutable std::optional<Extent> extent_;           // cache of parts_
    std::unique_ptr<DrawParams> ownParams_;
    bool selected_ = false;
    bool hidden_ = false;
    void* tag_ = nullptr;
};

// The shape of that id in any layer of the process, or null once it is gone.
Shape* FindShape(ShapeId id);

}  // namespace gis
