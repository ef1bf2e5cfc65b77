/*
 * Sets up each test with a main window that holds the map viewer and its side widgets. The
 * constructor hands every widget, the scripted dialogs and one toolbar action per button-table
 * entry to the component's public members, sets the stored display settings, and calls Loaded()
 * last. The helpers then make layers and sites only through the component's own calls.
 */
#pragma once
// A map component wired as the main window wires it: viewer, legend,
// attributes panel, scale bar, north arrow, 3D control, status bar, toolbar
// buttons and scripted dialogs (an unexpected prompt fails the test).

#include "map/control_3d.h"
#include "map/map_controls.h"
#include "map/map_status_bar.h"
#include "map/map_component.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/gis/layer.h"
#include "platform/gis/viewer.h"

#include <QAction>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>

class MapFixture : public ::testing::Test {
protected:
    MapFixture()
        : dialogs([](const std::string& message) { ADD_FAILURE() << message; })
    {
        window.resize(600, 400);
        map = new gis::Viewer(&window);
        map->resize(400, 300);
        legend = new gismap::Legend(&window);
        attrib = new gismap::AttributesPanel(&window);
        scale = new gismap::ScaleBar(map);
        arrow = new gismap::NorthArrow(map);
        mini = new gis::Viewer(&window);
        control3D = new gismap::Control3D(&window);
        control3D->hide();
        status = new QStatusBar(&window);
        gismap::BuildMapStatusBar(status);
        toolbar = new QToolBar(&window);
        toolbar->setVisible(false);

        gis.gisMap = map;
        gis.gisMini = mini;
        gis.gisLegend = legend;
        gis.gisAttrib = attrib;
        gis.gisScale = scale;
        gis.gisArrow = arrow;
        gis.gis3D = control3D;
        gis.stbMap = status;
        gis.tlbMap = toolbar;
        gis.dialogs = &dialogs;
        gis.dlgOpen = &openDialog;
        // Each entry pairs a caption with a pointer to a component member, and that member is set
        // to the new action, so triggering it fires the component's own wiring.
        for (const auto& spec : TpelTatukGISPlugin::ButtonTable()) {
            auto* action = toolbar->addAction(QString::fromLatin1(spec.caption));
            gis.*spec.button = action;
        }
        // The main window's stored settings.
        gis.UseConfig = true;
        gis.ShowMini = gis.ShowScale = gis.ShowArrow = true;
        gis.SelectFill = true;
        gis.SelectWidth = 100;
        gis.SelectTrans = 25;
        gis.SelectColor = QColor(255, 0, 255);
        // Runs after every member and setting above is in place.
        gis.Loaded();
    }

    // A new in-memory vector layer made through the component, with a "SiteName" field.
    gis::LayerVector& NewLayer(const QString& name)
    {
        gis.LayerNewVector(name, false);
        const int index = gis.LayerGetIndex(name);
        // Every layer made here gets SiteName, the field that AddSite, the searches and the
        // feature calls key on.
        gis.LayerAddField(index, QStringLiteral("SiteName"), 0, 100, 0);
        return *map->layerAt(index)->asVector();
    }

    void AddSite(const QString& layer, const QString& site, double x, double y)
    {
        gis.FeatureAddMarkerSymbol(gis.LayerGetIndex(layer), 1, {QStringLiteral("SiteName,") + site}, x, y);
    }

    // Declared first, so it is destroyed last: the component and dialogs go before the window's
    // child widgets they point to.
    QMainWindow window;
    platform::ScriptedDialogs dialogs;
    gismap::OpenDialog openDialog;
    TpelTatukGISPlugin gis;
    gis::Viewer* map = nullptr;
    gis::Viewer* mini = nullptr;
    gismap::Legend* legend = nullptr;
    gismap::AttributesPanel* attrib = nullptr;
    gismap::ScaleBar* scale = nullptr;
    gismap::NorthArrow* arrow = nullptr;
    gismap::Control3D* control3D = nullptr;
    QStatusBar* status = nullptr;
    QToolBar* toolbar = nullptr;
};
