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
#include "app/program_folder.h"
#include "app/ribbon_clicks.h"

#include <string_view>

#include <ogr_geometry.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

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
};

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
// the toolbar has no room for is reached through its extension arrow.
inline void ClickMapToolbar(TfrmMain& window, QAction* action)
{
    ASSERT_NE(action, nullptr);
    QToolBar& bar = *window.pelGIS->tlbMap;
    QWidget* button = bar.widgetForAction(action);
    ASSERT_NE(button, nullptr) << action->text().toStdString();
    if (!button->isVisible()) {
        auto* more = bar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        ASSERT_TRUE(more && more->isVisible()) << action->text().toStdString() << " is out of reach";
        QTest::mouseClick(more, Qt::LeftButton, {}, more->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([button] { return button->isVisible(); })) << action->text().toStdString();
    }
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << action->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// A click on the map at a point in the map's coordinates.
inline void ClickMap(TfrmMain& window, gis::Point at)
{
    QTest::mouseClick(window.gisMap, Qt::LeftButton, {}, window.gisMap->mapToScreen(at).toPoint());
}

}  // namespace clicks
