/*
 * Keeps a vector shape's geometry as parts of points and its attribute values in an OGR feature
 * built from the layer's definition, with one hidden field past the layer's own fields that
 * mirrors the selection flag. Geometry edits all end in geometryChanged, which drops the cached
 * OGR geometry and extent so that geometry() and extent() rebuild them lazily, and tells the
 * layer. Attribute and flag edits report to the layer through shapeFlagsChanged, and string-key
 * changes also through shapeKeyChanged with the old and new text. A process-wide registry maps
 * each id to its live shape, filled by the constructor and emptied by the destructor, so FindShape
 * answers null once the shape is gone.
 */
#include "platform/gis/shape.h"

#include "base/number_format.h"
#include "platform/gis/announcements.h"
#include "platform/gis/geometry_util.h"
#include "platform/gis/layer.h"

#include <ogr_feature.h>
#include <ogr_geometry.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace gis {

namespace {

// Function-local static, so the map exists before the first shape registers whatever the order of
// static initialisation; it holds raw pointers that are valid only while their shape lives.
std::unordered_map<ShapeId, Shape*>& Registry()
{
    static std::unordered_map<ShapeId, Shape*> registry;
    return registry;
}

// Strips leading and trailing spaces, tabs, CR and LF, and an all-blank or empty text gives "".
// Example: "  1.5\n" has first 2 and last 4, so the result is the 3 characters "1.5".
std::string Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

// A lookup only: it does not extend the shape's life, so the pointer must not be kept once the
// shape may be destroyed.
Shape* FindShape(ShapeId id)
{
    auto it = Registry().find(id);
    return it == Registry().end() ? nullptr : it->second;
}

// The hidden field at index fields().size(), one past the layer's own fields, is set to 0 so that
// a new shape reads as unselected to queries; only then does the shape register under its id.
Shape::Shape(LayerVector& layer, ShapeId id, ShapeType type, int index)
    : layer_(&layer), id_(id), type_(type), index_(index), feature_(std::make_unique<OGRFeature>(layer.defn_))
{
    feature_->SetField(static_cast<int>(layer.fields().size()), 0);
    Registry()[id_] = this;
}

// Erasing by id is what makes FindShape answer null afterwards.
Shape::~Shape()
{
    Registry().erase(id_);
}

// Sums the sizes of all parts; empty parts add nothing, so a shape made only of empty parts counts
// as empty.
int Shape::pointCount() const
{
    int n = 0;
    for (const Part& part : parts_)
        n += static_cast<int>(part.size());
    return n;
}

// Both caches are cleared here so the next geometry() or extent() call rebuilds from parts_;
// editing parts_ without this call would leave them stale and keep the layer unaware.
void Shape::geometryChanged()
{
    geometry_.reset();
    extent_.reset();
    layer_->shapeGeometryChanged();
}

void Shape::flagsChanged()
{
    layer_->shapeFlagsChanged();
}

void Shape::reset()
{
    parts_.clear();
    geometryChanged();
}

void Shape::addPart()
{
    parts_.emplace_back();
    geometryChanged();
}

// A first part is started only when there is none; otherwise the point goes into the last part,
// whichever parts came before.
void Shape::addPoint(Point p)
{
    if (parts_.empty())
        parts_.emplace_back();
    parts_.back().push_back(p);
    geometryChanged();
}

// at() throws std::out_of_range for an index outside 0..partCount()-1, whereas deletePart and
// reverseWinding silently ignore a bad index.
void Shape::setPart(int part, Part points)
{
    parts_.at(static_cast<std::size_t>(part)) = std::move(points);
    geometryChanged();
}

void Shape::deletePart(int part)
{
    if (part < 0 || part >= partCount())
        return;
    parts_.erase(parts_.begin() + part);
    geometryChanged();
}

void Shape::reverseWinding(int part)
{
    if (part < 0 || part >= partCount())
        return;
    std::reverse(parts_[static_cast<std::size_t>(part)].begin(), parts_[static_cast<std::size_t>(part)].end());
    geometryChanged();
}

// Moves by the difference between the point and the current extent's centre, and a shape with no
// points is left as it is. Example: extent (0,0)-(4,2) has centre (2,1), so setPosition({10,10})
// translates by (8,9).
void Shape::setPosition(Point p)
{
    const Extent e = extent();
    if (e.isEmpty())
        return;
    const Point c = e.center();
    translate(p.x - c.x, p.y - c.y);
}

// The caches are dropped and the layer told even when there are no points to move.
void Shape::translate(double dx, double dy)
{
    for (Part& part : parts_)
        for (Point& point : part) {
            point.x += dx;
            point.y += dy;
        }
    geometryChanged();
}

// PartsOf decides how the geometry splits into parts; type_ is not changed, so geometry() later
// rebuilds with the shape's own type.
void Shape::setGeometry(const OGRGeometry& geometry)
{
    parts_ = PartsOf(geometry);
    geometryChanged();
}

// Built from type_ and parts_ on first use and kept until the next geometryChanged, which also
// ends the life of any reference handed out.
const OGRGeometry& Shape::geometry() const
{
    if (!geometry_)
        geometry_ = BuildGeometry(type_, parts_);
    return *geometry_;
}

void Shape::importWkt(std::string_view wkt)
{
    setGeometry(*GeometryFromWkt(wkt));
}

std::string Shape::exportWkt() const
{
    return GeometryToWkt(geometry());
}

// Computed once from every point and cached; with no points it stays the default empty extent.
Extent Shape::extent() const
{
    if (!extent_) {
        Extent e;
        for (const Part& part : parts_)
            for (Point p : part)
                e.include(p);
        extent_ = e;
    }
    return *extent_;
}

// No points answers (0,0). Otherwise OGR's centroid is taken unless it fails, comes back empty or
// has a non-finite coordinate, in which case the extent centre is used.
Point Shape::centroid() const
{
    const Extent e = extent();
    if (e.isEmpty())
        return {};
    OGRPoint c;
    if (geometry().Centroid(&c) == OGRERR_NONE && !c.IsEmpty() && std::isfinite(c.getX()) && std::isfinite(c.getY()))
        return {c.getX(), c.getY()};
    return e.center();
}

// A planar sum of PartLength over the parts, told whether the shape is a polygon; points and
// multipoints give 0.
double Shape::length() const
{
    double total = 0;
    if (type_ != ShapeType::Arc && type_ != ShapeType::Polygon)
        return 0;
    for (const Part& part : parts_)
        total += PartLength(part, type_ == ShapeType::Polygon);
    return total;
}

// The area comes from the built OGR geometry, which may be a polygon or a multipolygon; wkbFlatten
// drops the Z flag so 3D types match too, and any other type gives 0.
double Shape::area() const
{
    if (type_ != ShapeType::Polygon)
        return 0;
    const OGRGeometry& g = geometry();
    const OGRwkbGeometryType t = wkbFlatten(g.getGeometryType());
    if (t == wkbPolygon)
        return g.toPolygon()->get_Area();
    if (t == wkbMultiPolygon)
        return g.toMultiPolygon()->get_Area();
    return 0;
}

// Unlike length(), measured by MetricLength on the built geometry in the layer's coordinate system
// rather than in map units.
double Shape::lengthCS() const
{
    if (type_ != ShapeType::Arc && type_ != ShapeType::Polygon)
        return 0;
    return MetricLength(geometry(), layer_->cs());
}

double Shape::areaCS() const
{
    if (type_ != ShapeType::Polygon)
        return 0;
    return MetricArea(geometry(), layer_->cs());
}

// Stays -1 when no part has points, because nearestPart then writes -1; a point inside a polygon
// gives 0.
double Shape::distanceTo(Point p) const
{
    double d = -1;
    nearestPart(p, &d);
    return d;
}

// Two cases. When the shape is a polygon and the point lies inside its rings, the answer is the
// enclosing ring whose extent has the smallest area, at distance 0: rings with extent areas 100
// and 4 both around the point give the one of 4. Otherwise each non-empty part is measured with
// PartDistance and the nearest wins, a tie keeping the earlier part.
int Shape::nearestPart(Point p, double* distance) const
{
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    const bool area = type_ == ShapeType::Polygon;
    if (area && InsideRings(parts_, p)) {
        // Inside the area: the part is the smallest ring around the point.
        double smallest = std::numeric_limits<double>::infinity();
        for (int i = 0; i < partCount(); ++i) {
            const Part& part = parts_[static_cast<std::size_t>(i)];
            if (!InsideRing(part, p))
                continue;
            Extent e;
            for (Point q : part)
                e.include(q);
            if (e.width() * e.height() < smallest) {
                smallest = e.width() * e.height();
                best = i;
            }
        }
        if (distance)
            *distance = 0;
        return best;
    }
    for (int i = 0; i < partCount(); ++i) {
        const Part& part = parts_[static_cast<std::size_t>(i)];
        if (part.empty())
            continue;
        const double d = PartDistance(part, p, type_);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    if (distance)
        *distance = best >= 0 ? bestDistance : -1;
    return best;
}

// --- attributes ---

int Shape::fieldIndexOrThrow(std::string_view field) const
{
    // A negative index means the layer has no such field; every name-based attribute method goes
    // through here, so an unknown name throws GisError before the feature is touched.
    const int index = layer_->fieldIndex(field);
    if (index < 0)
        throw GisError("The layer \"" + layer_->name() + "\" has no field \"" + std::string(field) + "\"");
    return index;
}

// Null or unset gives "". Integer and float fields go through FormatGeneral of their double,
// booleans read as "True" or "False", and strings and dates come as OGR's text of the field.
std::string Shape::fieldText(std::string_view field) const
{
    const int index = fieldIndexOrThrow(field);
    if (!feature_->IsFieldSetAndNotNull(index))
        return {};
    switch (layer_->fields()[static_cast<std::size_t>(index)].type) {
    case FieldType::Number:
    case FieldType::Float:
        return FormatGeneral(feature_->GetFieldAsDouble(index));
    case FieldType::Boolean:
        return feature_->GetFieldAsInteger(index) ? "True" : "False";
    case FieldType::String:
    case FieldType::Date:
        break;
    }
    return feature_->GetFieldAsString(index);
}

// Numeric and boolean fields give their double (booleans 0 or 1). String and date fields are
// trimmed and parsed with from_chars, and only text that is wholly a number counts: "12.5" gives
// 12.5, while "12.5 m", "" or "+3" (from_chars takes no leading '+') give nullopt.
std::optional<double> Shape::fieldNumber(std::string_view field) const
{
    const int index = fieldIndexOrThrow(field);
    if (!feature_->IsFieldSetAndNotNull(index))
        return std::nullopt;
    switch (layer_->fields()[static_cast<std::size_t>(index)].type) {
    case FieldType::Number:
    case FieldType::Float:
    case FieldType::Boolean:
        return feature_->GetFieldAsDouble(index);
    case FieldType::String:
    case FieldType::Date:
        break;
    }
    const std::string text = Trimmed(feature_->GetFieldAsString(index));
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

bool Shape::isFieldNull(std::string_view field) const
{
    return !feature_->IsFieldSetAndNotNull(fieldIndexOrThrow(field));
}

// Converts by the field's type. Strings are stored as given and the layer receives the old text
// ("" when the field was null) and the new one through shapeKeyChanged. Numbers and dates treat
// blank text as null; booleans accept TRUE/T/YES/Y/1 and FALSE/F/NO/N/0 in any letter case. A
// throw leaves the field unchanged and the layer unnotified.
void Shape::setField(std::string_view field, std::string_view text)
{
    const int index = fieldIndexOrThrow(field);
    const FieldInfo& info = layer_->fields()[static_cast<std::size_t>(index)];
    switch (info.type) {
    case FieldType::String: {
        const std::string before =
            feature_->IsFieldSetAndNotNull(index) ? std::string(feature_->GetFieldAsString(index)) : std::string();
        feature_->SetField(index, std::string(text).c_str());
        layer_->shapeKeyChanged(*this, index, before, feature_->GetFieldAsString(index));
        break;
    }
    case FieldType::Number:
    case FieldType::Float: {
        const std::string trimmed = Trimmed(text);
        if (trimmed.empty()) {
            feature_->SetFieldNull(index);
            break;
        }
        double value = 0;
        // One leading '+' is skipped so "+2" reads as 2; the end check still compares with the end
        // of the whole trimmed text, so "2x" or "1e999" (out of range) throw, and "inf" throws on
        // the finiteness check.
        const char* begin = trimmed.data() + (trimmed[0] == '+' ? 1 : 0);
        auto [end, ec] = std::from_chars(begin, trimmed.data() + trimmed.size(), value);
        if (ec != std::errc() || end != trimmed.data() + trimmed.size() || !std::isfinite(value))
            throw GisError("\"" + std::string(text) + "\" is not a valid number for the field \"" + info.name + "\"");
        feature_->SetField(index, value);
        break;
    }
    case FieldType::Boolean: {
        std::string t = Trimmed(text);
        std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (t.empty())
            feature_->SetFieldNull(index);
        else if (t == "TRUE" || t == "T" || t == "YES" || t == "Y" || t == "1")
            feature_->SetField(index, 1);
        else if (t == "FALSE" || t == "F" || t == "NO" || t == "N" || t == "0")
            feature_->SetField(index, 0);
        else
            throw GisError("\"" + std::string(text) + "\" is not a valid logical value for the field \"" + info.name + "\"");
        break;
    }
    case FieldType::Date: {
        const std::string trimmed = Trimmed(text);
        if (trimmed.empty()) {
            feature_->SetFieldNull(index);
            break;
        }
        // OGRParseDate reads the trimmed text into an OGR date value; text it cannot read throws
        // instead of storing null.
        OGRField parsed;
        if (!OGRParseDate(trimmed.c_str(), &parsed, 0))
            throw GisError("\"" + std::string(text) + "\" is not a valid date for the field \"" + info.name + "\"");
        feature_->SetField(index, &parsed);
        break;
    }
    }
    layer_->shapeFlagsChanged();
}

// String and date fields go through setField with the value in the general format, so they get its
// parsing and key notification; boolean fields store 1 for any non-zero value (0.5 gives 1);
// number fields store the double as is.
void Shape::setFieldNumber(std::string_view field, double value)
{
    const int index = fieldIndexOrThrow(field);
    const FieldInfo& info = layer_->fields()[static_cast<std::size_t>(index)];
    if (info.type == FieldType::String || info.type == FieldType::Date)
        setField(field, FormatGeneral(value));
    else if (info.type == FieldType::Boolean)
        feature_->SetField(index, value != 0 ? 1 : 0);
    else
        feature_->SetField(index, value);
    layer_->shapeFlagsChanged();
}

// The layer hears of a key change only when there was a value, and the old text is read before the
// field is cleared.
void Shape::setFieldNull(std::string_view field)
{
    const int index = fieldIndexOrThrow(field);
    if (feature_->IsFieldSetAndNotNull(index))
        layer_->shapeKeyChanged(*this, index, feature_->GetFieldAsString(index), std::string());
    feature_->SetFieldNull(index);
    layer_->shapeFlagsChanged();
}

// Marks the layer's keys invalid once for the whole batch rather than reporting each key change.
// Only the first min(source count, map size) source fields are read, so 5 source fields with a
// 3-entry map copy fields 0..2; map entries outside the layer's fields are skipped and a null
// source clears its target. A date target keeps a source date or date-time as its raw value and
// otherwise takes the source's text.
void Shape::copyFieldsFrom(const OGRFeature& source, const std::vector<int>& fieldMap)
{
    layer_->keysInvalidate();
    const int count = std::min(source.GetFieldCount(), static_cast<int>(fieldMap.size()));
    for (int i = 0; i < count; ++i) {
        const int target = fieldMap[static_cast<std::size_t>(i)];
        if (target < 0 || target >= static_cast<int>(layer_->fields().size()))
            continue;
        if (!source.IsFieldSetAndNotNull(i)) {
            feature_->SetFieldNull(target);
            continue;
        }
        const OGRFieldType from = source.GetFieldDefnRef(i)->GetType();
        switch (layer_->fields()[static_cast<std::size_t>(target)].type) {
        case FieldType::Number:
        case FieldType::Float:
            feature_->SetField(target, source.GetFieldAsDouble(i));
            break;
        case FieldType::Boolean:
            feature_->SetField(target, source.GetFieldAsInteger(i) ? 1 : 0);
            break;
        case FieldType::Date:
            if (from == OFTDate || from == OFTDateTime)
                feature_->SetField(target, source.GetRawFieldRef(i));
            else
                feature_->SetField(target, source.GetFieldAsString(i));
            break;
        case FieldType::String:
            feature_->SetField(target, source.GetFieldAsString(i));
            break;
        }
    }
    layer_->shapeFlagsChanged();
}

// --- flags and parameters ---

void Shape::setSelected(bool selected)
{
    // Setting the value it already has does nothing, so the layer and the selection announcement
    // hear only real changes.
    if (selected_ == selected)
        return;
    selected_ = selected;
    // The hidden last field mirrors the flag for "GIS_SELECTED=True" queries.
    feature_->SetField(static_cast<int>(layer_->fields().size()), selected ? 1 : 0);
    // The hidden field is updated before the layer and the announcement are told, so a query run
    // from either sees the new flag.
    layer_->shapeSelectionChanged();
    detail::AnnounceSelectionChanged(*layer_);
}

void Shape::setHidden(bool hidden)
{
    if (hidden_ == hidden)
        return;
    hidden_ = hidden;
    flagsChanged();
}

// Shapes without their own parameters follow the layer's, so later changes to the layer's
// parameters show on them.
const DrawParams& Shape::params() const
{
    return ownParams_ ? *ownParams_ : layer_->params();
}

// The first call copies the layer's parameters as they are now, after which changes to the layer's
// no longer reach this shape; the layer is told before the caller edits through the returned
// reference.
DrawParams& Shape::editParams()
{
    if (!ownParams_)
        ownParams_ = std::make_unique<DrawParams>(layer_->params());
    flagsChanged();
    return *ownParams_;
}

// From now on the shape follows the layer's parameters again.
void Shape::clearOwnParams()
{
    ownParams_.reset();
    flagsChanged();
}

}  // namespace gis
