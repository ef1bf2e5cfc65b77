// Loading, the toolbar's buttons, refresh, cursors, the status bar and the
// layer operations of the map component.
#include "map_fixture.h"

#include "map/layer_filter.h"
#include "platform/gis/layer_io.h"

#include <QActionGroup>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QTemporaryDir>

#include <functional>

namespace {

using platform::MessageIcon;

// A GeoJSON file of one square polygon of the given size at the origin.
QString WriteSquare(const QTemporaryDir& dir, const QString& name, double size)
{
    const QString path = dir.filePath(name + QStringLiteral(".geojson"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    const QString s = QString::number(size);
    file.write(QStringLiteral(R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":{"NAME":"a"},)"
                              R"("geometry":{"type":"Polygon","coordinates":[[[0,0],[%1,0],[%1,%1],[0,%1],[0,0]]]}}]})")
                   .arg(s)
                   .toUtf8());
    return path;
}

// Checks that after loading, each toolbar action's checkable, checked and enabled state matches
// one table row, then checks the action groups, the starting mode, the selection style and what
// the legend and scale bar are bound to.
TEST_F(MapFixture, LoadingSetsEveryButtonAsTheTableGivesIt)
{
    // What a user finds after loading: editing starts with "Select" alone.
    const struct {
        // A pointer to member lets one loop read every listed button from gis, so a row names the
        // plugin's field rather than the action's caption.
        QPointer<QAction> TpelTatukGISPlugin::*button;
        bool checkable;
        bool down;
        bool enabled;
    } expected[] = {
        {&TpelTatukGISPlugin::btnLayerClear, false, false, true},
        {&TpelTatukGISPlugin::btnLayerAdd, false, false, true},
        {&TpelTatukGISPlugin::btnLayerRemove, false, false, true},
        {&TpelTatukGISPlugin::btnEditNew, false, false, true},
        {&TpelTatukGISPlugin::btnModeZoom, true, true, true},
        {&TpelTatukGISPlugin::btnModePan, true, false, true},
        {&TpelTatukGISPlugin::btnEditSelect, true, false, true},
        {&TpelTatukGISPlugin::btnEditEdit, false, false, false},
        {&TpelTatukGISPlugin::btnEditPartAdd, false, false, false},
        {&TpelTatukGISPlugin::btnEditWinding, false, false, false},
        {&TpelTatukGISPlugin::btnEditPoly, true, false, false},
        {&TpelTatukGISPlugin::btnEditRedo, false, false, false},
        {&TpelTatukGISPlugin::btnView2D, true, true, true},
        {&TpelTatukGISPlugin::btnView3D, true, false, true},
        {&TpelTatukGISPlugin::btnZoomLast, false, false, true},
        {&TpelTatukGISPlugin::btnMiniAdd, false, false, true},
    };
    // gis.*e.button picks the row's member out of the plugin, and each failure streams the
    // action's text so the failing row can be told apart.
    for (const auto& e : expected) {
        const QAction* button = gis.*e.button;
        EXPECT_EQ(button->isCheckable(), e.checkable) << button->text().toStdString();
        EXPECT_EQ(button->isChecked(), e.down) << button->text().toStdString();
        EXPECT_EQ(button->isEnabled(), e.enabled) << button->text().toStdString();
    }
    // Zoom is the starting mode, matching btnModeZoom being the only mode button checked in the
    // table.
    EXPECT_EQ(map->mode(), gis::Viewer::Mode::Zoom);
    EXPECT_FALSE(toolbar->isHidden());

    // Group 100: the six modes and the edit select, one down at a time.
    QActionGroup* modes = gis.btnModeZoom->actionGroup();
    // ASSERT rather than EXPECT, because every following line dereferences modes and a null group
    // would crash the run.
    ASSERT_NE(modes, nullptr);
    EXPECT_EQ(modes->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
    // Seven members in the group, and the next line confirms that btnEditSelect is one of them.
    EXPECT_EQ(modes->actions().size(), 7);
    EXPECT_EQ(gis.btnEditSelect->actionGroup(), modes);
    // Group 200 lets all three drawing tools be up; group 300 is the 2D/3D pair.
    QActionGroup* tools = gis.btnEditPoly->actionGroup();
    ASSERT_NE(tools, nullptr);
    // ExclusiveOptional lets at most one drawing tool be down but also allows none, unlike the
    // mode group where one is always down.
    EXPECT_EQ(tools->exclusionPolicy(), QActionGroup::ExclusionPolicy::ExclusiveOptional);
    EXPECT_EQ(tools, gis.btnEditPoint->actionGroup());
    EXPECT_EQ(gis.btnView2D->actionGroup(), gis.btnView3D->actionGroup());
    // The 2D/3D pair has its own group, so checking a view does not uncheck the current mode.
    EXPECT_NE(gis.btnView2D->actionGroup(), modes);
    // Plain command buttons such as add-layer belong to no group.
    EXPECT_EQ(gis.btnLayerAdd->actionGroup(), nullptr);

    // The selection style comes from the settings.
    EXPECT_FALSE(map->selectionStyle().outlineOnly);
    EXPECT_EQ(map->selectionStyle().width, 100);
    EXPECT_EQ(map->selectionStyle().transparency, 25);
    // Both overlays must be bound to the viewer under test, or they would show another map's
    // layers and scale.
    EXPECT_EQ(legend->viewer(), map);
    EXPECT_EQ(scale->viewer(), map);
}

// Builds a plugin by hand with only the add-layer action and no map, to check that Loaded copes
// with the absent widgets and that binding twice leaves one working command.
TEST(MapComponent, LoadsWithoutAMapAndStillBindsTheButtons)
{
    // Each message the dialogs pass to this callback becomes a test failure, so an unscripted
    // prompt cannot pass silently.
    platform::ScriptedDialogs dialogs([](const std::string& m) { ADD_FAILURE() << m; });
    QToolBar toolbar;
    TpelTatukGISPlugin gis;
    gis.dialogs = &dialogs;
    gis.btnLayerAdd = toolbar.addAction(QStringLiteral("Add layer"));
    gis.Loaded();
    gis.Loaded();  // a second binding does not run the command twice
    // Only one open-files answer is scripted, with an empty file list, so a second connection
    // would ask again and fail through the callback, and nothing gets loaded.
    dialogs.expectOpenFiles(QStringLiteral("Open GIS layer..."), {});
    gis.btnLayerAdd->trigger();
    // allAnswered shows the one scripted answer was used, which proves the trigger did reach the
    // command.
    EXPECT_TRUE(dialogs.allAnswered());
}

// Runs ControlRefresh over four combinations of the four switches and checks that each overlay
// follows its own switch while the legend and minimap keep their contents.
TEST_F(MapFixture, ControlRefreshShowsTheOverlaysItsSwitchesAsk)
{
    const struct {
        bool bars, mini, scale, arrow;
    } cases[] = {{false, true, true, true}, {true, false, true, false}, {true, true, false, true},
                 {false, false, false, false}};
    auto& layer = NewLayer(QStringLiteral("sites"));
    mini->addLayer(std::make_unique<gis::LayerVector>("outline"));
    for (const auto& c : cases) {
        gis.ShowBars = c.bars;
        gis.ShowMini = c.mini;
        gis.ShowScale = c.scale;
        gis.ShowArrow = c.arrow;
        gis.ControlRefresh();
        EXPECT_EQ(map->scrollBarsVisible(), c.bars);
        EXPECT_EQ(mini->isHidden(), !c.mini);
        EXPECT_EQ(scale->isHidden(), !c.scale);
        EXPECT_EQ(arrow->isHidden(), !c.arrow);
        EXPECT_EQ(legend->layerNames(), QStringList{QStringLiteral("sites")});
        EXPECT_EQ(mini->layerCount(), 1);  // a hidden minimap keeps its layers
    }
    // The reference returned by NewLayer still names the same layer after four refreshes, so
    // refreshing does not replace layers.
    EXPECT_EQ(layer.name(), "sites");
}

// Checks that CursorSet pushes an override cursor and CursorReset pops only that one, whether or
// not another override was already in place.
TEST_F(MapFixture, CursorResetRestoresTheCursorBeforeTheSet)
{
    gis.CursorSet(Qt::WaitCursor);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    gis.CursorReset();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A cursor set outside the plugin must survive the set and reset pair, which shows the reset
    // goes back one level rather than clearing every override.
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    gis.CursorSet(Qt::WaitCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    gis.CursorReset();
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    // Pops the test's own cross cursor, so later tests start with no override.
    QGuiApplication::restoreOverrideCursor();
}

TEST_F(MapFixture, StatusBarHasTenPanelsWithTheWindowsCaptions)
{
    // Panels 0, 2, 4 and 6 hold fixed captions, and panel 5 beside Topo takes a sheet code such as
    // 2528CA below.
    EXPECT_EQ(gismap::StatusPanelText(status, 0), QStringLiteral("System"));
    EXPECT_EQ(gismap::StatusPanelText(status, 2), QStringLiteral("Layer"));
    EXPECT_EQ(gismap::StatusPanelText(status, 4), QStringLiteral("Topo"));
    EXPECT_EQ(gismap::StatusPanelText(status, 6), QStringLiteral("Scale"));
    EXPECT_NE(gismap::StatusPanel(status, 9), nullptr);
    // Index 10 is past the last of the ten panels, so the lookup answers nullptr instead of
    // failing.
    EXPECT_EQ(gismap::StatusPanel(status, 10), nullptr);
    gismap::SetStatusPanelText(status, 5, QStringLiteral("2528CA"));
    EXPECT_EQ(gismap::StatusPanelText(status, 5), QStringLiteral("2528CA"));

    // A coordinate system's name longer than its panel: what fits, then "…",
    // and the whole name as the tooltip; a short one shows whole.
    const QString utm = QStringLiteral("WGS_84_/_UTM_zone_35S");
    // The bar as wide as a map page's a little above the window's least
    // width (at the least, the short name gives way to the scale), laid out.
    status->resize(780, status->sizeHint().height());
    // activate lays the panels out now, so contentsRect gives the width that the elision is
    // measured against.
    status->layout()->activate();
    for (const QString& name : {utm, QStringLiteral("WGS 84")}) {
        gismap::SetStatusPanelText(status, 1, name);
        const QLabel* panel = gismap::StatusPanel(status, 1);
        // StatusPanelText gives back the full name even when the label shows less, so for the long
        // name it differs from the visible text.
        EXPECT_EQ(gismap::StatusPanelText(status, 1), name);
        // Whatever is shown, elided or not, must fit within the panel's content width.
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->text()), panel->contentsRect().width()) << name.toStdString();
        if (name == utm) {
            // U+2026 is the single-character ellipsis that ends an elided name.
            EXPECT_TRUE(panel->text().endsWith(QChar(0x2026))) << panel->text().toStdString();
            EXPECT_EQ(panel->toolTip(), name);
        } else {
            EXPECT_EQ(panel->text(), name);
            EXPECT_TRUE(panel->toolTip().isEmpty());
        }
    }

    // 1/50000 formats as 1:50000 and a zero scale as empty text; positions keep six decimals and a
    // height one; lengths and areas keep one decimal, so 12.345 shows as 12.3 and 1.04 as 1.0.
    const struct {
        QString text, expected;
    } formats[] = {
        {gismap::FormatScale(1.0 / 50000), QStringLiteral("1:50000")},
        {gismap::FormatScale(0), QString()},
        {gismap::FormatPosition(28.2, -25.7), QStringLiteral("X : 28.200000 | Y : -25.700000")},
        {gismap::FormatPosition(28.2, -25.7, 1234.56), QStringLiteral("X : 28.200000 | Y : -25.700000 | Z: 1234.6")},
        {gismap::FormatLength(12.345), QStringLiteral("km = 12.3")},
        {gismap::FormatLengthArea(4, 1.04), QString::fromUtf8("km = 4.0 | km\u00b2 = 1.0")},
    };
    for (const auto& f : formats)
        EXPECT_EQ(f.text, f.expected);
}

// Layer lookups match names exactly, while the protected list compares without letter case, so
// protecting [DATA] also blocks removing [data].
TEST_F(MapFixture, ProtectedNamesIgnoreLetterCaseButLookupsDoNot)
{
    NewLayer(QStringLiteral("[DATA]"));
    // Gives -1 because only the upper-case layer exists at this point.
    EXPECT_EQ(gis.LayerGetIndex(QStringLiteral("[data]")), -1);
    NewLayer(QStringLiteral("[data]"));
    gis.LayerAddProtected(QStringLiteral("[DATA]"));
    // Index 1 is [data] here, and the protection added as [DATA] still stops its removal.
    EXPECT_FALSE(gis.LayerRemoveByIndex(gis.LayerGetIndex(QStringLiteral("[data]"))));
    EXPECT_EQ(map->layerCount(), 2);

    // A name added twice stays protected after one removal.
    gis.LayerAddProtected(QStringLiteral("[DATA]"));
    // [Data] matches case-blind and drops one of the two [DATA] entries, leaving the other, as the
    // next line shows.
    gis.LayerRemoveProtected(QStringLiteral("[Data]"));
    EXPECT_EQ(gis.LayerGetProtected(), QStringList{QStringLiteral("[DATA]")});
    // Index 0 is [DATA], still covered by the remaining entry.
    EXPECT_FALSE(gis.LayerRemoveByIndex(0));
    gis.LayerRemoveProtected(QStringLiteral("[DATA]"));
    // With both entries gone, [data] at index 1 can be removed.
    EXPECT_TRUE(gis.LayerRemoveByIndex(1));
    EXPECT_EQ(map->layerCount(), 1);
}

TEST_F(MapFixture, ClearAllKeepsTheProtectedLayersInOrder)
{
    for (const char* name : {"[QUAT]", "a", "b", "[DATA]", "c"})
        NewLayer(QString::fromLatin1(name));
    gis.LayerAddProtected(QStringLiteral("[QUAT]"));
    gis.LayerAddProtected(QStringLiteral("[DATA]"));
    // The clear command asks for confirmation first, and the scripted yes lets it run.
    dialogs.expectYesNo(QStringLiteral("Are you sure you want to remove all the layers?"), true);
    gis.btnLayerClear->trigger();
    ASSERT_EQ(map->layerCount(), 2);
    EXPECT_EQ(gis.LayerGetName(0), QStringLiteral("[QUAT]"));
    EXPECT_EQ(gis.LayerGetName(1), QStringLiteral("[DATA]"));
    // The legend lists the layers in the reverse of the map's index order.
    EXPECT_EQ(legend->layerNames(), (QStringList{QStringLiteral("[DATA]"), QStringLiteral("[QUAT]")}));
    // No override cursor is left behind once the clear has finished.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // "Remove layer" takes the legend's current layer, and never a protected one.
    gis.LayerSetCurrent(0);
    dialogs.expectYesNo(QStringLiteral("Are you sure you want to remove the selected layer?"), true);
    gis.btnLayerRemove->trigger();
    // Layer 0 is the protected [QUAT], so even a confirmed removal leaves both layers.
    EXPECT_EQ(map->layerCount(), 2);
    gis.LayerClearProtected();
    // With protection cleared, a No answer still keeps the layer.
    dialogs.expectYesNo(QStringLiteral("Are you sure you want to remove the selected layer?"), false);
    gis.btnLayerRemove->trigger();
    EXPECT_EQ(map->layerCount(), 2);
    dialogs.expectYesNo(QStringLiteral("Are you sure you want to remove the selected layer?"), true);
    gis.btnLayerRemove->trigger();
    EXPECT_EQ(map->layerCount(), 1);
    EXPECT_EQ(gis.LayerGetName(0), QStringLiteral("[DATA]"));
    // After the current layer is removed, no layer is current and the index is -1.
    EXPECT_EQ(gis.LayerGetCurrent(), -1);
}

// Only the first layer added through LayerAdd fits the view to its extent; later adds keep the
// view but become current, while LayerOpen zooms whenever its flag asks.
TEST_F(MapFixture, OpeningZoomsToFullExtentOnlyForTheFirstAddedLayer)
{
    QTemporaryDir dir;
    // The file name becomes the layer name, so this layer is called [QUAT].
    const QString small = WriteSquare(dir, QStringLiteral("[QUAT]"), 1);
    const QString large = WriteSquare(dir, QStringLiteral("large"), 10);

    gis.LayerAdd(small);
    ASSERT_EQ(map->layerCount(), 1);
    EXPECT_EQ(gis.LayerGetName(0), QStringLiteral("[QUAT]"));
    EXPECT_EQ(gis.LayerGetCurrent(), 0);
    const gis::Extent first = map->visibleExtent();
    EXPECT_TRUE(first.contains(gis::Extent(0, 0, 1, 1)));
    // A width under 5 shows the view was fitted to the unit square rather than left at a wider
    // default.
    EXPECT_LT(first.width(), 5);

    gis.LayerAdd(large);
    // The larger square leaves the view unchanged but becomes the current layer.
    EXPECT_EQ(map->visibleExtent(), first);
    EXPECT_EQ(gis.LayerGetCurrent(), 1);

    // The shell's open zooms whenever it is asked to.
    gis.LayerOpen(large, false, true);
    EXPECT_TRUE(map->visibleExtent().contains(gis::Extent(0, 0, 10, 10)));
    // Opening the same file again adds a third layer rather than reusing the loaded one.
    EXPECT_EQ(map->layerCount(), 3);
}

// The expected message is built from the reason gis::OpenLayer itself throws for the file, so the
// check follows the driver's wording instead of fixing it in the test.
TEST_F(MapFixture, AFileNoDriverReadsIsReportedWithTheReason)
{
    QTemporaryDir dir;
    // The unknown extension and plain-text content leave no driver able to read a layer.
    const QString path = dir.filePath(QStringLiteral("notes.xyz1"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a layer\n");
    file.close();
    std::string reason;
    try {
        gis::OpenLayer(path.toStdString());
    } catch (const gis::GisError& e) {
        reason = e.what();
    }
    // Stops the test if OpenLayer did not throw, since the expected message would then be
    // meaningless.
    ASSERT_FALSE(reason.empty());
    // The caption and the reason are joined by a carriage return.
    dialogs.expectMessage(MessageIcon::Error, QStringLiteral("File can't be open\r") + QString::fromStdString(reason));
    gis.LayerAdd(path);
    EXPECT_EQ(map->layerCount(), 0);
}

TEST_F(MapFixture, AShapefileWithoutItsAttributeFileOpensAndSaysSo)
{
    QTemporaryDir dir;
    gis::LayerVector wells("wells");
    wells.addField("Name", gis::FieldType::String, 20);
    wells.createShape(gis::ShapeType::Point).addPoint({1, 1});
    const QString path = dir.filePath(QStringLiteral("wells.shp"));
    // The shapefile is written together with its .dbf, which is then deleted so that only the
    // geometry files remain.
    ASSERT_EQ(gis::SaveLayer(wells, path.toStdString()), 1);
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("wells.dbf"))));

    dialogs.expectMessage(MessageIcon::Warning, QStringLiteral("The file wells.dbf, which holds the attributes of "
                                                               "wells, is missing beside it: the layer is shown "
                                                               "without them."));
    gis.LayerAdd(path);
    ASSERT_EQ(map->layerCount(), 1);
    // The point is still read although its attributes are gone.
    EXPECT_EQ(map->layerAt(0)->asVector()->shapeCount(), 1);
    EXPECT_TRUE(dialogs.allAnswered());
}

TEST_F(MapFixture, AddLayerCommandUsesTheSharedDialogAndTheCoverageEntries)
{
    QTemporaryDir dir;
    const QString path = WriteSquare(dir, QStringLiteral("zones"), 2);
    // The shared filter string splits on ;; into its entries, and the first one covers GeoJSON
    // among others.
    const QStringList entries = gismap::LayerFileFilter().split(QStringLiteral(";;"));
    ASSERT_GE(entries.size(), 10);
    EXPECT_TRUE(entries.first().contains(QStringLiteral("*.geojson")));

    // The scripted answer picks entry index 3, the fourth entry, which the dialog records as
    // FilterIndex 4, counted from one.
    dialogs.expectOpenFiles(QStringLiteral("Open GIS layer..."), {path}, entries.at(3));
    gis.btnLayerAdd->trigger();
    EXPECT_EQ(gis.LayerGetIndex(QStringLiteral("zones")), 0);
    EXPECT_EQ(openDialog.Title, QStringLiteral("Open GIS layer..."));
    EXPECT_EQ(openDialog.FilterIndex, 4);
    // The shared dialog is set up to accept several files in one pick.
    EXPECT_TRUE(openDialog.Options & gismap::OpenDialog::AllowMultiSelect);

    // Entry 8 asks for the arcs of a coverage: a GeoJSON file has no such class.
    dialogs.expectOpenFiles(QStringLiteral("Open GIS layer..."), {path}, entries.at(7));
    // The expected reason comes from opening the path with ?ARC appended, the same request that
    // entry 8 leads to.
    std::string reason;
    try {
        gis::OpenLayer((path + QStringLiteral("?ARC")).toStdString());
    } catch (const gis::GisError& e) {
        reason = e.what();
    }
    dialogs.expectMessage(MessageIcon::Error, QStringLiteral("File can't be open\r") + QString::fromStdString(reason));
    gis.btnLayerAdd->trigger();
    // The failed open adds nothing, leaving only the zones layer.
    EXPECT_EQ(map->layerCount(), 1);
}

TEST_F(MapFixture, NewLayerRefusesADuplicateName)
{
    // With no layers there is no extent for a new layer, so the command stops with a notice.
    dialogs.expectMessage(MessageIcon::Information, QStringLiteral("A layer must first exist to define an extent."));
    gis.btnEditNew->trigger();
    EXPECT_EQ(map->layerCount(), 0);

    NewLayer(QStringLiteral("sites"));
    dialogs.expectText(QStringLiteral("Please enter new layer name..."), QStringLiteral("wells"));
    gis.btnEditNew->trigger();
    // The new layer is appended after sites and becomes current.
    EXPECT_EQ(gis.LayerGetIndex(QStringLiteral("wells")), 1);
    EXPECT_EQ(gis.LayerGetCurrent(), 1);

    dialogs.expectText(QStringLiteral("Please enter new layer name..."), QStringLiteral("sites"));
    dialogs.expectMessage(MessageIcon::Warning,
                          QStringLiteral("A layer called: sites already exists. Layer creation cancelled!"));
    gis.btnEditNew->trigger();
    // A prompt answered with no value creates nothing.
    dialogs.expectText(QStringLiteral("Please enter new layer name..."), std::nullopt);
    gis.btnEditNew->trigger();
    // An empty name passed directly is refused as well, so the count stays at sites and wells.
    gis.LayerNewVector(QString(), false);
    EXPECT_EQ(map->layerCount(), 2);

    // A hidden layer is current but not listed, and takes the map's system.
    map->setCs(gis::CoordinateSystem::FromEpsg(4326));
    gis.LayerNewVector(QStringLiteral("TEMP"), true);
    // Index 2, appended after sites and wells, is current even though the legend leaves it out.
    EXPECT_EQ(gis.LayerGetCurrent(), 2);
    EXPECT_FALSE(legend->layerNames().contains(QStringLiteral("TEMP")));
    EXPECT_EQ(map->layerAt(2)->cs().name(), "WGS_84");
}

// Runs every layer and feature operation with index -1 against one layer holding one site, then
// checks that the layer, its shape, its fields, the out-parameters, the query results and the
// export directory are all unchanged.
TEST_F(MapFixture, IndexMinusOneChangesNothingAndAnswersEmpty)
{
    auto& layer = NewLayer(QStringLiteral("[DATA]"));
    AddSite(QStringLiteral("[DATA]"), QStringLiteral("BH1"), 28, -25);
    const QString key = QStringLiteral("SiteName"), site = QStringLiteral("BH1");
    QTemporaryDir dir;
    // x and y start at 7 and 8, so the position lookup can be seen to leave them unwritten.
    double x = 7, y = 8;
    const std::function<void()> operations[] = {
        [&] { EXPECT_EQ(gis.LayerGetName(-1), QString()); },
        [&] { gis.LayerSetCurrent(-1); },
        [&] { EXPECT_FALSE(gis.LayerRemoveByIndex(-1)); },
        [&] { gis.LayerAddField(-1, QStringLiteral("X"), 2, 0, 8); },
        [&] { gis.LayerSetVisibleInMap(-1, false); },
        [&] { gis.LayerSetTransparency(-1, 50); },
        [&] { EXPECT_FALSE(gis.LayerExportSHP(-1, dir.path() + QLatin1Char('/'), QString(), QString(), 0, false)); },
        [&] { gis.FeatureAddMarkerSymbol(-1, 0, {QStringLiteral("SiteName,BH2")}, 1, 1); },
        [&] { gis.FeatureAddLine(-1, {QStringLiteral("SiteName,L")}, 0, 0, 1, 1); },
        [&] { EXPECT_EQ(gis.FeatureGetColor(-1, key, site, Qt::red), QColor(Qt::red)); },
        [&] { gis.FeatureSetColor(-1, key, site, Qt::blue); },
        [&] { gis.FeatureSetSizeWidth(-1, key, site, 20); },
        [&] { gis.FeatureSetOutlineWidth(-1, key, site, 5); },
        [&] { gis.FeatureSetOutlineColor(-1, key, site, Qt::green); },
        [&] { gis.FeatureSetVisible(-1, key, site, false); },
        [&] { gis.FeatureSetChart(-1, key, site, QStringLiteral("0:0:1:2"), 0, 20); },
        [&] { gis.FeatureSetLabel(-1, key, site, QStringLiteral("label"), Qt::black); },
        [&] { gis.FeatureRemove(-1, key, site); },
        [&] { gis.FeatureMove(-1, key, site, 5, 5); },
        [&] { gis.FeatureGetPosition(-1, key, site, x, y); },
        [&] { EXPECT_FALSE(gis.FeatureOrientation(0, &layer.shapeAt(0), -1, key, site)); },
        [&] { EXPECT_EQ(gis.QueryGetFieldValue(-1, key, site, key), QString()); },
        [&] { gis.QueryUpdateFieldValue(-1, key, site, key, QStringLiteral("BH9")); },
        [&] { gis.QueryExecute(-1, key, QString(), true); },
        [&] { gis.QueryClearAll(-1); },
    };
    // The shape is selected and a query result is stored beforehand, so a -1 query clear or
    // execute must leave both in place.
    layer.shapeAt(0).setSelected(true);
    gis.QueryGetResults() << QStringLiteral("kept");
    // A copy of the drawing parameters, compared after every setter has been tried.
    const gis::DrawParams before = layer.shapeAt(0).params();
    for (const auto& operation : operations)
        operation();
    EXPECT_EQ(map->layerCount(), 1);
    // The layer still has only its single existing field, so the -1 field add added none.
    EXPECT_EQ(layer.fields().size(), 1u);
    ASSERT_EQ(layer.shapeCount(), 1);
    const gis::Shape& shape = layer.shapeAt(0);
    EXPECT_EQ(shape.params(), before);
    EXPECT_FALSE(shape.isHidden());
    EXPECT_TRUE(shape.isSelected());
    EXPECT_EQ(shape.fieldText("SiteName"), "BH1");
    EXPECT_EQ(shape.centroid(), (gis::Point{28, -25}));
    EXPECT_TRUE(layer.isActive());
    EXPECT_EQ(layer.transparency(), 0);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    EXPECT_EQ(gis.QueryGetResults(), QStringList{QStringLiteral("kept")});
    // The -1 export wrote no file into the empty temporary directory.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(MapFixture, TransparencyIsLimitedToZeroToHundred)
{
    NewLayer(QStringLiteral("zones"));
    // 150 is cut to 100 and -5 is raised to 0, while 0, 40 and 100 are kept as given.
    const struct {
        int value, stored;
    } cases[] = {{150, 100}, {-5, 0}, {40, 40}, {100, 100}, {0, 0}};
    for (const auto& c : cases) {
        gis.LayerSetTransparency(0, c.value);
        EXPECT_EQ(map->layerAt(0)->transparency(), c.stored) << c.value;
    }
    gis.LayerSetVisibleInMap(0, false);
    // Hiding a layer from the map makes it inactive.
    EXPECT_FALSE(map->layerAt(0)->isActive());
}

TEST_F(MapFixture, ExportWritesOnlyToAShapefileTarget)
{
    auto& layer = NewLayer(QStringLiteral("sites"));
    AddSite(QStringLiteral("sites"), QStringLiteral("BH1"), 28, -25);
    QTemporaryDir dir;
    // A target without a .shp extension is refused, and nothing is written.
    EXPECT_FALSE(gis.LayerExportSHP(0, QString(), dir.filePath(QStringLiteral("out.txt")), QString(), 0, false));
    // A .shp path in a folder that does not exist is refused as well.
    EXPECT_FALSE(gis.LayerExportSHP(0, QString(), dir.filePath(QStringLiteral("missing/out.shp")), QString(), 0, false));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    // A folder ending in a slash with no file name exports under the layer's own name, sites.shp.
    EXPECT_TRUE(gis.LayerExportSHP(0, dir.path() + QLatin1Char('/'), QString(), QString(), 0, false));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("sites.shp"))));
    // Reading the written file back gives as many shapes as the layer holds.
    EXPECT_EQ(gis::OpenVectorLayer(dir.filePath(QStringLiteral("sites.shp")).toStdString())->shapeCount(),
              layer.shapeCount());
    // The extension is taken in any letter case.
    EXPECT_TRUE(gis.LayerExportSHP(0, QString(), dir.filePath(QStringLiteral("Copy.SHP")), QString(), 0, false));
    // Names are compared in lower case, since only the acceptance of .SHP is checked here, not the
    // case of the stored file name.
    EXPECT_TRUE(QDir(dir.path()).entryList().join(QLatin1Char(' ')).toLower().contains(QStringLiteral("copy.shp")));
}

