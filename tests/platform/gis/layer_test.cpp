// In-memory vector layers: shapes, ids, attributes, queries, locating, removal.
#include "platform/gis/announcements.h"
#include "platform/gis/layer.h"
#include "platform/gis/layer_list.h"

#include <gtest/gtest.h>

#include <functional>

#include <ogr_geometry.h>

namespace {

using namespace gis;

// A layer of sites: three points with a name and a height field.
std::unique_ptr<LayerVector> SitesLayer()
{
    // The name is only a label; shapes are found by field and id.
    auto layer = std::make_unique<LayerVector>("[DATA]");
    layer->addField("SiteName", FieldType::String, 100);
    layer->addField("Z(mamsl)", FieldType::Float, 0, 2);
    // O'Brien has an apostrophe so queries can test quote doubling; BH3's empty height is stored
    // as null.
    const struct { const char* name; const char* z; Point p; } rows[] = {
        {"BH1", "120.5", {28.1, -25.1}}, {"O'Brien", "99", {28.2, -25.2}}, {"BH3", "", {28.3, -25.3}}};
    for (const auto& row : rows) {
        Shape& s = layer->createShape(ShapeType::Point);
        s.addPoint(row.p);
        s.setField("SiteName", row.name);
        s.setField("Z(mamsl)", row.z);
    }
    return layer;
}

TEST(GisLayer, ShapeIdsAreUniqueAcrossLayersAndResolveUntilRemoved)
{
    auto a = SitesLayer();
    auto b = SitesLayer();
    std::vector<ShapeId> ids = a->shapeIds();
    for (ShapeId id : b->shapeIds())
        ids.push_back(id);
    // After sorting, equal ids would sit side by side, so adjacent_find reaching the end means
    // there are no duplicates.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    // Ids start above zero; 0 means "none" elsewhere, for example from queryFirst and as the
    // cleared held id.
    EXPECT_GT(ids.front(), 0);

    const ShapeId first = a->shapeAt(0).id();
    EXPECT_EQ(FindShape(first), &a->shapeAt(0));
    // A layer resolves only its own shapes, while FindShape searches across all layers.
    EXPECT_EQ(b->shape(first), nullptr);
    ASSERT_TRUE(a->removeShape(first));
    EXPECT_EQ(FindShape(first), nullptr);
    EXPECT_EQ(a->shapeCount(), 2);
    // Indices close up after a removal, so the former second shape is now index 0.
    EXPECT_EQ(a->shapeAt(0).index(), 0);
    const ShapeId survivor = b->shapeAt(0).id();
    // Destroying a layer also stops its shapes' ids from resolving.
    b.reset();
    EXPECT_EQ(FindShape(survivor), nullptr);
}

TEST(GisLayer, AttributesAsTextAndNumbers)
{
    auto layer = SitesLayer();
    Shape& s = layer->shapeAt(0);
    EXPECT_EQ(s.fieldText("SiteName"), "BH1");
    EXPECT_EQ(s.fieldText("sitename"), "BH1");  // field names ignore letter case
    EXPECT_EQ(s.fieldText("Z(mamsl)"), "120.5");
    EXPECT_EQ(*s.fieldNumber("Z(mamsl)"), 120.5);
    EXPECT_EQ(layer->shapeAt(2).fieldText("Z(mamsl)"), "");
    EXPECT_FALSE(layer->shapeAt(2).fieldNumber("Z(mamsl)").has_value());

    s.setField("Z(mamsl)", "12.35");
    EXPECT_EQ(s.fieldText("Z(mamsl)"), "12.35");
    // A comma as the decimal sign and a qualifier such as "<" are both refused for a Float field.
    EXPECT_THROW(s.setField("Z(mamsl)", "12,35"), GisError);
    EXPECT_THROW(s.setField("Z(mamsl)", "<0.1"), GisError);
    EXPECT_EQ(s.fieldText("Z(mamsl)"), "12.35");  // a refused value leaves the old one
    EXPECT_THROW(s.setField("Missing", "1"), GisError);
    EXPECT_THROW(s.fieldText("Missing"), GisError);

    // A field added later: old values stay, the new one starts empty.
    layer->addField("Status", FieldType::String, 10);
    EXPECT_EQ(s.fieldText("SiteName"), "BH1");
    EXPECT_EQ(s.fieldText("Status"), "");
    s.setField("Status", "COMPLY ");
    EXPECT_EQ(s.fieldText("Status"), "COMPLY ");
    // A duplicate field name is found regardless of letter case, and GIS_SELECTED is refused
    // because queries use that name for the selection.
    EXPECT_THROW(layer->addField("status", FieldType::String), GisError);
    EXPECT_THROW(layer->addField("GIS_SELECTED", FieldType::Boolean), GisError);
}

TEST(GisLayer, QueriesReturnSnapshotsInLayerOrder)
{
    auto layer = SitesLayer();
    const std::vector<ShapeId> ids = layer->shapeIds();
    layer->shapeAt(0).setSelected(true);
    layer->shapeAt(2).setSelected(true);
    // Expected results are indices into the ids taken before any change, and query must return
    // them in layer order.
    const struct { const char* where; std::vector<int> expected; } cases[] = {
        {"", {0, 1, 2}},
        {"GIS_SELECTED=True", {0, 2}},
        {"GIS_SELECTED = false", {1}},
        {"SiteName='O''Brien'", {1}},
        {"\"SiteName\"='BH3'", {2}},
        {"\"Z(mamsl)\">'100'", {0}},
        {"\"Z(mamsl)\"<100", {1}},
        {"\"Z(mamsl)\" IS NULL", {2}},
        {"SiteName='TRUE'", {}},  // quoted words are values, not the logical constant
        {"GIS_SELECTED=True AND \"Z(mamsl)\"=120.5", {0}},
    };
    for (const auto& c : cases) {
        std::vector<ShapeId> expected;
        for (int i : c.expected)
            expected.push_back(ids[static_cast<std::size_t>(i)]);
        EXPECT_EQ(layer->query(c.where), expected) << c.where;
    }
    EXPECT_THROW(layer->query("Z(mamsl)=1"), GisError);  // unquoted brackets are a function call
    EXPECT_THROW(layer->query("Nothing='x'"), GisError);
    // No match gives 0, not an exception.
    EXPECT_EQ(layer->queryFirst("SiteName='none'"), 0);

    // Within an extent.
    EXPECT_EQ(layer->query("", Extent(28.15, -25.25, 28.25, -25.15)), std::vector<ShapeId>{ids[1]});
}

TEST(GisLayer, FindFirstByTextFollowsEveryChangeOfTheKeys)
{
    auto layer = SitesLayer();
    // Formats a hit as "name@index", for example "O'Brien@1", or "none" for null.
    const auto name = [](const Shape* s) { return s ? s->fieldText("SiteName") + "@" + std::to_string(s->index()) : "none"; };
    // Each step changes the layer after the table is in use; the lookup must agree with a walk.
    struct Step {
        const char* what;
        std::function<void(LayerVector&)> change;
        const char* key;
        const char* expected;
    } steps[] = {
        {"found", [](LayerVector&) {}, "O'Brien", "O'Brien@1"},
        {"exact text, letter case counts", [](LayerVector&) {}, "bh1", "none"},
        {"a later duplicate leaves the first", [](LayerVector& l) { l.createShape(ShapeType::Point).setField("SiteName", "BH1"); }, "BH1", "BH1@0"},
        {"renaming the first finds the duplicate", [](LayerVector& l) { l.shapeAt(0).setField("SiteName", "BH0"); }, "BH1", "BH1@3"},
        {"an earlier shape taking the name wins", [](LayerVector& l) { l.shapeAt(2).setField("SiteName", "BH1"); }, "BH1", "BH1@2"},
        {"the new name is found", [](LayerVector&) {}, "BH0", "BH0@0"},
        {"cleared to null", [](LayerVector& l) { l.shapeAt(2).setFieldNull("SiteName"); }, "BH1", "BH1@3"},
        {"removal shifts the order", [](LayerVector& l) { l.removeShape(l.shapeAt(0).id()); }, "BH1", "BH1@2"},
        {"removed name", [](LayerVector&) {}, "BH0", "none"},
        {"a shape with no name is found by the empty text", [](LayerVector&) {}, "", "@1"},
        {"all gone", [](LayerVector& l) { l.clearShapes(); }, "BH1", "none"},
    };
    // Changes build on each other. The duplicate lands at index 3; renaming index 0 exposes it;
    // index 2 taking the name wins; nulling index 2 falls back to 3; the removal shifts that shape
    // to 2 and the nulled one to 1, which the empty key then finds.
    for (const Step& step : steps) {
        step.change(*layer);
        EXPECT_EQ(name(layer->findFirst("SiteName", step.key)), step.expected) << step.what;
    }
    EXPECT_THROW(layer->findFirst("Nope", "BH1"), GisError);
}

TEST(GisLayer, LocateFindsNearestVisibleShapeAndPart)
{
    LayerVector layer("areas");
    Shape& square = layer.createShape(ShapeType::Polygon);
    square.addPart();
    for (Point p : {Point{0, 0}, Point{10, 0}, Point{10, 10}, Point{0, 10}})
        square.addPoint(p);
    square.addPart();
    for (Point p : {Point{20, 0}, Point{30, 0}, Point{30, 10}, Point{20, 10}})
        square.addPoint(p);
    Shape& line = layer.createShape(ShapeType::Arc);
    line.addPoint({0, 20});
    line.addPoint({30, 20});

    // (25, 5) lies inside the second ring of the polygon, so the hit is part 1 at distance 0.
    auto hit = layer.locate({25, 5}, 0.5);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, square.id());
    EXPECT_EQ(hit->part, 1);
    EXPECT_EQ(hit->distance, 0);

