/*
 * Keeps a process-wide registry of subscriber entries keyed by increasing tokens, and runs the
 * matching callback of each entry when a shape removal, a layer destruction or a selection change
 * is announced. Each subscribe function stores one callback in a fresh entry and returns a
 * Subscription holding its token; resetting or destroying that Subscription erases the entry.
 * Announcements walk a snapshot of weak pointers, so an entry erased during the walk is skipped
 * and an entry added during it waits for the next announcement.
 */
#include "platform/gis/announcements.h"

#include <map>
#include <memory>
#include <vector>

namespace gis {

namespace {

// Each subscribe function sets only one of these callbacks, and each announcer tests its own
// before calling it.
struct Entry {
    std::function<void(const Shape&)> onShape;
    std::function<void(const Layer&)> onLayer;
    std::function<void(const Layer&)> onSelection;
};

// Shared entries so that a callback may unsubscribe (itself or others) while announcing.
std::map<std::int64_t, std::shared_ptr<Entry>>& Registry()
{
    static std::map<std::int64_t, std::shared_ptr<Entry>> registry;
    return registry;
}

std::int64_t Add(std::shared_ptr<Entry> entry)
{
    // Tokens start at 1, so 0 is left to mean an inactive Subscription.
    static std::int64_t next = 0;
    Registry().emplace(++next, std::move(entry));
    return next;
}

std::vector<std::weak_ptr<Entry>> Snapshot()
{
    // A weak copy per entry: an entry erased by a callback mid-walk fails to lock and is skipped,
    // while the running entry stays alive through its own local lock.
    std::vector<std::weak_ptr<Entry>> out;
    for (auto& [token, entry] : Registry())
        out.push_back(entry);
    return out;
}

}  // namespace

Subscription& Subscription::operator=(Subscription&& other) noexcept
{
    if (this != &other) {
        // Ends this object's own subscription before taking the other's token; zeroing the other's
        // token keeps its destructor from erasing the entry.
        reset();
        token_ = other.token_;
        other.token_ = 0;
    }
    return *this;
}

void Subscription::reset()
{
    if (token_ != 0)
        Registry().erase(token_);
    token_ = 0;
}

Subscription OnShapeRemoved(std::function<void(const Shape&)> callback)
{
    auto entry = std::make_shared<Entry>();
    entry->onShape = std::move(callback);
    return Subscription(Add(std::move(entry)));
}

Subscription OnLayerDestroyed(std::function<void(const Layer&)> callback)
{
    auto entry = std::make_shared<Entry>();
    entry->onLayer = std::move(callback);
    return Subscription(Add(std::move(entry)));
}

Subscription OnSelectionChanged(std::function<void(const Layer&)> callback)
{
    auto entry = std::make_shared<Entry>();
    entry->onSelection = std::move(callback);
    return Subscription(Add(std::move(entry)));
}

namespace detail {

void AnnounceShapeRemoved(const Shape& shape)
{
    // Nobody listens, so no snapshot is built.
    if (Registry().empty())
        return;
    for (auto& weak : Snapshot())
        if (auto entry = weak.lock(); entry && entry->onShape)
            entry->onShape(shape);
}

void AnnounceLayerDestroyed(const Layer& layer)
{
    if (Registry().empty())
        return;
    for (auto& weak : Snapshot())
        if (auto entry = weak.lock(); entry && entry->onLayer)
            entry->onLayer(layer);
}

void AnnounceSelectionChanged(const Layer& layer)
{
    if (Registry().empty())
        return;
    for (auto& weak : Snapshot())
        if (auto entry = weak.lock(); entry && entry->onSelection)
            entry->onSelection(layer);
}

}  // namespace detail
}  // namespace gis
