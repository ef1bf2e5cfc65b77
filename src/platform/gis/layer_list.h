#pragma once
// An ordered, owning list of layers (index 0 first, drawn first). Removing a
// layer destroys it, which announces it and its shapes (announcements.h).

#include "platform/gis/layer.h"

#include <memory>
#include <string_view>
#include <vector>

namespace gis {

class LayerList {
public:
    LayerList() = default;
    ~LayerList();
    LayerList(const LayerList&) = delete;
    LayerList& operator=(const LayerList&) = delete;

    int count() const { return static_cast<int>(layers_.size()); }
    bool isEmpty() const { return layers_.empty(); }
    Layer& at(int index) const { return *layers_.at(static_cast<std::size_t>(index)); }
    // Index of the first layer of exactly that name (letter case counts), -1 when none.
    int indexOf(std::string_view name) const;
    int indexOf(const Layer* layer) const;
    // The first layer of exactly that name, or null.
    Layer* get(std::string_view name) const;

    // Appends and answers the new index.
    int add(std::unique_ptr<Layer> layer);
    void insert(int index, std::unique_ptr<Layer> layer);
    // Takes the layer out without destroying it.
    std::unique_ptr<Layer> take(int index);
    // Destroys the layer at that index (announced).
    void remove(int index);
    // Destroys every layer, last first.
    void clear();
    void move(int from, int to);

    // Union of the extents of the layers (empty when there is none).
    Extent extent() const;

private:
    std::vector<std::unique_ptr<Layer>> layers_;
};

}  // namespace gis