    // 0.4 above the line y = 20 is within the 0.5 tolerance.
    hit = layer.locate({15, 20.4}, 0.5);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->id, line.id());
    EXPECT_NEAR(hit->distance, 0.4, 1e-12);
    // (15, 5) is 5 units from either ring, far beyond 0.5.
    EXPECT_FALSE(layer.locate({15, 5}, 0.5));  // between the two parts

    line.setHidden(true);
    // Hidden shapes are skipped by locate.
    EXPECT_FALSE(layer.locate({15, 20.4}, 0.5));
}

TEST(GisLayer, RemovalIsAnnouncedSoHoldersClearReferences)
{
    auto layers = std::make_unique<LayerList>();
    layers->add(SitesLayer());
    auto* sites = layers->at(0).asVector();
    ShapeId held = sites->shapeAt(1).id();
    const Layer* heldLayer = sites;
    std::vector<ShapeId> removed;
    Subscription shapes = OnShapeRemoved([&](const Shape& s) {
        removed.push_back(s.id());
        if (s.id() == held)
            held = 0;
    });
    Subscription layerGone = OnLayerDestroyed([&](const Layer& l) {
        if (&l == heldLayer)
            heldLayer = nullptr;
    });

    // Removing a shape announces that shape only; the held shape, at index 1, is untouched.
    sites->removeShape(sites->shapeAt(0).id());
    EXPECT_EQ(removed.size(), 1u);
    EXPECT_NE(held, 0);
    // Removing the layer announces its two remaining shapes, bringing the total to 3, and then the
    // layer itself.
    layers->remove(0);
    EXPECT_EQ(held, 0);
    EXPECT_EQ(heldLayer, nullptr);
    EXPECT_EQ(removed.size(), 3u);

    // Ending the subscription stops the calls even though another layer is destroyed afterwards.
    shapes.reset();
    layers->add(SitesLayer());
    layers.reset();
    EXPECT_EQ(removed.size(), 3u);  // no calls after the subscription ended
}

