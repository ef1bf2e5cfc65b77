#pragma once
// The main window shown on a temporary program folder, with helpers to put
// objects into its tree and small polygons into its layers.

#include "app/shell/frm_main.h"
#include "map/map_controls.h"
#include "map/map_component.h"
#include "model/kinds.h"
#include "model/object_kinds.h"
#include "platform/gis/geometry_util.h"
#include "platform/gis/layer.h"
#include "platform/gis/viewer.h"
#include "platform/tree/object_tree.h"
#include "platform/widgets/flow_toolbar.h"
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <string_view>

#include <ogr_api.h>
#include <ogr_geometry.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

// The map's own widgets pressed as the user does.
namespace clicks {

// A click on a layer's row in the legend: that layer becomes the current one.
inline void ClickLegend(TfrmMain& window, const char* layer)
{
    gismap::Legend& legend = *window.gisLegend;
    for (int row = 0; row < legend.topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = legend.topLevelItem(row);
        if (item->text(0) != QLatin1String(layer))
            continue;
        const QRect place = legend.visualItemRect(item);
        QTest::mouseClick(legend.viewport(), Qt::LeftButton, {}, QPoint(place.right() - 10, place.center().y()));
        ASSERT_TRUE(legend.currentLayer() && legend.currentLayer()->name() == layer) << layer;
        return;
    }
    FAIL() << "no legend row " << layer;
}

// A click on a button of the map's toolbar (a mode, a layer command); one
// the toolbar has no room for is reached through its overflow arrow.
inline void ClickMapToolbar(TfrmMain& window, QAction* action)
{
    ASSERT_NE(action, nullptr);
    platform::FlowToolBar& bar = *window.dx_barSpatialToolbar;
    ASSERT_EQ(window.pelGIS->tlbMap, &bar);
    QWidget* button = bar.widgetForAction(action);
    ASSERT_NE(button, nullptr) << action->text().toStdString();
    if (!button->isVisible()) {
        QToolButton* more = bar.overflowButton();
        ASSERT_TRUE(more->isVisible()) << action->text().toStdString() << " is out of reach";
        QTest::mouseClick(more, Qt::LeftButton, {}, more->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([button] { return button->isVisible(); })) << action->text().toStdString();
    }
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << action->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// A click on a map viewer at a point in the map's coordinates, which must be
// on the map (Ctrl held: the feature there is added to the selection).
inline void ClickMap(gis::Viewer& map, gis::Point at, Qt::KeyboardModifiers keys = {})
{
    const QPoint screen = map.mapToScreen(at).toPoint();
    ASSERT_TRUE(map.rect().contains(screen)) << at.x << ", " << at.y << " is off the map";
    QTest::mouseClick(&map, Qt::LeftButton, keys, screen);
}

// The same on the window's map.
inline void ClickMap(TfrmMain& window, gis::Point at, Qt::KeyboardModifiers modifiers = {})
{
    ClickMap(*window.gisMap, at, modifiers);
}

}  // namespace clicks

struct MapWindow {
    ProgramFolder folder;
    TfrmMain window{folder.context()};

    MapWindow() { window.FormShow(); }

    tree::Node* root() const { return window.FTree->topLevel().front().get(); }

    // A node as the creators make it: ticked, kind, picture, name and well-known text.
    template <class T = TObjectBase>
    T& add(tree::Node* parent, std::int32_t kind, const char* name, const char* wkt = nullptr,
           tree::Node** node = nullptr, std::int32_t image = -1)
    {
        std::unique_ptr<TObjectBase> object = CreateObject(kind);
        object->ObjType = kind;
        object->ObjImage = image >= 0 ? image : kind;
        object->ObjName.assign(std::string_view(name));
        if (wkt)
            SetProperty(*object, "WKT", std::string(wkt));
        T& result = static_cast<T&>(*object);
        tree::Node* n =
            window.FTree->addChild(parent, std::move(object), tree::CheckType::CheckBox, tree::CheckState::Ticked);
        if (node)
            *node = n;
        return result;
    }

    gis::LayerVector* layer(const char* name) const
    {
        gis::Layer* l = window.gisMap->layerAt(window.pelGIS->LayerGetIndex(QString::fromLatin1(name)));
        return l ? l->asVector() : nullptr;
    }

    // A polygon from well-known text added to the layer.
    static gis::Shape& addPolygon(gis::LayerVector& layer, const char* wkt)
    {
        return layer.addGeometry(*gis::GeometryFromWkt(wkt));
    }

    static ShapeRef shapeOf(const TObjectBase& object) { return std::get<ShapeRef>(*GetProperty(object, "Shape")); }

    platform::ScriptedDialogs& dialogs() { return *folder.dialogs; }

    // The user's way to a tree command: a click on the node, a right click
    // that opens the tree's menu, a click on the menu's entry.
    void treeMenu(tree::Node* node, const char* key)
    {
        clicks::TreeMenuCommand(window, node, key);
    }

    // --- the map as the user works it: the window shown, the map toolbar's
    // buttons, the legend's rows and menu, presses on the map viewer ---

    // Shows the window as the program does (the map loaded on first showing).
    void showWindow()
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // A click on a map toolbar button.
    void clickToolbar(QAction* button) { clicks::ClickMapToolbar(window, button); }

    // The viewer's pixel of a map point.
    QPoint screenOf(gis::Point at) const { return window.gisMap->mapToScreen(at).toPoint(); }

