// The 3D view in the shown main window, worked as a user does: "2D/3D" on
// the Spatial tab, the 3D control's buttons in the attributes panel's place,
// the keys while the map has the focus, and drags over the map.
#include "app/shell/frm_main.h"
#include "map/map_component.h"
#include "map/map_controls.h"
#include "platform/gis/layer.h"
#include "platform/gis/viewer.h"
#include "platform/ribbon/ribbon.h"
#include "app/map_window.h"
#include "app/ribbon_clicks.h"

#include <QApplication>
#include <QDockWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class View3D : public ::testing::Test, protected MapWindow {
protected:
    void SetUp() override
    {
        window.resize(1400, 900);
        showWindow();
        // Labelled wells in a small field, one of them selected, as the current layer.
        auto wells = std::make_unique<gis::LayerVector>("wells");
        wells->addField("Name", gis::FieldType::String, 20);
        wells->editParams().marker.size = -10;
        wells->editParams().marker.color = QColor(0, 0, 255);
        wells->editParams().labels.field = "Name";
        for (int i = 0; i < 6; ++i) {
            gis::Shape& s = wells->createShape(gis::ShapeType::Point);
            s.addPoint({25.0 + 0.2 * (i % 3), -28.0 + 0.2 * (i / 3)});
            s.setField("Name", "BH" + std::to_string(i + 1));
            s.setSelected(i == 4);
        }
        window.gisMap->addLayer(std::move(wells));
        window.gisLegend->refresh();
        clickLegend("wells");
        clickToolbar(window.pelGIS->btnZoomLayer);
    }

    ribbon::Ribbon& Ribbon() const { return *window.Ribbon(); }
    QImage Picture() const { return window.gisMap->grab().toImage(); }
    QDockWidget* AttributesDock() const { return window.findChild<QDockWidget*>(QStringLiteral("Attributes")); }
    // The 3D control, found as the user finds it: by what it shows.
    QWidget* Control() const { return window.findChild<QWidget*>(QStringLiteral("gis3D")); }
    QToolButton* Command(const char* name) const
    {
        return Control() ? Control()->findChild<QToolButton*>(QString::fromLatin1(name)) : nullptr;
    }
    void Click(const char* name)
    {
        QToolButton* button = Command(name);
        ASSERT_TRUE(button && button->isVisible() && button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
};

TEST_F(View3D, TheControlTakesTheAttributesPlaceAndEachCommandChangesTheView)
{
    const QImage flat = Picture();
    clicks::SetDown(Ribbon(), "dx_barView2D3D", true);
    ASSERT_TRUE(window.gisMap->view3D());
    // The attributes dock holds the control instead of going blank.
    QWidget* control = Control();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isVisible());
    EXPECT_FALSE(window.gisAttributes->isVisible());
    EXPECT_TRUE(AttributesDock()->isVisible());
    EXPECT_TRUE(AttributesDock()->isAncestorOf(control));
    EXPECT_EQ(AttributesDock()->windowTitle(), QStringLiteral("3D View"));
    EXPECT_GT(control->height(), 100);
    const QImage first = Picture();
    EXPECT_NE(first, flat);

    for (const char* name : {"btn3DTurnLeft", "btn3DTurnRight", "btn3DTiltUp", "btn3DTiltDown", "btn3DNorth",
                             "btn3DSouth", "btn3DEast", "btn3DWest", "btn3DZoomIn", "btn3DZoomOut"}) {
        SCOPED_TRACE(name);
        const QImage before = Picture();
        Click(name);
        EXPECT_NE(Picture(), before) << "the view did not change";
    }
    Click("btn3DFirstView");
    EXPECT_EQ(Picture(), first);

    // The keys, once a click on the map gave it the focus; the control's
    // buttons leave the focus there.
    QTest::mouseClick(window.gisMap, Qt::LeftButton, {}, window.gisMap->rect().center());
    ASSERT_EQ(QApplication::focusWidget(), window.gisMap);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ShiftModifier);
    const QImage turned = Picture();
    EXPECT_NE(turned, first);
    Click("btn3DTiltUp");
    EXPECT_EQ(QApplication::focusWidget(), window.gisMap);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    EXPECT_EQ(Picture(), first);

    // "2D/3D" again: the flat map as it was, and the attributes panel.
    clicks::SetDown(Ribbon(), "dx_barView2D3D", false);
    ASSERT_FALSE(window.gisMap->view3D());
    EXPECT_TRUE(window.gisAttributes->isVisible());
    EXPECT_FALSE(control->isVisible());
    EXPECT_EQ(AttributesDock()->windowTitle(), QStringLiteral("Attributes"));
    EXPECT_EQ(Picture(), flat);
}

TEST_F(View3D, ADragOverThe3DMapTurnsIt)
{
    clicks::SetDown(Ribbon(), "dx_barView2D3D", true);
    ASSERT_TRUE(window.gisMap->view3D());
    const QImage first = Picture();
    const QPoint from = window.gisMap->rect().center();
    QTest::mousePress(window.gisMap, Qt::LeftButton, {}, from);
    QTest::mouseMove(window.gisMap, from + QPoint(30, 0));
    QTest::mouseMove(window.gisMap, from + QPoint(60, 0));
    QTest::mouseRelease(window.gisMap, Qt::LeftButton, {}, from + QPoint(60, 0));
    EXPECT_NE(Picture(), first);
    // Nothing was selected or zoomed on the way.
    EXPECT_EQ(layer("wells")->selectedIds().size(), 1u);
}

}  // namespace
