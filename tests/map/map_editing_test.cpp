// Drawing features with the drawing tools and editing them in the viewer's
// editor; the program's own object layers stay untouched.
#include "map_fixture.h"

#include "platform/gis/shape.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

using Mode = gis::Viewer::Mode;

// A geographic map centred on (0, 0) at 100 pixels a degree, with the layer
// "parcels" current and chosen in the legend.
class MapEditing : public MapFixture {
protected:
    MapEditing()
    {
        map->setCs(gis::CoordinateSystem::FromEpsg(4326));
        parcels = &NewLayer(QStringLiteral("parcels"));
        map->setCenter({0, 0});
        map->setZoom(100);
        legend->setCurrentLayer(parcels);
    }

    static QPoint Screen(gis::Point p) { return QPoint(200 + int(p.x * 100), 150 - int(p.y * 100)); }

    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        gis.MapMouseDown(button, Qt::NoModifier, at.x(), at.y());
        gis.MapMouseUp(button, Qt::NoModifier, at.x(), at.y());
    }

    // A square of side 1 with its south-west corner at the point.
    gis::Shape& Square(gis::LayerVector& layer, gis::Point sw)
    {
        gis::Shape& shape = layer.createShape(gis::ShapeType::Polygon);
        shape.addPart();
        for (gis::Point p : {sw, gis::Point{sw.x + 1, sw.y}, gis::Point{sw.x + 1, sw.y + 1}, gis::Point{sw.x, sw.y + 1}})
            shape.addPoint(p);
        return shape;
    }

    // The mouse as the user moves it over the viewer itself.
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(at), map->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                          held, Qt::NoModifier);
        QApplication::sendEvent(map, &event);
    }

    gis::LayerVector* parcels = nullptr;
};

TEST_F(MapEditing, OneClickAddsOneVertexAndTheDrawingCanBeUndone)
{
    gis.btnEditPoly->trigger();
    EXPECT_EQ(map->mode(), Mode::Edit);
    ASSERT_EQ(parcels->shapeCount(), 1);  // a feature from the moment the tool is chosen
    // Four clicks through the viewer itself, the last one a double click.
    const gis::Point corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (gis::Point p : corners) {
        Send(QEvent::MouseButtonPress, Screen(p));
        Send(QEvent::MouseButtonRelease, Screen(p));
    }
    Send(QEvent::MouseButtonPress, Screen(corners[3]));
    Send(QEvent::MouseButtonRelease, Screen(corners[3]));
    const gis::Shape& polygon = parcels->shapeAt(0);
    EXPECT_EQ(polygon.type(), gis::ShapeType::Polygon);
    EXPECT_EQ(polygon.parts().at(0), (gis::Part{corners[0], corners[1], corners[2], corners[3]}));
    EXPECT_TRUE(parcels->hasUnsavedEdits());

    // Right after drawing, each vertex can be undone and redone; Delete and Revert are offered.
    for (QAction* button : {gis.btnEditUndo.data(), gis.btnEditDelete.data(), gis.btnEditRevert.data()})
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    gis.btnEditUndo->trigger();
    EXPECT_EQ(polygon.pointCount(), 3);
    EXPECT_TRUE(gis.btnEditRedo->isEnabled());
    gis.btnEditRedo->trigger();
    EXPECT_EQ(polygon.pointCount(), 4);

    gis.btnEditSelect->trigger();
    EXPECT_EQ(map->mode(), Mode::Select);
    EXPECT_FALSE(gis.btnEditPoly->isChecked());
    Click(Screen({2, 2}));  // no feature is being drawn any more
    EXPECT_EQ(polygon.pointCount(), 4);

    // The layer now holds polygons: only "Polygon" is offered on it.
    EXPECT_TRUE(gis.btnEditPoly->isEnabled());
    EXPECT_FALSE(gis.btnEditPoint->isEnabled());
    EXPECT_FALSE(gis.btnEditLine->isEnabled());

    // A tool chosen and left without a click leaves no empty feature.
    gis.btnEditPoly->trigger();
    gis.btnEditSelect->trigger();
    EXPECT_EQ(parcels->shapeCount(), 1);

    // "Point" makes one point; the button comes up and further clicks add nothing.
    auto& wells = NewLayer(QStringLiteral("wells"));
    ASSERT_EQ(legend->currentLayer(), &wells);
    gis.btnEditPoint->trigger();
    Click(Screen({0.5, 0.5}));
    EXPECT_FALSE(gis.btnEditPoint->isChecked());
    ASSERT_EQ(wells.shapeCount(), 1);
    Click(Screen({-0.5, 0.5}));
    EXPECT_EQ(wells.shapeAt(0).parts(), (std::vector<gis::Part>{{{0.5, 0.5}}}));
    gis.btnEditDelete->trigger();
    EXPECT_EQ(wells.shapeCount(), 0);

    // Releasing a tool's button switches to the edit-select tool.
    gis.btnEditLine->trigger();
    EXPECT_EQ(wells.shapeAt(0).type(), gis::ShapeType::Arc);
    gis.btnEditLine->trigger();
    EXPECT_EQ(map->mode(), Mode::Select);
    EXPECT_TRUE(gis.btnEditSelect->isChecked());

    // Right clicks while drawing toggle the part buttons.
    gis.btnEditPoly->trigger();
    Click(Screen({3, 3}), Qt::RightButton);
    EXPECT_TRUE(gis.btnEditPartAdd->isEnabled());
    EXPECT_TRUE(gis.btnEditPartDel->isEnabled());
    Click(Screen({3, 3}), Qt::RightButton);
    EXPECT_FALSE(gis.btnEditPartAdd->isEnabled());
}

