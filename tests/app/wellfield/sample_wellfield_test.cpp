// The bundled sample data runs the well-field workflow as a newcomer meets
// it: the sample workbook connected, the catchment around the well field made
// a unit, the well field's sites and the bundled river and no-flow line made
// into a well field, run over three months with "Risk" down and drawn with
// its zones. Every step is a click, a key or a typed answer.
#include "app/shell/frm_main.h"
#include "map/map_controls.h"
#include "map/map_component.h"
#include "model/kinds.h"
#include "model/object_borehole.h"
#include "model/object_boundaries.h"
#include "platform/gis/coordinate_system.h"
#include "platform/gis/layer.h"
#include "platform/gis/shape.h"
#include "platform/gis/viewer.h"
#include "platform/inspector/inspector_widget.h"
#include "platform/tree/object_tree.h"
#include "app/program_folder.h"
#include "app/map_window.h"
#include "app/ribbon_clicks.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

struct SampleWindow {
    ProgramFolder folder;
    TfrmMain window{folder.context()};

    SampleWindow()
    {
        // Large enough for the whole map toolbar, as on a desktop.
        window.resize(1400, 900);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // A bundled sample file copied into the program folder's "Samples".
    QString sample(const QString& name)
    {
        QDir().mkpath(folder.file(QStringLiteral("Samples")));
        const QString copy = folder.file(QStringLiteral("Samples/") + name);
        EXPECT_TRUE(QFile::copy(ProgramFolder::bundledFolder() + QStringLiteral("/Samples/") + name, copy))
            << name.toStdString();
        return copy;
    }

    void click(const char* key) { clicks::Click(*window.Ribbon(), key); }
    void press(const char* key, bool down) { clicks::SetDown(*window.Ribbon(), key, down); }
    platform::ScriptedDialogs& dialogs() { return *folder.dialogs; }

    tree::Node* onlyChild(tree::Node* node)
    {
        EXPECT_EQ(node->children.size(), 1u);
        return node->children.empty() ? nullptr : node->children.front().get();
    }

    // The screen point of a longitude and latitude, in whatever system the map shows.
    QPoint screen(double lon, double lat) const
    {
        const gis::Point onMap = gis::Transform(gis::CoordinateSystem::FromEpsg(4326), window.gisMap->cs(), {lon, lat});
        return window.gisMap->mapToScreen(onMap).toPoint();
    }
    // A click on the map at a place (select mode: the current layer's feature there).
    void clickMap(double lon, double lat) { QTest::mouseClick(window.gisMap, Qt::LeftButton, {}, screen(lon, lat)); }
    // A rectangle dragged over the map from one corner to the other.
    void dragMap(double lon0, double lat0, double lon1, double lat1)
    {
        QTest::mousePress(window.gisMap, Qt::LeftButton, {}, screen(lon0, lat0));
        QTest::mouseMove(window.gisMap, screen((lon0 + lon1) / 2, (lat0 + lat1) / 2));
        QTest::mouseMove(window.gisMap, screen(lon1, lat1));
        QTest::mouseRelease(window.gisMap, Qt::LeftButton, {}, screen(lon1, lat1));
    }
    std::vector<std::string> selected(const char* layer) const
    {
        std::vector<std::string> names;
        const gis::LayerVector* vector = window.gisMap->layer(layer)->asVector();
        for (gis::ShapeId id : vector->selectedIds())
            names.push_back(vector->shape(id)->fieldText(std::string(layer) == "[DATA]" ? "SiteName" : "NAME"));
        return names;
    }
};

// The map's system the user chose with "Coord" before connecting: none (the
// map keeps the catchments' longitudes and latitudes) or a projected one in
// metres. The sites, boreholes and boundaries stay where they are, and every
// distance of the run and the zones stays in metres, either way.
class SampleWellField : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(MapSystems, SampleWellField, ::testing::Values("", "32735"),
                         [](const auto& info) { return std::string(*info.param ? "UtmZone35S" : "Geographic"); });

TEST_P(SampleWellField, TheSampleClusterRunsWithRiskAndZones)
{
    SampleWindow w;
    const bool projected = *GetParam() != 0;
    if (projected) {
        w.dialogs().expectCoordinateSystem(QStringLiteral("Coordinate System"), QString::fromLatin1(GetParam()));
        w.click("dx_btnSystemCoord");
        ASSERT_EQ(w.window.gisMap->cs().epsg(), 32735);
    }
    const QString workbook = w.sample(QStringLiteral("Monitoring.xlsx"));
    QString boundaries;
    for (const char* extension : {"shp", "shx", "dbf", "prj", "cpg"}) {
        const QString copy = w.sample(QStringLiteral("Boundaries.") + QLatin1String(extension));
        if (QLatin1String(extension) == QLatin1String("shp"))
            boundaries = copy;
    }

    // Menu, "Connect...", the sample workbook.
    w.dialogs().expectOpenFile(QStringLiteral("Connect to database..."), workbook,
                               QStringLiteral("Karvelin Database (*.xlsx *.xls)"));
    w.click("dx_btnDatabaseConnect");
    ASSERT_GE(w.window.pelGIS->LayerGetIndex(QStringLiteral("[DATA]")), 0);
    {
        // The sites' layer is in degrees whatever the map shows; the map
        // zooms to the sites (kilometres across, not metres) and every site
        // is on screen at its own place.
        const gis::Layer& sites = *w.window.gisMap->layer("[DATA]");
        EXPECT_TRUE(sites.cs().isGeographic()) << sites.cs().name();
        const gis::Extent seen = w.window.gisMap->visibleExtent();
        const double across = gis::MetricDistance(w.window.gisMap->cs(), {seen.xmin, seen.ymin}, {seen.xmax, seen.ymax});
        EXPECT_GT(across, 5000) << "the view is " << across << " m across";
        EXPECT_LT(across, 500000) << "the view is " << across << " m across";
        const gis::LayerVector& vector = *sites.asVector();
        ASSERT_GT(vector.shapeCount(), 0);
        for (int i = 0; i < vector.shapeCount(); ++i) {
            const gis::Shape& site = vector.shapeAt(i);
            const double lon = std::stod(site.fieldText("X"));
            const double lat = std::stod(site.fieldText("Y"));
            EXPECT_TRUE(w.window.gisMap->rect().contains(w.screen(lon, lat))) << site.fieldText("SiteName");
        }
    }

    // A scenario under the study area; the catchment around the well field
    // selected on "[QUAT]" becomes its unit.
    w.dialogs().expectText(QStringLiteral("Please enter scenario name..."), QStringLiteral("Present day"));
    clicks::TreeMenuCommand(w.window, w.window.FTree->topLevel().front().get(), "dx_btnTreeScenario");
    tree::Node* scenario = w.onlyChild(w.window.FTree->topLevel().front().get());
    ASSERT_NE(scenario, nullptr);
    clicks::ClickMapToolbar(w.window, w.window.pelGIS->btnModeSelect);
    clicks::ClickLegend(w.window, "[QUAT]");
    w.clickMap(26.58, -28.86);
    ASSERT_EQ(w.selected("[QUAT]"), std::vector<std::string>{"Y12C"});
    clicks::TreeMenuCommand(w.window, scenario, "dx_btnTreeDelineateQuat");
    tree::Node* unit = w.onlyChild(scenario);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->object->ObjName, "Y12C");