TEST(GisLayer, ShapeGeometryFromAndToWkt)
{
    LayerVector layer("[UNIT]");
    Shape& s = layer.createShape(ShapeType::Polygon);
    s.importWkt("POLYGON ((0 0,4 0,4 4,0 4,0 0),(1 1,1 2,2 2,2 1,1 1))");
    EXPECT_EQ(s.partCount(), 2);
    // The 4x4 square minus the 1x1 hole gives 16 - 1 = 15; the length adds both rings' perimeters,
    // 16 + 4 = 20.
    EXPECT_DOUBLE_EQ(s.area(), 15);
    EXPECT_DOUBLE_EQ(s.length(), 20);
    EXPECT_EQ(s.exportWkt(), "POLYGON ((0 0,4 0,4 4,0 4,0 0),(1 1,1 2,2 2,2 1,1 1))");
    EXPECT_EQ(s.extent(), Extent(0, 0, 4, 4));
    EXPECT_THROW(s.importWkt("POLYGON ((0 0,"), GisError);
    // A failed import keeps the earlier geometry.
    EXPECT_EQ(s.partCount(), 2);

    Shape& open = layer.createShape(ShapeType::Polygon);  // a ring drawn point by point stays open
    for (Point p : {Point{0, 0}, Point{2, 0}, Point{2, 2}})
        open.addPoint(p);
    // The length counts the closing edge: 2 + 2 + sqrt(8).
    EXPECT_DOUBLE_EQ(open.area(), 2);
    EXPECT_NEAR(open.length(), 4 + std::sqrt(8.0), 1e-12);
    open.setPosition({10, 10});
    // The extent, (0,0)-(2,2) with its centre at (1,1), moves by 9 in each direction, so its
    // centre lands on the point given.
    EXPECT_EQ(open.extent(), Extent(9, 9, 11, 11));
}

}  // namespace

