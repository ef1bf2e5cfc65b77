/*
 * Implements the layers: Layer keeps the common settings and bumps its revision in each setter;
 * LayerVector owns its shapes in order, each carrying an OGRFeature built on one shared
 * OGRFeatureDefn whose last field is the hidden selection flag; LayerPixel wraps an open GDAL
 * dataset. Vector queries go through candidates(), which asks a lazily built packed R-tree for the
 * positions whose extents meet a window, then narrow them by exact geometry and a compiled OGR
 * where-clause. Geometry changes drop the tree and field changes drop findFirst's key tables, so
 * both are rebuilt on their next use. Shape reports its changes back through the layer's private
 * hooks.
 */
#include "platform/gis/layer.h"

#include "platform/gdal_init.h"
#include "platform/gis/announcements.h"
#include "platform/gis/field_definition.h"
#include "platform/gis/geometry_util.h"
#include "platform/gis/topology.h"

#include <gdal_priv.h>
#include <ogr_feature.h>
#include <ogr_geometry.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <numeric>

namespace gis {

namespace {

// The boolean field appended after the layer's own fields to hold each shape's selection flag, so
// where-clauses can test it; addField refuses it as a field name.
constexpr const char* kSelectedField = "GIS_SELECTED";

ShapeId NextShapeId()
{
    // Ids start at 1 and come from one counter for all layers, so 0 names no shape (queryFirst
    // returns it for no match) and no two layers share an id.
    static ShapeId next = 0;
    return ++next;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    // Lengths are compared first; bytes go to tolower as unsigned char, as that function requires.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// OGR SQL has no TRUE/FALSE literals; the clauses the callers write use them
// ("GIS_SELECTED=True"), so bare words TRUE and FALSE outside quotes become 1 and 0.
std::string RewriteBooleans(std::string_view where)
{
    std::string out;
    out.reserve(where.size());
    std::size_t i = 0;
    while (i < where.size()) {
        const char c = where[i];
        // A quoted string or quoted field name is copied unchanged up to its closing quote; a
        // doubled quote inside is an escaped quote and does not end it, and an unclosed quote
        // copies the rest of the clause.
        if (c == '\'' || c == '"') {
            const std::size_t start = i++;
            while (i < where.size()) {
                if (where[i] == c) {
                    if (i + 1 < where.size() && where[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.append(where.substr(start, i - start));
            continue;
        }
        // Whole identifiers are read before comparing, so names such as TRUE_FLAG or ISTRUE stay
        // intact; e.g. GIS_SELECTED=True becomes GIS_SELECTED=1.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const std::size_t start = i;
            while (i < where.size() && (std::isalnum(static_cast<unsigned char>(where[i])) || where[i] == '_'))
                ++i;
            const std::string_view word = where.substr(start, i - start);
            if (EqualNoCase(word, "TRUE"))
                out += '1';
            else if (EqualNoCase(word, "FALSE"))
                out += '0';
            else
                out.append(word);
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Layer

Layer::Layer(std::string name) : name_(std::move(name)) {}

// A derived destructor has usually announced already; announced_ makes this call do nothing then.
Layer::~Layer()
{
    announceDestruction();
}

void Layer::announceDestruction()
{
    if (announced_)
        return;
    announced_ = true;
    detail::AnnounceLayerDestroyed(*this);
}

// The downcast rests on kind(): LayerVector and LayerPixel each return their own kind, so asking
// for the other kind gives null.
LayerVector* Layer::asVector()
{
    return kind() == LayerKind::Vector ? static_cast<LayerVector*>(this) : nullptr;
}

const LayerVector* Layer::asVector() const
{
    return kind() == LayerKind::Vector ? static_cast<const LayerVector*>(this) : nullptr;
}

LayerPixel* Layer::asPixel()
{
    return kind() == LayerKind::Pixel ? static_cast<LayerPixel*>(this) : nullptr;
}

const LayerPixel* Layer::asPixel() const
{
    return kind() == LayerKind::Pixel ? static_cast<const LayerPixel*>(this) : nullptr;
}

void Layer::setName(std::string name)
{
    name_ = std::move(name);
    // Every setter bumps the revision, so whatever drew the layer sees that it changed.
    touch();
}

void Layer::setCs(CoordinateSystem cs)
{
    cs_ = std::move(cs);
    touch();
}

void Layer::setActive(bool active)
{
    active_ = active;
    touch();
}

void Layer::setHideFromLegend(bool hide)
{
    hideFromLegend_ = hide;
    touch();
}

void Layer::setTransparency(int value)
{
    // E.g. 150 is stored as 100 and -5 as 0.
    transparency_ = std::clamp(value, 0, 100);
    touch();
}

// ---------------------------------------------------------------------------
// Spatial index: a packed R-tree (sort-tile-recursive) over the shapes' extents,
// rebuilt on the first search after a change.

struct LayerVector::SpatialIndex {
    struct Node {
        Extent extent;
        int begin = 0;  // children: items (leaves) or nodes of the level below
        int end = 0;
    };
    static constexpr int kFanout = 16;
    // Indexed by shape position, empty extents included, so item numbers are positions in shapes_.
    std::vector<Extent> boxes;           // by shape position
    std::vector<int> items;              // shape positions in leaf order
    std::vector<std::vector<Node>> levels;  // levels[0] = leaves, back() = root level
    Extent all;

    // Shapes with an empty extent stay out of the tree. Items are sorted by centre x (xmin+xmax,
    // twice the centre, which orders the same), cut into vertical slices of slices*16 items, each
    // slice sorted by centre y, then cut into leaves of 16. E.g. 1000 items: 63 leaves, 8 slices
    // of 128 items.
    explicit SpatialIndex(const std::vector<std::unique_ptr<Shape>>& shapes)
    {
        boxes.reserve(shapes.size());
        for (const auto& shape : shapes) {
            boxes.push_back(shape->extent());
            if (!boxes.back().isEmpty())
                items.push_back(static_cast<int>(boxes.size()) - 1);
            all.include(boxes.back());
        }
        // With no non-empty shape there are no levels, and search finds nothing.
        if (items.empty())
            return;
        auto cx = [&](int i) { return boxes[static_cast<std::size_t>(i)].xmin + boxes[static_cast<std::size_t>(i)].xmax; };
        auto cy = [&](int i) { return boxes[static_cast<std::size_t>(i)].ymin + boxes[static_cast<std::size_t>(i)].ymax; };
        std::sort(items.begin(), items.end(), [&](int a, int b) { return cx(a) < cx(b); });
        const std::size_t n = items.size();
        const std::size_t leaves = (n + kFanout - 1) / kFanout;
        const std::size_t slices = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(leaves))));
        const std::size_t perSlice = slices * kFanout;
        for (std::size_t s = 0; s < n; s += perSlice)
            std::sort(items.begin() + static_cast<long>(s), items.begin() + static_cast<long>(std::min(n, s + perSlice)),
                      [&](int a, int b) { return cy(a) < cy(b); });
        std::vector<Node> level;
        // A leaf's range indexes items, and its extent covers those items' boxes.
        for (std::size_t i = 0; i < n; i += kFanout) {
            Node node;
            node.begin = static_cast<int>(i);
            node.end = static_cast<int>(std::min(n, i + kFanout));
            for (int k = node.begin; k < node.end; ++k)
                node.extent.include(boxes[static_cast<std::size_t>(items[static_cast<std::size_t>(k)])]);
            level.push_back(node);
        }
        levels.push_back(std::move(level));
        // Each upper level groups 16 consecutive nodes of the level below until one root remains;
        // e.g. 63 leaves give 4 nodes, then a single root.
        while (levels.back().size() > 1) {
            const std::vector<Node>& below = levels.back();
            std::vector<Node> above;
            for (std::size_t i = 0; i < below.size(); i += kFanout) {
                Node node;
                node.begin = static_cast<int>(i);
                node.end = static_cast<int>(std::min(below.size(), i + kFanout));
                for (int k = node.begin; k < node.end; ++k)
                    node.extent.include(below[static_cast<std::size_t>(k)].extent);
                above.push_back(node);
            }
            levels.push_back(std::move(above));
        }
    }

    void search(const Extent& e, std::vector<int>& out) const
    {
        if (levels.empty())
            return;
        // The root level holds a single node, index 0.
        visit(static_cast<int>(levels.size()) - 1, 0, e, out);
    }

    void visit(int level, int node, const Extent& e, std::vector<int>& out) const
    {
        const Node& n = levels[static_cast<std::size_t>(level)][static_cast<std::size_t>(node)];
        // A node whose extent misses the window prunes its whole subtree.
        if (!n.extent.intersects(e))
            return;
        if (level == 0) {
            for (int k = n.begin; k < n.end; ++k) {
                const int item = items[static_cast<std::size_t>(k)];
                // Each item's own box is tested because the leaf's extent only bounds the group.
                // Results come in leaf order, not shape order; candidates() sorts them.
                if (boxes[static_cast<std::size_t>(item)].intersects(e))
                    out.push_back(item);
            }
            return;
        }
        for (int k = n.begin; k < n.end; ++k)
            visit(level - 1, k, e, out);
    }
};

// ---------------------------------------------------------------------------
// LayerVector

LayerVector::LayerVector(std::string name)
    : Layer(std::move(name)),
      supported_{ShapeType::Point, ShapeType::MultiPoint, ShapeType::Arc, ShapeType::Polygon}
{
    // The definition holds only the selection flag at first, so defn_ is set from construction on.
    rebuildDefinition();
}

LayerVector::~LayerVector()
{
    // The layer is announced while its shapes still exist, then each shape in reverse order; the
    // definition is released only after the shapes, whose features were built on it, are gone.
    announceDestruction();
    for (auto it = shapes_.rbegin(); it != shapes_.rend(); ++it)
        detail::AnnounceShapeRemoved(**it);
    shapes_.clear();
    keysInvalidate();
    if (defn_)
        defn_->Release();
}

void LayerVector::rebuildDefinition()
{
    // Key tables are dropped first, so findFirst rebuilds them against the new definition.
    keysInvalidate();
    auto* defn = new OGRFeatureDefn(name().c_str());
    // The layer holds one reference; the destructor or the next rebuild releases it.
    defn->Reference();
    defn->SetGeomType(wkbNone);
    for (const FieldInfo& info : fields_) {
        defn->AddFieldDefn(OgrFieldDefinition(info, FieldTarget::Memory).get());
    }
    // Stored as an integer with the boolean subtype, which is how OGR features hold booleans.
    OGRFieldDefn selected(kSelectedField, OFTInteger);
    selected.SetSubType(OFSTBoolean);
    defn->AddFieldDefn(&selected);

    if (defn_) {
        // Existing shapes keep their values: old field i stays at i; the flag moves to the end.
        const int oldCount = defn_->GetFieldCount();
        // Old field i goes to i, except the last old field, the flag, which goes to the new last
        // place; e.g. adding a third field to a layer with two: old count 3, map {0, 1, 3}, new
        // count 4.
        std::vector<int> map(static_cast<std::size_t>(oldCount));
        std::iota(map.begin(), map.end(), 0);
        map.back() = defn->GetFieldCount() - 1;
        for (auto& shape : shapes_) {
            auto feature = std::make_unique<OGRFeature>(defn);
            // SetFrom copies the values through the map in forgiving mode onto a feature of the
            // new definition.
            feature->SetFrom(shape->feature_.get(), map.data(), TRUE);
            shape->feature_ = std::move(feature);
        }
        // The old definition is released only after every shape has moved off it.
        defn_->Release();
    }
    defn_ = defn;
}

Extent LayerVector::extent() const
{
    // The extent comes from the index, so asking for it after a change builds the tree.
    return index().all;
}

DrawParams& LayerVector::editParams()
{
    // The revision is bumped before the reference is handed out, as the caller may change anything
    // through it; later changes through a kept reference are not counted.
    touch();
    return params_;
}

int LayerVector::fieldIndex(std::string_view name) const
{
    // Case-insensitive like addField's duplicate check, so "Name" and "NAME" are one field.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (EqualNoCase(fields_[i].name, name))
            return static_cast<int>(i);
    return -1;
}

void LayerVector::addField(const std::string& name, FieldType type, int width, int decimals)
{
    // Checked in this order: empty, reserved, then already present.
    if (name.empty())
        throw GisError("A field needs a name");
    if (EqualNoCase(name, kSelectedField))
        throw GisError("The field name \"" + name + "\" is reserved");
    if (fieldIndex(name) >= 0)
        throw GisError("The layer \"" + this->name() + "\" already has a field \"" + name + "\"");
    fields_.push_back({name, type, width, decimals});
    rebuildDefinition();
    touch();
}

// Out-of-range indexes are ignored. Neither the definition nor the revision changes, since only
// how the field is written back differs.
void LayerVector::setFieldStored(int index, FieldInfo::Stored stored)
{
    if (index >= 0 && index < static_cast<int>(fields_.size()))
        fields_[static_cast<std::size_t>(index)].stored = stored;
}

Shape* LayerVector::shape(ShapeId id) const
{
    Shape* s = FindShape(id);
    // FindShape looks the id up across all layers, so a shape of another layer is rejected here.
    return s && &s->layer() == this ? s : nullptr;
}

std::vector<ShapeId> LayerVector::shapeIds() const
{
    std::vector<ShapeId> ids;
    ids.reserve(shapes_.size());
    for (const auto& s : shapes_)
        ids.push_back(s->id());
    return ids;
}

Shape& LayerVector::createShape(ShapeType type)
{
    // The new shape's index is the current count, its position after the push.
    shapes_.push_back(std::unique_ptr<Shape>(new Shape(*this, NextShapeId(), type, shapeCount())));
    // Drops the spatial index and bumps the revision.
    shapeGeometryChanged();
    return *shapes_.back();
}

Shape& LayerVector::addGeometry(const OGRGeometry& geometry)
{
    // The shape type is taken from the geometry before the geometry is set.
    Shape& s = createShape(ShapeTypeOf(geometry));
    s.setGeometry(geometry);
    return s;
}

Shape& LayerVector::addShape(const Shape& source)
{
    Shape& s = createShape(source.type());
    // The parts are assigned directly rather than through a setter, so geometryChanged is called
    // by hand.
    s.parts_ = source.parts();
    s.geometryChanged();
    const LayerVector& from = source.layer();
    // Only fields whose name also exists here (letter case ignored) and that are not null in the
    // source are copied, as text.
    for (const FieldInfo& field : from.fields())
        if (fieldIndex(field.name) >= 0 && !source.isFieldNull(field.name))
            s.setField(field.name, source.fieldText(field.name));
    if (source.hasOwnParams())
        s.editParams() = source.params();
    // Selection and tag are left at the new shape's defaults.
    s.setHidden(source.isHidden());
    return s;
}

bool LayerVector::removeShape(ShapeId id)
{
    Shape* s = shape(id);
    if (!s)
        return false;
    // The key tables may point at the shape being removed, so they are dropped before it is
    // destroyed.
    keysInvalidate();
    // Announced before the erase, so holders see the shape whole.
    detail::AnnounceShapeRemoved(*s);
    const auto position = static_cast<std::size_t>(s->index());
    shapes_.erase(shapes_.begin() + static_cast<long>(position));
    // Shapes after the removed one move down a place and are renumbered so each index() keeps
    // matching its position; e.g. removing position 2 of 5 turns old 3 and 4 into 2 and 3.
    for (std::size_t i = position; i < shapes_.size(); ++i)
        shapes_[i]->index_ = static_cast<int>(i);
    shapeGeometryChanged();
    return true;
}

void LayerVector::clearShapes()
{
    // Announced in reverse order, as the destructor does.
    for (auto it = shapes_.rbegin(); it != shapes_.rend(); ++it)
        detail::AnnounceShapeRemoved(**it);
    shapes_.clear();
    keysInvalidate();
    shapeGeometryChanged();
}

Shape* LayerVector::findFirst(std::string_view field, std::string_view text) const
{
    const int column = fieldIndex(field);
    if (column < 0)
        throw GisError("The layer \"" + name() + "\" has no field \"" + std::string(field) + "\"");
    // Text fields with a non-empty key use the per-field table; other cases fall to the walk
    // below, which compares each shape's text form of the field.
    if (text.empty() || fields_[static_cast<std::size_t>(column)].type != FieldType::String) {
        // Empty and non-text values are rare keys: a walk serves them.
        for (const auto& s : shapes_)
            if (s->fieldText(field) == text)
                return s.get();
        return nullptr;
    }
    auto table = keys_.find(column);
    // The table is built on the first lookup for this field: shapes are walked in order and
    // emplace keeps the first holder of each text, so the earliest shape wins. Unset and null
    // values are left out.
    if (table == keys_.end()) {
        table = keys_.emplace(column, std::unordered_map<std::string, Shape*>{}).first;
        table->second.reserve(shapes_.size());
        for (const auto& s : shapes_)
            if (s->feature_->IsFieldSetAndNotNull(column))
                table->second.emplace(s->feature_->GetFieldAsString(column), s.get());
    }
    const auto found = table->second.find(std::string(text));
    return found == table->second.end() ? nullptr : found->second;
}

// Keeps an existing table current when one shape's text changes. If the shape was the recorded
// holder of the old text, the next holder is unknown, so the field's whole table is dropped for
// findFirst to rebuild. Otherwise the new text is added, or the shape takes over when it comes
// earlier; e.g. holder at index 5, shape at index 2 now taking the same text: the shape becomes
// the holder.
void LayerVector::shapeKeyChanged(Shape& shape, int field, const std::string& before, const std::string& after)
{
    const auto table = keys_.find(field);
    // Without a table for the field there is nothing to keep current; an unchanged value changes
    // nothing.
    if (table == keys_.end() || before == after)
        return;
    auto& first = table->second;
    if (!before.empty()) {
        const auto old = first.find(before);
        if (old != first.end() && old->second == &shape) {
            keys_.erase(table);  // the next holder of the old text is not known here
            return;
        }
    }
    // Empty texts are never held in a table; findFirst walks for them.
    if (after.empty())
        return;
    const auto [slot, added] = first.emplace(after, &shape);
    if (!added && shape.index() < slot->second->index())
        slot->second = &shape;
}

void LayerVector::keysInvalidate() { keys_.clear(); }

void LayerVector::shapeGeometryChanged()
{
    // The tree is dropped rather than patched; the next search rebuilds it in full.
    index_.reset();
    touch();
}

const LayerVector::SpatialIndex& LayerVector::index() const
{
    // Built on demand from const methods, hence the mutable pointer.
    if (!index_)
        index_ = std::make_unique<SpatialIndex>(shapes_);
    return *index_;
}

// Returns positions, not ids, in ascending order, so callers follow the layer's order. The whole
// world skips the tree and so also includes shapes with empty extents, which the tree leaves out.
std::vector<int> LayerVector::candidates(const Extent& e) const
{
    std::vector<int> out;
    if (e.isWholeWorld()) {
        out.resize(shapes_.size());
        std::iota(out.begin(), out.end(), 0);
        return out;
    }
    index().search(e, out);
    std::sort(out.begin(), out.end());
    return out;
}

void LayerVector::forEachMatch(std::string_view where, const Extent& extent,
                               const std::function<bool(const Shape&)>& visit) const
{
    std::unique_ptr<OGRFeatureQuery> compiled;
    // A blank clause compiles nothing and every shape passes it.
    if (where.find_first_not_of(" \t\r\n") != std::string_view::npos) {
        const std::string text = RewriteBooleans(where);
        compiled = std::make_unique<OGRFeatureQuery>();
        // GDAL's error output is silenced while compiling, and its last message is read before the
        // handler is popped so it can go into the thrown error.
        CPLPushErrorHandler(CPLQuietErrorHandler);
        CPLErrorReset();
        // Compiled against defn_, so field names and GIS_SELECTED resolve to this layer's columns.
        const OGRErr err = compiled->Compile(defn_, text.c_str(), TRUE, nullptr);
        const std::string reason = CPLGetLastErrorMsg();
        CPLPopErrorHandler();
        if (err != OGRERR_NONE)
            throw GisError("The query \"" + std::string(where) + "\" is not valid" +
                           (reason.empty() ? "" : ": " + reason));
    }
    // The window polygon is built once, only when some shape needs an exact test.
    std::unique_ptr<OGRGeometry> window;
    for (int i : candidates(extent)) {
        const Shape& s = *shapes_[static_cast<std::size_t>(i)];
        if (!extent.isWholeWorld()) {
            const Extent box = s.extent();
            if (!extent.intersects(box))
                continue;
            // A box wholly inside the window needs no geometry test; a point is accepted on its
            // box alone, since that box is the point.
            if (!extent.contains(box) && s.type() != ShapeType::Point) {
                if (!window)
                    window = RectangleGeometry(extent);
                if (!s.geometry().Intersects(window.get()))
                    continue;
            }
        }
        // The where-clause runs last, after the cheaper spatial tests.
        if (compiled && !compiled->Evaluate(s.feature_.get()))
            continue;
        // A visitor returning false stops the walk.
        if (!visit(s))
            return;
    }
}

std::vector<ShapeId> LayerVector::query(std::string_view where, const Extent& extent) const
{
    std::vector<ShapeId> out;
    forEachMatch(where, extent, [&](const Shape& s) {
        out.push_back(s.id());
        return true;
    });
    return out;
}

ShapeId LayerVector::queryFirst(std::string_view where, const Extent& extent) const
{
    // 0 stands for no match, as ids start at 1.
    ShapeId first = 0;
    forEachMatch(where, extent, [&](const Shape& s) {
        first = s.id();
        return false;
    });
    return first;
}

std::vector<ShapeId> LayerVector::queryRelated(const OGRGeometry& geometry, Relation relation) const
{
    std::vector<ShapeId> out;
    OGREnvelope envelope;
    geometry.getEnvelope(&envelope);
    const Extent box(envelope.MinX, envelope.MinY, envelope.MaxX, envelope.MaxY);
    // Only disjoint shapes can lie outside the geometry's extent.
    const std::vector<int> positions = relation == Relation::Disjoint ? candidates(Extent::WholeWorld()) : candidates(box);
    for (int i : positions) {
        const Shape& s = *shapes_[static_cast<std::size_t>(i)];
        // Empty shapes are left out of every relation, Disjoint included.
        if (s.isEmpty())
            continue;
        if (Relate(s.geometry(), geometry, relation))
            out.push_back(s.id());
    }
    return out;
}

std::vector<ShapeId> LayerVector::selectedIds() const
{
    std::vector<ShapeId> out;
    for (const auto& s : shapes_)
        if (s->isSelected())
            out.push_back(s->id());
    return out;
}

void LayerVector::deselectAll()
{
    for (const auto& s : shapes_)
        s->setSelected(false);
}

std::optional<LocateResult> LayerVector::locate(Point p, double tolerance) const
{
    // !(tolerance >= 0) rejects NaN as well as negative tolerances; non-finite points give no
    // result either.
    if (!(tolerance >= 0) || !std::isfinite(p.x) || !std::isfinite(p.y))
        return std::nullopt;
    std::optional<LocateResult> best;
    for (int i : candidates(Extent(p.x - tolerance, p.y - tolerance, p.x + tolerance, p.y + tolerance))) {
        const Shape& s = *shapes_[static_cast<std::size_t>(i)];
        if (s.isHidden() || !s.params().visible)
            continue;
        double d = 0;
        // A part of -1 means the shape has nothing to measure to.
        const int part = s.nearestPart(p, &d);
        if (part < 0 || d > tolerance)
            continue;
        // With <=, a later shape at equal distance replaces an earlier one, since candidates come
        // in layer order.
        if (!best || d <= best->distance)
            best = LocateResult{s.id(), part, d};
    }
    return best;
}

// ---------------------------------------------------------------------------
// LayerPixel

LayerPixel::LayerPixel(std::string name) : Layer(std::move(name)) {}

LayerPixel::~LayerPixel()
{
    announceDestruction();
    // The dataset is closed only after the layer is announced.
    if (dataset_)
        GDALClose(dataset_);
}

std::unique_ptr<LayerPixel> LayerPixel::Open(const std::string& path)
{
    // Drivers are registered before the first open.
    platform::EnsureGdalRegistered();
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
    auto* dataset = static_cast<GDALDataset*>(GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
    const std::string reason = CPLGetLastErrorMsg();
    CPLPopErrorHandler();
    // GDAL's own message is used when there is one.
    if (!dataset)
        throw GisError(reason.empty() ? "No raster driver reads " + path : reason);
    if (dataset->GetRasterCount() < 1) {
        // No layer owns the dataset yet, so it is closed here before throwing.
        GDALClose(dataset);
        throw GisError(path + " holds no raster band");
    }
    // The name is the file's stem; e.g. "dem.tif" gives "dem".
    std::unique_ptr<LayerPixel> layer(new LayerPixel(std::filesystem::path(path).stem().string()));
    layer->dataset_ = dataset;
    layer->setPath(path);
    layer->width_ = dataset->GetRasterXSize();
    layer->height_ = dataset->GetRasterYSize();
    double gt[6];
    // Without a geotransform the default stays, mapping pixel (col, row) to x = col, y = row.
    if (dataset->GetGeoTransform(gt) == CE_None)
        std::copy(gt, gt + 6, layer->geoTransform_.begin());
    layer->setCs(CoordinateSystem::FromOgr(dataset->GetSpatialRef()));
    return layer;
}

int LayerPixel::bandCount() const
{
    return dataset_ ? dataset_->GetRasterCount() : 0;
}

Extent LayerPixel::extent() const
{
    Extent e;
    const auto& gt = geoTransform_;
    // All four corners go through the geotransform, as rotation terms can make any corner the
    // extreme; e.g. gt {100, 10, 0, 500, 0, -10} on 20 by 30 pixels gives x 100..300 and y
    // 200..500.
    for (double col : {0.0, static_cast<double>(width_)})
        for (double row : {0.0, static_cast<double>(height_)})
            e.include({gt[0] + col * gt[1] + row * gt[2], gt[3] + col * gt[4] + row * gt[5]});
    return e;
}

std::optional<double> LayerPixel::valueAt(Point p) const
{
    if (!dataset_)
        return std::nullopt;
    double inverse[6];
    // A geotransform that cannot be inverted gives no value; the const_cast only fits GDAL's C
    // signature.
    if (!GDALInvGeoTransform(const_cast<double*>(geoTransform_.data()), inverse))
        return std::nullopt;
    const double col = inverse[0] + p.x * inverse[1] + p.y * inverse[2];
    const double row = inverse[3] + p.x * inverse[4] + p.y * inverse[5];
    // The negated test also rejects NaN coordinates; a fractional column is truncated, e.g. 19.7
    // in a 20-wide raster reads column 19.
    if (!(col >= 0 && row >= 0 && col < width_ && row < height_))
        return std::nullopt;
    GDALRasterBand* band = dataset_->GetRasterBand(1);
    double value = 0;
    CPLPushErrorHandler(CPLQuietErrorHandler);
    // Reads one pixel of the first band converted to a double.
    const CPLErr err = band->RasterIO(GF_Read, static_cast<int>(col), static_cast<int>(row), 1, 1, &value, 1, 1,
                                      GDT_Float64, 0, 0, nullptr);
    CPLPopErrorHandler();
    if (err != CE_None || std::isnan(value))
        return std::nullopt;
    int hasNoData = 0;
    const double noData = band->GetNoDataValue(&hasNoData);
    // A NaN nodata value is matched with isnan, since NaN never compares equal.
    if (hasNoData && (value == noData || (std::isnan(noData) && std::isnan(value))))
        return std::nullopt;
    return value;
}

}  // namespace gis
