// Search, feature styling by key, selection, attribute queries and relations.
#include "map_fixture.h"
#include "platform/gis/shape.h"

#include <QCoreApplication>

#include <functional>

namespace {

// Holds a "[DATA]" layer of five point sites whose shapeAt order matches the rows below. Two sites
// are named BH1 and three hold Z "120", so the tests can tell first-match behaviour from all-match
// behaviour.
class MapFeatures : public MapFixture {
protected:
    MapFeatures()
    {
        // Made first on an empty map, so Sites() finds it at index 0 and the tests pass 0 as its
        // layer index.
        auto& sites = NewLayer(QStringLiteral("[DATA]"));
        // The brackets in this field name are what the search test uses to show that a field name
        // gets quoted.
        sites.addField("Z(mamsl)", gis::FieldType::Float, 0, 2);
        sites.addField("Type", gis::FieldType::String, 50);
        // BH1 appears at index 0 with Z "120" and again at index 4 with Z "75". Index 1 holds a
        // quote, and indices 0, 2 and 3 share Z "120".
        const struct {
            const char* name;
            double x, y;
            const char* z;
        } rows[] = {{"BH1", 1, 1, "120"}, {"O'Neill", 2, 2, "99.5"}, {"BH3", 3, 3, "120"},
                    {"BH4", 8, 8, "120"}, {"BH1", 9, 9, "75"}};
        for (const auto& row : rows) {
            AddSite(QStringLiteral("[DATA]"), QString::fromUtf8(row.name), row.x, row.y);
            // AddSite appends, so the last shape is the one just added. Z is stored from text, and
            // later reads compare that text.
            sites.shapeAt(sites.shapeCount() - 1).setField("Z(mamsl)", row.z);
        }
        // Covers all five sites, including the one at (9, 9).
        map->setVisibleExtent(gis::Extent(0, 0, 10, 10));
    }
    gis::LayerVector& Sites() const { return *map->layerAt(0)->asVector(); }
};

TEST_F(MapFeatures, SearchFlashesEveryMatchAndZoomsToTheLast)
{
    // The user's selection (a match and a site that is none) stays as it is.
    Sites().shapeAt(1).setSelected(true);
    Sites().shapeAt(2).setSelected(true);
    // Shape 2 (BH3, Z 120) is a match for the search below, while shape 1 (O'Neill, 99.5) is not.
    const std::vector<gis::ShapeId> selected = Sites().selectedIds();
    QCoreApplication::processEvents();  // the selection is reported before the search
    // A bracketed field name is quoted, so it is a field and not an expression.
    gis.LayerSearch(QStringLiteral("[DATA]"), QStringLiteral("Z(mamsl)"), QStringLiteral("="), QStringLiteral("120"),
                    true, true);
    QCoreApplication::processEvents();
    // Every match is counted and flashed one after another.
    EXPECT_EQ(map->flashedShape(), Sites().shapeAt(0).id());
    // The matches are shapes 0, 2 and 3: the first is flashed at once and the other two wait in
    // layer order.
    EXPECT_EQ(map->flashQueue(), (std::vector<gis::ShapeId>{Sites().shapeAt(2).id(), Sites().shapeAt(3).id()}));
    EXPECT_EQ(Sites().selectedIds(), selected);
    EXPECT_EQ(gismap::SelectionReport(status), QStringLiteral("3 found"));
    // The view centres on the third match's extent (a point), not on the union of the three.
    EXPECT_EQ(map->visibleExtent().center(), (gis::Point{8, 8}));

    // Taken after the zoom to (8, 8), so a search with no match must leave it exactly as it is.
    const gis::Extent before = map->visibleExtent();
    gis.LayerSearch(QStringLiteral("[DATA]"), QStringLiteral("SiteName"), QStringLiteral("="), QStringLiteral("none"),
                    true, true);
    EXPECT_EQ(map->visibleExtent(), before);
    EXPECT_EQ(gismap::SelectionReport(status), QStringLiteral("0 found"));
    EXPECT_EQ(Sites().selectedIds(), selected);

    // The quote in the value is doubled; without "Extent" only the visible part is searched.
    map->setVisibleExtent(gis::Extent(0, 0, 10, 10));
    gis.LayerSearch(QStringLiteral("[DATA]"), QStringLiteral("SiteName"), QStringLiteral("="), QStringLiteral("O'Neill"),
                    false, true);
    EXPECT_EQ(map->flashedShape(), Sites().shapeAt(1).id());
    // Only (1, 1) and (2, 2) lie inside 0..5, so the BH1 at (9, 9) is out of reach and shape 0 is
    // the match.
    map->setVisibleExtent(gis::Extent(0, 0, 5, 5));
    gis.LayerSearch(QStringLiteral("[DATA]"), QStringLiteral("SiteName"), QStringLiteral("="), QStringLiteral("BH1"),
                    false, false);
    EXPECT_EQ(map->flashedShape(), Sites().shapeAt(0).id());

    // Only the six comparison operators make a query.
    EXPECT_THROW(gis.LayerSearch(QStringLiteral("[DATA]"), QStringLiteral("SiteName"), QStringLiteral(" OR 1=1 --"),
                                 QStringLiteral("x"), true, true),
                 gis::GisError);
    // A layer name the map lacks raises nothing; the call just returns.
    gis.LayerSearch(QStringLiteral("missing"), QStringLiteral("SiteName"), QStringLiteral("="), QStringLiteral("BH1"),
                    true, true);
}

TEST_F(MapFeatures, StylingActsOnTheFirstMatchByShapeType)
{
    // Shape 0 is a polygon keyed Z1, and FeatureAddLine adds shape 1, a line from (0, 0) to (5, 5)
    // keyed L1.
    auto& zones = NewLayer(QStringLiteral("zones"));
    gis::Shape& polygon = zones.createShape(gis::ShapeType::Polygon);
    for (gis::Point p : {gis::Point{0, 0}, gis::Point{4, 0}, gis::Point{4, 4}, gis::Point{0, 4}})
        polygon.addPoint(p);
    polygon.setField("SiteName", "Z1");
    const int zonesIndex = gis.LayerGetIndex(QStringLiteral("zones"));
    gis.FeatureAddLine(zonesIndex, {QStringLiteral("SiteName,L1")}, 0, 0, 5, 5);
    // The index of "[DATA]" on this map.
    const int sites = 0;

    struct Target {
        const char* type;
        int layer;
        QString key;
        // Fetches the shape again on every call, so each read sees it after the setters have run.
        std::function<const gis::Shape&()> shape;
    };
    const Target targets[] = {
        {"point", sites, QStringLiteral("BH1"), [&]() -> const gis::Shape& { return Sites().shapeAt(0); }},
        {"line", zonesIndex, QStringLiteral("L1"), [&]() -> const gis::Shape& { return zones.shapeAt(1); }},
        {"polygon", zonesIndex, QStringLiteral("Z1"), [&]() -> const gis::Shape& { return zones.shapeAt(0); }},
    };
    const QString field = QStringLiteral("SiteName");
    const QColor red(255, 0, 0), blue(0, 0, 255);
    for (const Target& t : targets) {
        SCOPED_TRACE(t.type);
        // Copied before styling, so the groups a shape type does not use can be checked as
        // unchanged.
        const gis::DrawParams layerParams = t.shape().params();
        gis.FeatureSetColor(t.layer, field, t.key, red);
        gis.FeatureSetSizeWidth(t.layer, field, t.key, 12);
        gis.FeatureSetOutlineWidth(t.layer, field, t.key, 3);
        gis.FeatureSetOutlineColor(t.layer, field, t.key, blue);
        gis.FeatureSetChart(t.layer, field, t.key, QStringLiteral("0:0:10:20"), 1, 30);
        gis.FeatureSetLabel(t.layer, field, t.key, QStringLiteral("text"), blue);
        const gis::DrawParams& p = t.shape().params();
        EXPECT_EQ(gis.FeatureGetColor(t.layer, field, t.key, Qt::black), red);
        EXPECT_EQ(p.chart.values, "0:0:10:20");
        EXPECT_EQ(p.chart.style, gis::ChartStyle::Bar);
        // Positive sizes come back negated: 30 is stored as -30, and below 12 becomes -12 and 3
        // becomes -3.
        EXPECT_EQ(p.chart.size, -30);
        EXPECT_EQ(p.labels.value, "text");
        EXPECT_EQ(p.labels.color, blue);
        // The shape type decides where colour and sizes land: a point's marker, an arc's line, or
        // a polygon's area.
        switch (t.shape().type()) {
        case gis::ShapeType::Point:
            EXPECT_EQ(p.marker.color, red);
            EXPECT_EQ(p.marker.size, -12);
            EXPECT_EQ(p.marker.outlineWidth, -3);
            EXPECT_EQ(p.marker.outlineColor, blue);
            EXPECT_EQ(p.line, layerParams.line);
            break;
        case gis::ShapeType::Arc:
            EXPECT_EQ(p.line.color, red);
            EXPECT_EQ(p.line.width, -12);
            EXPECT_EQ(p.line.outlineWidth, -3);
            EXPECT_EQ(p.line.outlineColor, blue);
            EXPECT_EQ(p.marker, layerParams.marker);
            break;
        default:
            EXPECT_EQ(p.area.color, red);
            EXPECT_EQ(p.area.outlineWidth, -3);
            EXPECT_EQ(p.area.outlineColor, blue);
            EXPECT_EQ(p.marker, layerParams.marker);  // no size or width for a polygon
            EXPECT_EQ(p.line, layerParams.line);
        }
    }
    // The second "BH1" is left alone; a missing key answers the colour passed.
    EXPECT_NE(Sites().shapeAt(4).params().marker.color, red);
    EXPECT_NE(Sites().shapeAt(4).params().marker.size, -12);
    // A key no shape holds answers the fallback colour passed in.
    EXPECT_EQ(gis.FeatureGetColor(sites, field, QStringLiteral("none"), Qt::green), QColor(Qt::green));
    EXPECT_EQ(gis.FeatureGetColor(sites, QStringLiteral("NoField"), QStringLiteral("BH1"), Qt::green),
              QColor(Qt::green));

    // A quote in the key is found; hiding, moving and removing act on the first match.
    gis.FeatureSetVisible(sites, field, QStringLiteral("O'Neill"), false);
    // O'Neill is shape 1, found despite the quote in its key.
    EXPECT_TRUE(Sites().shapeAt(1).isHidden());
    gis.FeatureMove(sites, field, QStringLiteral("BH3"), 5, 6);
    double x = 0, y = 0;
    // The position comes back through the two out-parameters.
    gis.FeatureGetPosition(sites, field, QStringLiteral("BH3"), x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 6);
    // Only the first BH1 (shape 0) goes, so the count drops from 5 to 4 and the later BH1 moves to
    // index 3.
    gis.FeatureRemove(sites, field, QStringLiteral("BH1"));
    ASSERT_EQ(Sites().shapeCount(), 4);
    EXPECT_EQ(Sites().shapeAt(3).fieldText("SiteName"), "BH1");
}

TEST_F(MapFeatures, AttributeLinesSplitAtTheFirstComma)
{
    // Each line splits at its first comma only: "SiteName,BH,7" sets SiteName to "BH,7".
    gis.FeatureAddMarkerSymbol(0, 4, {QStringLiteral("SiteName,BH,7"), QStringLiteral("Type,Flow Gauge")}, 4, 5);
    const gis::Shape& added = Sites().shapeAt(Sites().shapeCount() - 1);
    EXPECT_EQ(added.fieldText("SiteName"), "BH,7");
    EXPECT_EQ(added.fieldText("Type"), "Flow Gauge");
    EXPECT_EQ(added.params().marker.style, gis::MarkerStyle::TriangleUp);
    EXPECT_EQ(added.centroid(), (gis::Point{4, 5}));

    // A field the layer lacks is the layer's error, and leaves no half-made site.
    const int before = Sites().shapeCount();
    // GisError is raised before any shape is kept, so the count stays at its earlier value.
    EXPECT_THROW(gis.FeatureAddMarkerSymbol(0, 0, {QStringLiteral("Nope,1")}, 1, 1), gis::GisError);
    EXPECT_EQ(Sites().shapeCount(), before);
}

TEST_F(MapFeatures, SelectionListsSiteNamesInLayerOrderAndAnnouncesOnce)
{
    int raised = 0;
    QObject* sender = nullptr;
    // Counts each announcement and records its sender; SelectUpdate announces once per call.
    gis.SetOnSelectEvent([&](QObject* s) {
        ++raised;
        sender = s;
    });
    // Selected in the order 4 then 1, yet the list comes out in layer order: O'Neill first, then
    // BH1.
    Sites().shapeAt(4).setSelected(true);
    Sites().shapeAt(1).setSelected(true);
    gis.SelectUpdate(QStringLiteral("[DATA]"), QStringLiteral("SiteName"));
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(sender, &gis);
    EXPECT_EQ(gis.SelectGetList(), (QStringList{QStringLiteral("O'Neill"), QStringLiteral("BH1")}));

    // A field the layer lacks gives empty lines; a missing layer an empty list; both announce.
    gis.SelectUpdate(QStringLiteral("[DATA]"), QStringLiteral("Owner"));
    // One empty line for each of the two selected shapes.
    EXPECT_EQ(gis.SelectGetList(), (QStringList{QString(), QString()}));
    gis.SelectUpdate(QStringLiteral("[UNIT]"), QStringLiteral("SiteName"));
    EXPECT_TRUE(gis.SelectGetList().isEmpty());
    // Three SelectUpdate calls so far, so three announcements, even the one for a missing layer.
    EXPECT_EQ(raised, 3);

    // Select all and clear all act on the legend's current layer.
    gis.LayerSetCurrent(0);
    gis.SelectAll();
    EXPECT_EQ(gis.SelectGetList().size(), 5);
    EXPECT_EQ(attrib->rowCount(), 5);
    gis.SelectClearAll();
    EXPECT_TRUE(gis.SelectGetList().isEmpty());
    EXPECT_TRUE(Sites().selectedIds().empty());
    EXPECT_EQ(attrib->rowCount(), 0);
    // SelectAll and SelectClearAll each announced once, on top of the earlier three.
    EXPECT_EQ(raised, 5);
}

TEST_F(MapFeatures, AttributeQueriesCompareExactTextAndTouchTheFirstMatch)
{
    const QString name = QStringLiteral("SiteName"), z = QStringLiteral("Z(mamsl)");
    const struct {
        const char* source;
        const char* answer;
    } reads[] = {{"BH1", "120"}, {"bh1", ""}, {"O'Neill", "99.5"}, {"none", ""}};
    for (const auto& r : reads)
        EXPECT_EQ(gis.QueryGetFieldValue(0, name, QString::fromUtf8(r.source), z), QString::fromUtf8(r.answer))
            << r.source;
    EXPECT_EQ(gis.QueryGetFieldValue(0, z, QStringLiteral("99.5"), name), QStringLiteral("O'Neill"));
    // "99.50" differs from the stored text "99.5", so nothing matches.
    EXPECT_EQ(gis.QueryGetFieldValue(0, z, QStringLiteral("99.50"), name), QString());

    // Only shape 0 changes; the second BH1 keeps "75".
    gis.QueryUpdateFieldValue(0, name, QStringLiteral("BH1"), z, QStringLiteral("130.25"));
    EXPECT_EQ(Sites().shapeAt(0).fieldText("Z(mamsl)"), "130.25");
    EXPECT_EQ(Sites().shapeAt(4).fieldText("Z(mamsl)"), "75");
    gis.QueryUpdateFieldValue(0, name, QStringLiteral("bh1"), z, QStringLiteral("1"));
    EXPECT_EQ(Sites().shapeAt(0).fieldText("Z(mamsl)"), "130.25");

    // Query results gather across calls until cleared; hidden drawing parameters are left out.
    Sites().shapeAt(3).editParams().visible = false;
    // Shape 0 now holds "130.25", so only shapes 2 and 3 hold 120. Shape 3's drawing parameters
    // are hidden, so only BH3 is listed, though two shapes end up selected.
    gis.QueryExecute(0, name, QStringLiteral("\"Z(mamsl)\" = 120"), true);
    EXPECT_EQ(gis.QueryGetResults(), (QStringList{QStringLiteral("BH3")}));
    EXPECT_EQ(Sites().selectedIds().size(), 2u);
    gis.QueryExecute(0, name, QStringLiteral("GIS_SELECTED=True"), false);
    EXPECT_EQ(gis.QueryGetResults().size(), 2);
    // Empties both the gathered results and the layer's selection.
    gis.QueryClearAll(0);
    EXPECT_TRUE(gis.QueryGetResults().isEmpty());
    EXPECT_TRUE(Sites().selectedIds().empty());
}

TEST_F(MapFeatures, OrientationRelatesTheShapeToTheFoundTarget)
{
    auto& lines = NewLayer(QStringLiteral("boundaries"));
    const int index = gis.LayerGetIndex(QStringLiteral("boundaries"));
    // This line runs from (0, 10) to (10, 0). The "crossing" shape meets it at (5, 5), and "apart"
    // stays far from it.
    gis.FeatureAddLine(index, {QStringLiteral("SiteName,river")}, 0, 10, 10, 0);
    // A layer that is not on the map; the shapes tested need not be in the viewer.
    gis::LayerVector sight("sight");
    gis::Shape& crossing = sight.createShape(gis::ShapeType::Arc);
    crossing.addPoint({0, 0});
    crossing.addPoint({10, 10});
    gis::Shape& apart = sight.createShape(gis::ShapeType::Arc);
    apart.addPoint({20, 20});
    apart.addPoint({30, 30});
    const QString f = QStringLiteral("SiteName"), v = QStringLiteral("river");
    EXPECT_TRUE(gis.FeatureOrientation(2, &crossing, index, f, v));
    EXPECT_TRUE(gis.FeatureOrientation(5, &crossing, index, f, v));
    EXPECT_FALSE(gis.FeatureOrientation(1, &crossing, index, f, v));
    EXPECT_TRUE(gis.FeatureOrientation(1, &apart, index, f, v));
    EXPECT_FALSE(gis.FeatureOrientation(2, &apart, index, f, v));
    EXPECT_FALSE(gis.FeatureOrientation(8, &crossing, index, f, v));
    // A null shape, or a key no feature holds, answers false.
    EXPECT_FALSE(gis.FeatureOrientation(2, nullptr, index, f, v));
    EXPECT_FALSE(gis.FeatureOrientation(2, &crossing, index, f, QStringLiteral("lake")));
    // Testing relations leaves the target layer with its single line.
    EXPECT_EQ(lines.shapeCount(), 1);
}

}  // namespace
