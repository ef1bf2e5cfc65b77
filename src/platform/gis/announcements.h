#pragma once
// Announcements of removal: a shape removed from its layer (also every shape of
// a layer being destroyed) and a layer being destroyed. Holders of shape ids or
// layer pointers subscribe and clear their references. Also a shape's selection
// flag changing, whoever changes it, so that what reports a selection follows. Callbacks run on the
// thread that removes, while the shape or layer is still whole; they may
// subscribe or unsubscribe but must not remove shapes or layers themselves.

#include "platform/gis/types.h"

#include <cstdint>
#include <functional>

namespace gis {

class Layer;
class Shape;

// Ends the subscription when destroyed.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::int64_t token) : token_(token) {}
    ~Subscription() { reset(); }
    Subscription(Subscription&& other) noexcept : token_(other.token_) { other.token_ = 0; }
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    void reset();
    bool active() const { return token_ != 0; }

private:
    std::int64_t token_ = 0;
};

[[nodiscard]] Subscription OnShapeRemoved(std::function<void(const Shape&)> callback);
[[nodiscard]] Subscription OnLayerDestroyed(std::function<void(const Layer&)> callback);
// Called once per shape whose flag changed: keep the callback cheap.
[[nodiscard]] Subscription OnSelectionChanged(std::function<void(const Layer&)> callback);

namespace detail {
void AnnounceShapeRemoved(const Shape& shape);
void AnnounceLayerDestroyed(const Layer& layer);
void AnnounceSelectionChanged(const Layer& layer);
}  // namespace detail

}  // namespace gis
