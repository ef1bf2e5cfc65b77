// The map toolbar as the user reaches it at the window's sizes (every command
// one click away from 1280 px on, the drawing and editing tools at the least
// size, the map below its rows), and what a held Ctrl does with the mode
// buttons down.
#include "app/shell/frm_main.h"
#include "map/map_component.h"
#include "platform/gis/layer.h"
#include "platform/gis/shape.h"
#include "platform/gis/viewer.h"
#include "platform/widgets/flow_toolbar.h"
#include "app/map_window.h"

#include <QAction>
#include <QFont>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QSize kLeast(1024, 720);

// A button the user sees and reaches with one click: shown, within the window,
// nothing over it and not over the map.
::testing::AssertionResult OneClickAway(TfrmMain& window, QAction* action)
{
    const std::string name = action->text().toStdString();
    QToolButton* button = window.dx_barSpatialToolbar->widgetForAction(action);
    if (!button)
        return ::testing::AssertionFailure() << name << " has no button";
    if (!button->isVisible())
        return ::testing::AssertionFailure() << name << " is behind the overflow arrow";
    const QRect place(button->mapTo(&window, QPoint()), button->size());
    if (!window.rect().contains(place))
        return ::testing::AssertionFailure() << name << " runs off the window";
    if (window.childAt(place.center()) != button)
        return ::testing::AssertionFailure() << name << " is covered";
    const QRect map(window.gisMap->mapTo(&window, QPoint()), window.gisMap->size());
    if (place.bottom() >= map.top())
        return ::testing::AssertionFailure() << name << " lies over the map";
    return ::testing::AssertionSuccess();
}

// The window's map toolbar commands (the part buttons it hides aside).
std::vector<QAction*> Commands(TfrmMain& window)
{
    std::vector<QAction*> result;
    for (QAction* action : window.dx_barSpatialToolbar->actions())
        if (!action->isSeparator() && action->isVisible())
            result.push_back(action);
    return result;
}

// The commands a user draws and edits with, and the modes: never behind the arrow.
std::vector<QAction*> WorkingTools(TfrmMain& window)
{
    const TpelTatukGISPlugin& gis = *window.pelGIS;
    return {gis.btnModeZoom,   gis.btnModePan,    gis.btnModeDist,  gis.btnModeArea,   gis.btnModeInfo,
            gis.btnModeSelect, gis.btnLayerAdd,   gis.btnZoomExtent, gis.btnZoomLayer, gis.btnEditNew,
            gis.btnEditSelect, gis.btnEditEdit,   gis.btnEditDelete, gis.btnEditPoly,  gis.btnEditLine,
            gis.btnEditPoint,  gis.btnEditUndo,   gis.btnEditRedo};
}

