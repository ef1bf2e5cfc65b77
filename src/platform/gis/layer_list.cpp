/*
 * Keeps a map's layers in drawing order as owned pointers in one vector. Every member that takes
 * an index checks its range and throws std::out_of_range, and add and insert refuse a null layer
 * with std::invalid_argument, so the vector never holds null. Removal always goes through take, so
 * a layer leaves the vector before it is destroyed. clear and the destructor remove layers one at
 * a time from the end.
 */
#include "platform/gis/layer_list.h"

#include <stdexcept>

namespace gis {

LayerList::~LayerList()
{
    clear();
}

// Scans by exact name, so with duplicate names the lowest index wins; get therefore answers the
// first of them.
int LayerList::indexOf(std::string_view name) const
{
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i]->name() == name)
            return static_cast<int>(i);
    return -1;
}

// Compares addresses only, so a layer that is not in the list, or null, answers -1.
int LayerList::indexOf(const Layer* layer) const
{
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].get() == layer)
            return static_cast<int>(i);
    return -1;
}

Layer* LayerList::get(std::string_view name) const
{
    const int index = indexOf(name);
    return index < 0 ? nullptr : layers_[static_cast<std::size_t>(index)].get();
}

int LayerList::add(std::unique_ptr<Layer> layer)
{
    if (!layer)
        throw std::invalid_argument("LayerList::add: no layer");
    layers_.push_back(std::move(layer));
    return count() - 1;
}

void LayerList::insert(int index, std::unique_ptr<Layer> layer)
{
    if (!layer)
        throw std::invalid_argument("LayerList::insert: no layer");
    // index may equal count(), which appends; index 0 puts the layer first, drawn before the
    // others.
    if (index < 0 || index > count())
        throw std::out_of_range("LayerList::insert: index");
    layers_.insert(layers_.begin() + index, std::move(layer));
}

std::unique_ptr<Layer> LayerList::take(int index)
{
    if (index < 0 || index >= count())
        throw std::out_of_range("LayerList::take: index");
    std::unique_ptr<Layer> out = std::move(layers_[static_cast<std::size_t>(index)]);
    layers_.erase(layers_.begin() + index);
    return out;
}

void LayerList::remove(int index)
{
    // Out of the list first, so announcement handlers see the list without it.
    std::unique_ptr<Layer> gone = take(index);
    gone.reset();
}

void LayerList::clear()
{
    // Removes from the back, so each erase shifts nothing and layers are destroyed last first.
    while (!layers_.empty())
        remove(count() - 1);
}

void LayerList::move(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count())
        throw std::out_of_range("LayerList::move: index");
    // to is an index in the final order: moving 0 to 2 in [A,B,C] erases A, giving [B,C], then
    // inserts at 2, giving [B,C,A].
    std::unique_ptr<Layer> layer = std::move(layers_[static_cast<std::size_t>(from)]);
    layers_.erase(layers_.begin() + from);
    layers_.insert(layers_.begin() + to, std::move(layer));
}

Extent LayerList::extent() const
{
    // Starts from a default Extent that include widens with each layer's extent; an empty list
    // answers it unchanged.
    Extent e;
    for (const auto& layer : layers_)
        e.include(layer->extent());
    return e;
}

}  // namespace gis