    // A well field under the unit, its boreholes from the sites of the
    // cluster: the gauges and the river site among them are passed over.
    w.dialogs().expectText(QStringLiteral("Please enter well field name..."), QStringLiteral("Rietvlei"));
    clicks::TreeMenuCommand(w.window, unit, "dx_btnTreeWellField");
    tree::Node* wellfield = w.onlyChild(unit);
    ASSERT_NE(wellfield, nullptr);
    clicks::ClickLegend(w.window, "[DATA]");
    w.dragMap(26.595, -28.770, 26.660, -28.830);
    ASSERT_EQ(w.selected("[DATA]").size(), 13u);
    w.dialogs().expectMessage(platform::MessageIcon::Information,
                              QStringLiteral("3 selected sites were passed over: only sites of type \"Borehole\" "
                                             "become boreholes."));
    clicks::TreeMenuCommand(w.window, wellfield, "dx_btnTreeDelineateBorehole");
    ASSERT_TRUE(w.dialogs().allAnswered());

    // The river and the no-flow line of the bundled layer "Boundaries".
    w.dialogs().expectOpenFiles(QStringLiteral("Open GIS layer..."), {boundaries});
    clicks::ClickMapToolbar(w.window, w.window.pelGIS->btnLayerAdd);
    const struct {
        const char* name;
        double lon, lat;  // a point of the line, far from the other line
        const char* prompt;
        const char* key;
    } lines[] = {
        {"Rietvlei stream", 26.7200, -28.8530, "Please enter river name...", "dx_btnTreeDelineateRiver"},
        {"Western fault", 26.6115, -28.7600, "Please enter no-flow name...", "dx_btnTreeDelineateNoflow"},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.name);
        clicks::ClickLegend(w.window, "Boundaries");
        w.clickMap(line.lon, line.lat);
        ASSERT_EQ(w.selected("Boundaries"), std::vector<std::string>{line.name});
        w.dialogs().expectText(QString::fromLatin1(line.prompt), QString::fromLatin1(line.name));
        clicks::TreeMenuCommand(w.window, wellfield, line.key);
    }

    std::map<std::string, const TObjectBorehole*> boreholes;
    std::vector<tree::Node*> boundaryNodes;
    for (const auto& child : wellfield->children) {
        if (child->object->ObjType == okBorehole)
            boreholes[child->object->ObjName] = static_cast<const TObjectBorehole*>(child->object.get());
        else
            boundaryNodes.push_back(child.get());
    }
    ASSERT_EQ(boreholes.size(), 10u);
    ASSERT_EQ(boundaryNodes.size(), 2u);
    EXPECT_EQ(boundaryNodes[0]->object->ObjType, okRiver);
    EXPECT_EQ(boundaryNodes[1]->object->ObjType, okNoflow);

    // Three steps of 30 days, typed into the well field's page.
    clicks::ClickTreeNode(w.window, wellfield);
    clicks::TypeIntoInspector(w.window, "Pump Steps", "3");
    clicks::TypeIntoInspector(w.window, "Stress Period (hrs)", "720");

    // "Risk" down, "Run": first without the boundaries, then with them.
    w.press("dx_btnParamsRisk", true);
    for (tree::Node* node : boundaryNodes)
        clicks::ToggleTick(w.window, node);
    w.click("dx_btnWellfiedRun");
    const double alonePB01 = boreholes.at("KV-PB01")->GetHeadArray().back().y;
    const double alonePB04 = boreholes.at("KV-PB04")->GetHeadArray().back().y;
    for (tree::Node* node : boundaryNodes)
        clicks::ToggleTick(w.window, node);
    w.click("dx_btnWellfiedRun");
    // The fault beside KV-PB01 deepens its cone, the river beside KV-PB04
    // feeds its cone, each by a noticeable part of a metre or more.
    EXPECT_GT(boreholes.at("KV-PB01")->GetHeadArray().back().y, alonePB01 + 0.2);
    EXPECT_LT(boreholes.at("KV-PB04")->GetHeadArray().back().y, alonePB04 - 0.2);

    for (const auto& [name, b] : boreholes) {
        SCOPED_TRACE(name);
        ASSERT_EQ(b->GetHeadArray().size(), 181u);
        ASSERT_EQ(b->GetRiskArray().size(), 181u);
        const double drawdown = b->GetHeadArray().back().y;
        if (b->Q > 0) {
            // A production borehole draws its level down by metres, well
            // short of its water strike, and is rated between the extremes.
            EXPECT_GT(drawdown, 1.0);
            EXPECT_LT(drawdown, b->Strike - b->StatWL);
            EXPECT_GT(b->GetRiskArray().back().y, 5.0);
            EXPECT_LT(b->GetRiskArray().back().y, 95.0);
        } else {
            // An observation hole is drawn down by the pumping around it.
            EXPECT_GT(drawdown, 0.0);
            EXPECT_GT(b->GetRiskArray().back().y, 0.0);
        }
    }
    EXPECT_GT(boreholes.at("KV-PB01")->GetRiskArray().back().y, boreholes.at("KV-PB01")->GetRiskArray()[1].y)
        << "the risk grows as the level falls";

    // The zones of the well field, from its context menu.
    for (const char* zone : {"dx_btnTreeZoneRadius", "dx_btnTreeZoneFracture", "dx_btnTreeZoneRiver"})
        clicks::TreeMenuCommand(w.window, wellfield, zone);
    ASSERT_NE(w.window.FInfluence, nullptr);
    ASSERT_NE(w.window.FFracture, nullptr);
    ASSERT_NE(w.window.FRiver, nullptr);
    EXPECT_EQ(w.window.FInfluence->shapeCount(), 10);
    EXPECT_EQ(w.window.FFracture->shapeCount(), 10);
    EXPECT_EQ(w.window.FRiver->shapeCount(), 1);
    // A zone is metres wide on the ground: the influence zones of the well
    // field reach a few kilometres, not degrees or millimetres.
    const gis::Extent zones = w.window.FInfluence->extent();
    const double zonesAcross =
        gis::MetricDistance(w.window.FInfluence->cs(), {zones.xmin, zones.ymin}, {zones.xmax, zones.ymax});
    EXPECT_GT(zonesAcross, 1000);
    EXPECT_LT(zonesAcross, 100000);
    EXPECT_TRUE(w.dialogs().allAnswered());
}

} // namespace