class MapToolbar : public ::testing::Test, protected MapWindow {
protected:
    void resize(QSize size)
    {
        window.resize(size);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // The toolbar's text larger, as a user's desktop may set it: the least
    // window then holds fewer of its buttons.
    void enlargeToolbarText(double factor)
    {
        QFont font = window.dx_barSpatialToolbar->font();
        font.setPointSizeF(font.pointSizeF() * factor);
        window.dx_barSpatialToolbar->setFont(font);
        QCoreApplication::processEvents();
    }
};

TEST_F(MapToolbar, EveryCommandIsOneClickAwayFrom1280PxOn)
{
    showWindow();
    for (const QSize size : {QSize(1280, 800), QSize(1600, 1000), QSize(1920, 1080)}) {
        resize(size);
        ASSERT_EQ(window.size(), size);
        const std::vector<QAction*> commands = Commands(window);
        ASSERT_EQ(commands.size(), 30u);
        for (QAction* command : commands)
            EXPECT_TRUE(OneClickAway(window, command)) << "at " << size.width() << " px";
        EXPECT_FALSE(window.dx_barSpatialToolbar->overflowButton()->isVisible()) << size.width();
    }
}

TEST_F(MapToolbar, AtTheLeastSizeTheToolsStayOnTheBarAndGrowingShowsEverythingAtOnce)
{
    window.resize(kLeast);
    showWindow();
    for (QAction* tool : WorkingTools(window))
        EXPECT_TRUE(OneClickAway(window, tool)) << "at the least size";

    // With larger text the toolbar has less room than it needs: only the
    // seldom-used commands go behind the arrow.
    enlargeToolbarText(1.2);
    platform::FlowToolBar& bar = *window.dx_barSpatialToolbar;
    QToolButton& more = *bar.overflowButton();
    ASSERT_TRUE(more.isVisible());
    std::vector<QAction*> behind;
    for (QAction* command : Commands(window))
        if (!bar.widgetForAction(command)->isVisible())
            behind.push_back(command);
    ASSERT_FALSE(behind.empty());
    for (QAction* tool : WorkingTools(window))
        EXPECT_TRUE(OneClickAway(window, tool)) << "with larger text";

    // The arrow opens them as rows of the bar: the map moves down, nothing
    // covers it; a command taken from there closes them again.
    const int mapTop = window.gisMap->mapTo(&window, QPoint()).y();
    QTest::mouseClick(&more, Qt::LeftButton, {}, more.rect().center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(bar.isPanelOpen());
    for (QAction* command : behind)
        EXPECT_TRUE(OneClickAway(window, command)) << "with the panel open";
    EXPECT_GT(window.gisMap->mapTo(&window, QPoint()).y(), mapTop);
    QToolButton* taken = bar.widgetForAction(behind.front());
    QTest::mouseClick(taken, Qt::LeftButton, {}, taken->rect().center());
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar.isPanelOpen());
    EXPECT_FALSE(taken->isVisible());
    EXPECT_EQ(window.gisMap->mapTo(&window, QPoint()).y(), mapTop);

    // Growing the window brings every command back at once, without the arrow.
    resize(QSize(1600, 1000));
    for (QAction* command : Commands(window))
        EXPECT_TRUE(OneClickAway(window, command)) << "after growing";
    EXPECT_FALSE(more.isVisible());
}

TEST_F(MapToolbar, CtrlDragSelectsOnlyInSelectMode)
{
    window.resize(1400, 900);
    showWindow();
    // Three unit squares at x = 0, 10 and 20, chosen in the legend and shown whole.
    auto owned = std::make_unique<gis::LayerVector>("squares");
    for (int i = 0; i < 3; ++i) {
        gis::Shape& square = owned->createShape(gis::ShapeType::Polygon);
        const double x = 10.0 * i;
        for (gis::Point p : {gis::Point{x, 0}, gis::Point{x + 1, 0}, gis::Point{x + 1, 1}, gis::Point{x, 1}})
            square.addPoint(p);
    }
    auto& squares = static_cast<gis::LayerVector&>(window.gisMap->addLayer(std::move(owned)));
    window.gisLegend->refresh();
    clickLegend("squares");
    clickToolbar(window.pelGIS->btnZoomLayer);

    // Ctrl held on the map over a drag from the first square to the last.
    const struct {
        QAction* mode;
        std::size_t selected;
    } cases[] = {
        {window.pelGIS->btnModePan, 0},
        {window.pelGIS->btnModeZoom, 0},
        {window.pelGIS->btnModeSelect, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode->text().toStdString());
        clickToolbar(window.pelGIS->btnToolDeselect);
        clickToolbar(c.mode);
        const gis::Extent view = window.gisMap->visibleExtent();
        dragMap({0.5, 0.5}, {20.5, 0.7}, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(squares.selectedIds().size(), c.selected);
        EXPECT_EQ(window.gisMap->visibleExtent(), view) << "the map moved";
        EXPECT_TRUE(c.mode->isChecked());
    }
    // The mode of the button down comes back with the release of Ctrl.
    EXPECT_EQ(window.gisMap->mode(), gis::Viewer::Mode::Select);
    clickToolbar(window.pelGIS->btnModePan);
    dragMap({0.5, 0.5}, {20.5, 0.7}, Qt::ControlModifier);
    EXPECT_EQ(window.gisMap->mode(), gis::Viewer::Mode::Drag);
}

} // namespace