namespace {

using namespace gis;

TEST(GisLayer, OwnDrawingParametersAndCopies)
{
    LayerVector zones("influence");
    zones.editParams().area.color = QColor(0, 0, 255);
    LayerVector boreholes("[BOREHOLE]");
    boreholes.addField("NAME", FieldType::String, 100);
    Shape& bh = boreholes.createShape(ShapeType::Point);
    bh.addPoint({1, 2});
    bh.setField("NAME", "BH 1");
    EXPECT_FALSE(bh.hasOwnParams());
    bh.editParams().marker.size = -12;
    EXPECT_EQ(bh.params().marker.size, -12);
    EXPECT_EQ(boreholes.params().marker.size, -8);  // the layer's stay

    // A copy into a layer without the field keeps geometry and parameters.
    Shape& copy = zones.addShape(bh);
    // A copy gets a new id of its own.
    EXPECT_NE(copy.id(), bh.id());
    EXPECT_EQ(copy.parts(), bh.parts());
    EXPECT_EQ(copy.params().marker.size, -12);
    Shape& plain = zones.createShape(ShapeType::Polygon);
    // A new shape takes the layer's parameters while it has none of its own.
    EXPECT_EQ(plain.params().area.color, QColor(0, 0, 255));

    // Only the fields after the first two are values; fewer than three fields, an empty text or a
    // field that is not a number make parsing fail.
    const struct { const char* text; bool ok; std::vector<double> values; } charts[] = {
        {"0:0:12:8:0", true, {12, 8, 0}}, {"0:100:5", true, {5}}, {"", false, {}}, {"0:0", false, {}}, {"0:0:x", false, {}},
    };
    for (const auto& c : charts) {
        ChartValues parsed;
        EXPECT_EQ(ParseChartValues(c.text, parsed), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(parsed.values, c.values) << c.text;
        }
    }
}

}  // namespace
