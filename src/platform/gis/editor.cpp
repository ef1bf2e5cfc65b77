/*
 * Edits one shape at a time. It holds the shape's id and looks the shape up through FindShape on
 * every step instead of keeping a pointer. Each editing step calls beginStep first, which pushes
 * the current parts onto the undo stack, clears redo and marks the layer as having unsaved edits.
 * Undo and redo swap whole part lists between the stacks and the shape, while the parts held when
 * editing began stay kept for revertShape. A shape-removed subscription clears all edit state when
 * the edited shape is removed by anyone, and each change emits changed().
 */
#include "platform/gis/editor.h"

#include "platform/gis/layer.h"

#include <algorithm>

namespace gis {

Editor::Editor(QObject* parent) : QObject(parent)
{
    // A shape removed by anyone ends its edit; no step may touch it again.
    gone_ = OnShapeRemoved([this](const Shape& shape) {
        // Removals of other shapes are ignored; the state is cleared before emitting, so listeners
        // see no open shape.
        if (shape.id() == id_) {
            forget();
            emit changed();
        }
    });
}

Shape* Editor::shape() const
{
    return id_ != 0 ? FindShape(id_) : nullptr;
}

void Editor::forget()
{
    id_ = 0;
    part_ = -1;
    drawing_ = false;
    original_.clear();
    undo_.clear();
    redo_.clear();
}

void Editor::editShape(Shape& shape, int part)
{
    forget();
    id_ = shape.id();
    // Clamps into the shape's range of parts: a shape with no parts gives 0, and part 5 of a
    // three-part shape becomes 2.
    part_ = std::clamp(part, 0, std::max(0, shape.partCount() - 1));
    original_ = shape.parts();
    emit changed();
}

void Editor::drawShape(Shape& shape)
{
    // Starts on the last part; drawing_ is set after editShape because its forget() clears it.
    editShape(shape, shape.partCount() - 1);
    drawing_ = true;
}

bool Editor::addPoint(Point at)
{
    Shape* open = shape();
    if (!open)
        return false;
    if (open->partCount() > 0) {
        const Part& last = open->parts().back();
        // A point equal to the last vertex of the last part is refused, and no step is recorded.
        if (!last.empty() && last.back().x == at.x && last.back().y == at.y)
            return false;
    }
    beginStep();
    open->addPoint(at);
    part_ = std::max(0, open->partCount() - 1);
    emit changed();
    return true;
}

void Editor::endEdit()
{
    if (id_ == 0)
        return;
    forget();
    emit changed();
}

void Editor::restore(Shape& shape, const Parts& parts)
{
    // Rebuilds the shape from nothing through its own part and point calls, one part at a time.
    shape.reset();
    for (const Part& part : parts) {
        shape.addPart();
        for (const Point& p : part)
            shape.addPoint(p);
    }
}

Shape* Editor::beginStep()
{
    Shape* open = shape();
    if (!open)
        return nullptr;
    // The parts are saved before the change, so undo returns to this state; a new step discards
    // the redo history.
    undo_.push_back(open->parts());
    redo_.clear();
    open->layer().setUnsavedEdits(true);
    return open;
}

void Editor::moveVertex(int part, int index, Point to)
{
    Shape* open = shape();
    if (!open || part < 0 || part >= open->partCount() || index < 0 ||
        index >= static_cast<int>(open->parts()[static_cast<std::size_t>(part)].size()))
        return;
    beginStep();
    // A copy of the part is changed and set back as a whole.
    Part points = open->parts()[static_cast<std::size_t>(part)];
    points[static_cast<std::size_t>(index)] = to;
    open->setPart(part, std::move(points));
    part_ = part;
    emit changed();
}

void Editor::createPart(Point at)
{
    Shape* open = beginStep();
    if (!open)
        return;
    open->addPart();
    open->addPoint(at);
    part_ = open->partCount() - 1;
    emit changed();
}

void Editor::deletePart()
{
    Shape* open = shape();
    if (!open || part_ < 0 || part_ >= open->partCount())
        return;
    beginStep();
    open->deletePart(part_);
    // The index stays where it was or falls back to the new last part; with no parts left it
    // becomes 0.
    part_ = std::max(0, std::min(part_, open->partCount() - 1));
    emit changed();
}

void Editor::changeWinding()
{
    Shape* open = shape();
    if (!open || part_ < 0 || part_ >= open->partCount())
        return;
    beginStep();
    open->reverseWinding(part_);
    emit changed();
}

void Editor::revertShape()
{
    // Reverting is itself a step, so it can be undone.
    Shape* open = beginStep();
    if (!open)
        return;
    restore(*open, original_);
    part_ = std::clamp(part_, 0, std::max(0, open->partCount() - 1));
    emit changed();
}

void Editor::deleteShape()
{
    Shape* open = shape();
    if (!open)
        return;
    // The removal's announcement ends the edit.
    open->layer().setUnsavedEdits(true);
    // No step is pushed: the removal announcement reaches this editor's own subscription, which
    // clears both stacks through forget.
    open->layer().removeShape(open->id());
}

void Editor::undo()
{
    Shape* open = shape();
    if (!open || undo_.empty())
        return;
    // The current parts go onto redo before the undo state replaces them, so redo can return to
    // them.
    redo_.push_back(open->parts());
    open->layer().setUnsavedEdits(true);
    restore(*open, undo_.back());
    undo_.pop_back();
    // The restored shape may have fewer parts, so part_ is clamped back into range.
    part_ = std::clamp(part_, 0, std::max(0, open->partCount() - 1));
    emit changed();
}

void Editor::redo()
{
    Shape* open = shape();
    if (!open || redo_.empty())
        return;
    undo_.push_back(open->parts());
    open->layer().setUnsavedEdits(true);
    restore(*open, redo_.back());
    redo_.pop_back();
    part_ = std::clamp(part_, 0, std::max(0, open->partCount() - 1));
    emit changed();
}

}  // namespace gis