    // A press and release without moving, at a map point.
    void clickMap(gis::Point at, Qt::KeyboardModifiers keys = {}) { clicks::ClickMap(window, at, keys); }

    // A double click at a map point.
    void doubleClickMap(gis::Point at)
    {
        const QPoint pixel = screenOf(at);
        ASSERT_TRUE(window.gisMap->rect().contains(pixel)) << at.x << ", " << at.y << " is off the map";
        QTest::mouseDClick(window.gisMap, Qt::LeftButton, {}, pixel);
    }

    // A press at one map point, the mouse moved with the button held, and the
    // release at the other (with Ctrl: held as a key on the map throughout).
    void dragMap(gis::Point from, gis::Point to, Qt::KeyboardModifiers keys = {})
    {
        const QPoint start = screenOf(from);
        const QPoint end = screenOf(to);
        if (keys.testFlag(Qt::ControlModifier))
            QTest::keyPress(window.gisMap, Qt::Key_Control);
        QTest::mousePress(window.gisMap, Qt::LeftButton, keys, start);
        QTest::mouseMove(window.gisMap, (start + end) / 2);
        QTest::mouseMove(window.gisMap, end);
        QTest::mouseRelease(window.gisMap, Qt::LeftButton, keys, end);
        if (keys.testFlag(Qt::ControlModifier))
            QTest::keyRelease(window.gisMap, Qt::Key_Control, keys);
    }

    // The legend row of a layer (fails the test when there is none).
    QPoint legendRow(const char* name)
    {
        gismap::Legend& legend = *window.gisLegend;
        for (int row = 0; row < legend.topLevelItemCount(); ++row)
            if (legend.topLevelItem(row)->text(0) == QLatin1String(name)) {
                legend.scrollToItem(legend.topLevelItem(row));
                const QRect place = legend.visualItemRect(legend.topLevelItem(row));
                // Beside the tick box, on the name.
                return QPoint(place.right() - 10, place.center().y());
            }
        ADD_FAILURE() << "no legend row " << name;
        return {};
    }

    // A click on the layer's legend row: the layer becomes current.
    void clickLegend(const char* name) { clicks::ClickLegend(window, name); }

    // A double click on the layer's legend row: a press and release, then
    // the second press that makes it a double click.
    void doubleClickLegend(const char* name)
    {
        const QPoint at = legendRow(name);
        QTest::mouseClick(window.gisLegend->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(window.gisLegend->viewport(), Qt::LeftButton, {}, at);
    }

    // A right click on the layer's legend row opens the legend's menu; a click
    // on the command's entry (which must be enabled).
    void legendMenu(const char* name, QAction* command)
    {
        ASSERT_NE(command, nullptr);
        QWidget* viewport = window.gisLegend->viewport();
        const QPoint at = legendRow(name);
        QTest::mouseClick(viewport, Qt::RightButton, {}, at);
        QMenu* menu = window.Ribbon()->popup(QStringLiteral("dx_popLegend"));
        ASSERT_TRUE(menu && menu->isVisible()) << "the right click opened no menu";
        ASSERT_TRUE(command->isEnabled()) << command->text().toStdString();
        clicks::ClickMenuEntry(*menu, *command);
    }
    void legendMenu(const char* name, const char* key)
    {
        legendMenu(name, window.Ribbon()->action(QString::fromLatin1(key)));
    }

    // A click on the tick box of the layer's legend row: drawn or not.
    void tickLegend(const char* name)
    {
        const QPoint row = legendRow(name);
        const QRect place = window.gisLegend->visualRect(window.gisLegend->indexAt(row));
        QStyleOptionViewItem option;
        option.initFrom(window.gisLegend);
        option.rect = place;
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = window.gisLegend->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option,
                                                                    window.gisLegend);
        QTest::mouseClick(window.gisLegend->viewport(), Qt::LeftButton, {}, box.center());
    }

    // A click on the tick box of a node in the object tree.
    void tickTree(tree::Node* node)
    {
        QTreeView& tree = *window.vstTree;
        tree.expandAll();
        const QModelIndex index = window.FTree->indexFromNode(node);
        tree.scrollTo(index);
        QStyleOptionViewItem option;
        option.initFrom(&tree);
        option.rect = tree.visualRect(index);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        if (!index.data(Qt::DecorationRole).isNull())
            option.features |= QStyleOptionViewItem::HasDecoration;
        const QRect box = tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
    }

    // A left click on a node of the object tree.
    void clickTree(tree::Node* node)
    {
        window.vstTree->expandAll();
        const QModelIndex index = window.FTree->indexFromNode(node);
        window.vstTree->scrollTo(index);
        QTest::mouseClick(window.vstTree->viewport(), Qt::LeftButton, {}, window.vstTree->visualRect(index).center());
    }

    // A map point inside the shape (for a click that selects it).
    static gis::Point inside(const gis::Shape& shape)
    {
        const std::unique_ptr<OGRGeometry> geometry = gis::GeometryFromWkt(shape.exportWkt());
        const std::unique_ptr<OGRGeometry> point(
            geometry ? OGRGeometry::FromHandle(OGR_G_PointOnSurface(OGRGeometry::ToHandle(geometry.get())))
                     : nullptr);
        const auto* p = point ? point->toPoint() : nullptr;
        EXPECT_NE(p, nullptr) << "no point inside " << shape.exportWkt();
        return p ? gis::Point{p->getX(), p->getY()} : gis::Point{};
    }
};