TEST(MapComponent, ObjectLayersAndSitesAreNeverOfferedToEditing)
{
    // Bracketed object layers are locked, yet [QUAT] is not, and plain river without brackets is
    // not either, so the brackets alone do not decide.
    for (const char* name : {"[DATA]", "[UNIT]", "[BOREHOLE]", "[NOFLOW]", "[RIVER]", "[WETLAND]"})
        EXPECT_TRUE(TpelTatukGISPlugin::IsEditLocked(QString::fromLatin1(name))) << name;
    for (const char* name : {"[QUAT]", "TEMP", "sites", "river"})
        EXPECT_FALSE(TpelTatukGISPlugin::IsEditLocked(QString::fromLatin1(name))) << name;
}

}  // namespace

namespace {

TEST(MapControls, ScaleBarTakesTheLongestRoundLengthThatFits)
{
    // With 3 metres per pixel and 150 pixels, 450 m fit, so the longest round length within that
    // is 200 m, drawn over 200/3, about 66.7 pixels.
    const struct {
        double metresPerPixel, maxPixels, metres, pixels;
    } cases[] = {
        {10, 150, 1000, 100},   // 1500 m fit: 1000
        {3, 150, 200, 200.0 / 3},  // 450 m fit: 200
        {0.01, 150, 1, 100},    // 1.5 m fit: 1
        {0, 150, 0, 0},
        {10, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // pixels is metres divided by metresPerPixel, so 1000 m at 10 m per pixel gives 100.
        const gismap::ScaleBarLength bar = gismap::ChooseScaleBar(c.metresPerPixel, c.maxPixels);
        EXPECT_DOUBLE_EQ(bar.metres, c.metres) << c.metresPerPixel;
        // Zero metres per pixel or zero room gives an empty bar of 0 m over 0 pixels.
        EXPECT_DOUBLE_EQ(bar.pixels, c.pixels) << c.metresPerPixel;
    }
}

// Checks that legend ticks switch a layer on and off, and that the scale bar picks a shorter round
// length as the view zooms in.
TEST_F(MapFixture, LegendTicksSwitchLayersAndTheScaleBarFollowsTheZoom)
{
    map->setCs(gis::CoordinateSystem::FromEpsg(4326));
    auto& layer = NewLayer(QStringLiteral("sites"));
    AddSite(QStringLiteral("sites"), QStringLiteral("BH1"), 28, -25);
    AddSite(QStringLiteral("sites"), QStringLiteral("BH2"), 29, -26);
    gis.ControlRefresh();
    ASSERT_EQ(legend->topLevelItemCount(), 1);
    // Unticking a layer's legend entry deactivates the layer, and ticking it again reactivates it.
    legend->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(layer.isActive());
    legend->topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(layer.isActive());

    // The scale widget gets a fixed size, so the bar's length depends only on the zoom.
    scale->resize(160, 36);
    map->setVisibleExtent(gis::Extent(28, -26, 29, -25));
    const gismap::ScaleBarLength wide = scale->current();
    // A tenth of a degree instead of a whole one means fewer metres per pixel, so a shorter round
    // length is chosen.
    map->setVisibleExtent(gis::Extent(28.4, -25.6, 28.5, -25.5));
    const gismap::ScaleBarLength close = scale->current();
    EXPECT_GT(wide.metres, close.metres);
    EXPECT_GT(close.pixels, 0);
    // The chosen bar is drawn and stays within 150 pixels.
    EXPECT_LE(close.pixels, 150);
}

}  // namespace