TEST_F(MapEditing, EditorMovesVerticesWithUndoRedoAndRevert)
{
    gis::Shape& square = Square(*parcels, {0, 0});
    const gis::Part original = square.parts().at(0);
    gis.btnEditSelect->trigger();
    for (QAction* button : {gis.btnEditEdit.data(), gis.btnEditDelete.data(), gis.btnEditUndo.data()})
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();

    // A click on the feature opens it in the editor.
    Send(QEvent::MouseButtonPress, Screen({1, 1}));
    Send(QEvent::MouseButtonRelease, Screen({1, 1}));
    ASSERT_EQ(map->editor().shape(), &square);
    EXPECT_EQ(map->mode(), Mode::Edit);
    for (QAction* button : {gis.btnEditEdit.data(), gis.btnEditWinding.data(), gis.btnEditDelete.data(),
                            gis.btnEditRevert.data()})
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    EXPECT_FALSE(gis.btnEditUndo->isEnabled());

    // Dragging the corner (1, 1) moves it; nothing is added to the feature.
    Send(QEvent::MouseButtonPress, Screen({1, 1}) + QPoint(2, -1));
    Send(QEvent::MouseMove, Screen({1.5, 1.5}));
    Send(QEvent::MouseButtonRelease, Screen({1.5, 1.5}));
    ASSERT_EQ(square.pointCount(), 4);
    EXPECT_EQ(square.parts().at(0).at(2), (gis::Point{1.5, 1.5}));
    EXPECT_TRUE(gis.btnEditUndo->isEnabled());
    EXPECT_FALSE(gis.btnEditRedo->isEnabled());

    // A press away from every vertex moves nothing.
    Send(QEvent::MouseButtonPress, Screen({-1, -1}));
    Send(QEvent::MouseButtonRelease, Screen({-0.5, -0.5}));
    EXPECT_EQ(square.parts().at(0).at(2), (gis::Point{1.5, 1.5}));

    gis.btnEditUndo->trigger();
    EXPECT_EQ(square.parts().at(0), original);
    EXPECT_FALSE(gis.btnEditUndo->isEnabled());
    EXPECT_TRUE(gis.btnEditRedo->isEnabled());
    gis.btnEditRedo->trigger();
    EXPECT_EQ(square.parts().at(0).at(2), (gis::Point{1.5, 1.5}));
    gis.btnEditWinding->trigger();
    EXPECT_EQ(square.parts().at(0).front(), (gis::Point{0, 1}));
    gis.btnEditRevert->trigger();
    EXPECT_EQ(square.parts().at(0), original);

    // "Add part" starts a part where the last right click was, then editing ends.
    Click(Screen({3, 3}), Qt::RightButton);
    gis.btnEditPartAdd->trigger();
    ASSERT_EQ(square.partCount(), 2);
    EXPECT_EQ(square.parts().at(1), (gis::Part{{3, 3}}));
    EXPECT_FALSE(map->editor().isEditing());
    EXPECT_FALSE(gis.btnEditPartAdd->isEnabled());
    EXPECT_FALSE(gis.btnEditEdit->isEnabled());
    EXPECT_EQ(map->mode(), Mode::Select);

    // "Delete" removes the edited feature.
    Click(Screen({1, 1}));
    ASSERT_TRUE(map->editor().isEditing());
    gis.btnEditDelete->trigger();
    EXPECT_EQ(parcels->shapeCount(), 0);
    EXPECT_FALSE(map->editor().isEditing());
    EXPECT_FALSE(gis.btnEditUndo->isEnabled());
}

TEST_F(MapEditing, ObjectLayersAreNeverEdited)
{
    auto& data = NewLayer(QStringLiteral("[DATA]"));
    gis::Shape& site = Square(data, {0, 0});
    legend->setCurrentLayer(&data);
    EXPECT_FALSE(gis.btnEditPoly->isEnabled());

    // Even a tool triggered on it draws nothing there.
    gis.btnEditPoly->setEnabled(true);
    gis.btnEditPoly->trigger();
    Click(Screen({2, 2}));
    EXPECT_EQ(data.shapeCount(), 1);

    // Its features do not open in the editor, and Delete leaves them.
    gis.btnEditSelect->trigger();
    Click(Screen({1, 1}));
    EXPECT_FALSE(map->editor().isEditing());
    EXPECT_FALSE(gis.btnEditDelete->isEnabled());
    map->setMode(Mode::Edit);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(map, &del);
    EXPECT_EQ(data.shape(site.id()), &site);
}

TEST_F(MapEditing, RemovedLayerEndsDrawingAndEditing)
{
    gis::Shape& square = Square(*parcels, {0, 0});
    gis.btnEditSelect->trigger();
    Click(Screen({1, 1}));
    ASSERT_EQ(map->editor().shape(), &square);
    gis.LayerRemoveByIndex(gis.LayerGetIndex(QStringLiteral("parcels")));
    EXPECT_FALSE(map->editor().isEditing());
    map->grab();  // draws without the gone shape's vertices
    gis.btnEditUndo->trigger();

    auto& lines = NewLayer(QStringLiteral("lines"));
    legend->setCurrentLayer(&lines);
    gis.btnEditLine->trigger();
    gis.LayerRemoveByIndex(gis.LayerGetIndex(QStringLiteral("lines")));
    NewLayer(QStringLiteral("other"));
    Click(Screen({1, 1}));  // the drawn feature is gone with its layer: nothing to add to
    EXPECT_EQ(map->layer("other")->asVector()->shapeCount(), 0);
}

}  // namespace
