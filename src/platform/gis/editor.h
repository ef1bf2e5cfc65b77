#pragma once
// The viewer's shape editor: one shape open at a time, at one part. It moves
// vertices, creates and deletes parts, reverses a part's winding, deletes or
// reverts the shape, and keeps undo and redo steps as whole copies of the
// shape's parts. Coordinates are in the shape's layer's system. `changed` is
// emitted after every change of the shape or of what can be undone.

#include "platform/gis/announcements.h"
#include "platform/gis/shape.h"
#include "platform/gis/types.h"

#include <QObject>

#include <vector>

namespace gis {

class Editor : public QObject {
    Q_OBJECT

public:
    explicit Editor(QObject* parent = nullptr);

    // Opens the shape at the part (limited to the shape's parts); ends any earlier edit.
    void editShape(Shape& shape, int part);
    void endEdit();
    bool isEditing() const { return shape() != nullptr; }
    // Opens a shape being drawn: its vertices are not grabbed for moving, and
    // each point added is one undo step.
    void drawShape(Shape& shape);
    bool isDrawing() const { return drawing_ && isEditing(); }
    // Appends the point to the last part; a point equal to the part's last one
    // is not added again. False when nothing was added.
    bool addPoint(Point at);
    // The open shape, or null (also once it is gone).
    Shape* shape() const;
    int currentPart() const { return part_; }

    // Each of these is one undo step; nothing while no shape is open.
    void moveVertex(int part, int index, Point to);
    // A new part of one point, which becomes the current part.
    void createPart(Point at);
    void deletePart();
    void changeWinding();
    // Back to the parts the shape had when it was opened.
    void revertShape();
    // Removes the shape from its layer and ends the edit.
    void deleteShape();

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    void undo();
    void redo();

signals:
    void changed();

private:
    using Parts = std::vector<Part>;
    // Records the shape's parts as an undo step and forgets the redo steps.
    Shape* beginStep();
    static void restore(Shape& shape, const Parts& parts);
    void forget();

    ShapeId id_ = 0;
    int part_ = -1;
    bool drawing_ = false;
    Parts original_;
    std::vector<Parts> undo_;
    std::vector<Parts> redo_;
    Subscription gone_;
};

}  // namespace gis
