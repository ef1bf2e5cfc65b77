// The viewer's shape editor: each step changes the open shape and undoes
// exactly; a shape that goes ends its edit.
#include "platform/gis/editor.h"
#include "platform/gis/layer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using gis::Part;
using gis::Point;

// Two parts: a triangle and a single point.
gis::Shape& TwoParts(gis::LayerVector& layer)
{
    // The layer creates and owns the shape; the returned reference is into that layer.
    gis::Shape& shape = layer.createShape(gis::ShapeType::Polygon);
    shape.addPart();
    for (Point p : {Point{0, 0}, Point{2, 0}, Point{0, 2}})
        shape.addPoint(p);
    shape.addPart();
    shape.addPoint({5, 5});
    return shape;
}

TEST(Editor, EachStepChangesTheShapeAndUndoRedoWalkIt)
{
    // The parts that TwoParts builds, which every undo chain must return to.
    const std::vector<Part> start = {{{0, 0}, {2, 0}, {0, 2}}, {{5, 5}}};
    const struct {
        const char* name;
        std::function<void(gis::Editor&)> step;
        std::vector<Part> after;
        // Refused steps leave nothing to undo, so such cases set undoable to false.
        bool undoable = true;
    } cases[] = {
        {"move", [](gis::Editor& e) { e.moveVertex(0, 1, {3, 1}); }, {{{0, 0}, {3, 1}, {0, 2}}, {{5, 5}}}},
        {"move outside the shape", [](gis::Editor& e) { e.moveVertex(0, 3, {3, 1}); }, start, false},
        {"create part", [](gis::Editor& e) { e.createPart({7, 8}); }, {{{0, 0}, {2, 0}, {0, 2}}, {{5, 5}}, {{7, 8}}}},
        {"delete the current part", [](gis::Editor& e) { e.deletePart(); }, {{{5, 5}}}},
        {"change winding", [](gis::Editor& e) { e.changeWinding(); }, {{{0, 2}, {2, 0}, {0, 0}}, {{5, 5}}}},
        {"revert after a move",
         [](gis::Editor& e) {
             // After the revert the shape is back at its start, yet canUndo stays true, so undo
             // and redo still walk through the move.
             e.moveVertex(1, 0, {9, 9});
             e.revertShape();
         },
         start},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gis::LayerVector layer("edited");
        gis::Shape& shape = TwoParts(layer);
        gis::Editor editor;
        int changes = 0;
        // Counts changed signals over editShape and the step together; every undoable case needs
        // more than one.
        QObject::connect(&editor, &gis::Editor::changed, [&] { ++changes; });
        // The second argument is the starting current part: 0 is the triangle, which deletePart
        // removes.
        editor.editShape(shape, 0);
        c.step(editor);
        EXPECT_EQ(shape.parts(), c.after);
        EXPECT_EQ(editor.canUndo(), c.undoable);
        if (!c.undoable)
            continue;
        EXPECT_GT(changes, 1);
        EXPECT_FALSE(editor.canRedo());
        // Undo all the way back, then redo all the way forward, checking the shape at both ends.
        while (editor.canUndo())
            editor.undo();
        EXPECT_EQ(shape.parts(), start);
        while (editor.canRedo())
            editor.redo();
        EXPECT_EQ(shape.parts(), c.after);
    }
}

TEST(Editor, ANewStepForgetsRedoAndEndingForgetsEverything)
{
    gis::LayerVector layer("edited");
    gis::Shape& shape = TwoParts(layer);
    gis::Editor editor;
    editor.editShape(shape, 1);
    // Undoing and then making a new move drops the redo of the first move.
    editor.moveVertex(1, 0, {6, 6});
    editor.undo();
    editor.moveVertex(1, 0, {7, 7});
    EXPECT_FALSE(editor.canRedo());
    editor.endEdit();
    EXPECT_FALSE(editor.canUndo());
    editor.moveVertex(1, 0, {8, 8});  // nothing is open
    // Only the move made before endEdit stays, so the point is at 7,7.
    EXPECT_EQ(shape.parts().at(1).front(), (Point{7, 7}));
}

TEST(Editor, ShapeRemovedByAnyoneEndsTheEdit)
{
    gis::LayerVector layer("edited");
    gis::Shape& shape = TwoParts(layer);
    gis::Editor editor;
    editor.editShape(shape, 0);
    editor.moveVertex(0, 0, {1, 1});
    bool told = false;
    QObject::connect(&editor, &gis::Editor::changed, [&] { told = true; });
    // Removing the shape through the layer rather than the editor still emits changed and closes
    // the edit.
    layer.removeShape(shape.id());
    EXPECT_TRUE(told);
    EXPECT_FALSE(editor.isEditing());
    EXPECT_FALSE(editor.canUndo());
    // With nothing open, undo and deleteShape are expected to do nothing and not throw.
    editor.undo();
    editor.deleteShape();

    // Deleting through the editor removes the shape from its layer.
    gis::Shape& other = TwoParts(layer);
    // Part 5 is past the last part; currentPart is expected to read 1, the last of the two.
    editor.editShape(other, 5);
    EXPECT_EQ(editor.currentPart(), 1);
    editor.deleteShape();
    EXPECT_EQ(layer.shapeCount(), 0);
    EXPECT_FALSE(editor.isEditing());
}

}  // namespace
