#pragma once
// Event<Args...>: the list of listeners behind every control's notification (a click, a changed value, an
// ended edit).
//
// Listeners run in the order they were added. Invoke walks a snapshot: a listener added during an invoke runs
// from the next one on, one removed during an invoke is skipped from then on. An exception that escapes a
// listener is reported with the event's source object and the remaining listeners still run.

#include "engine/world.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace garrison {

template <class... A>
class Event {
public:
    using Listener = std::function<void(A...)>;
    using ListenerId = uint64_t;

    // Adds `listener` and returns the id that removes it again.
    ListenerId AddListener(Listener listener) {
        auto entry = std::make_shared<Entry>(Entry{++nextId_, std::move(listener), false});
        entries_.push_back(entry);
        return entry->id;
    }
    // False when no listener has that id.
    bool RemoveListener(ListenerId id) {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i]->id == id) {
                entries_[i]->removed = true;
                entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(i));
                return true;
            }
        return false;
    }
    void RemoveAllListeners() {
        for (auto& e : entries_)
            e->removed = true;
        entries_.clear();
    }
    int GetListenerCount() const { return static_cast<int>(entries_.size()); }

    void Invoke(A... args) const { InvokeFrom(nullptr, args...); }
    // Invokes on behalf of `source`, whose path names the errors that escape a listener.
    void InvokeFrom(const Object* source, A... args) const {
        std::vector<std::shared_ptr<Entry>> snapshot = entries_;
        for (const auto& entry : snapshot) {
            if (entry->removed || !entry->listener) continue;
            Listener call = entry->listener;
            World::Get().Guard(source, "event listener", [&] { call(args...); });
        }
    }

private:
    struct Entry {
        ListenerId id;
        Listener listener;
        bool removed;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    ListenerId nextId_ = 0;
};

} // namespace garrison
