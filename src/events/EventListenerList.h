#pragma once
// The listeners of one code on the level event bus, called in the order they were added; adding
// one twice calls it twice.
//
// A listener may name the object it belongs to. Components register on the bus for their whole
// life and never unregister, so once the owner is destroyed its listener is skipped, and it is
// dropped at the next add or at the end of the next raise. A listener without an owner lives as
// long as the list.
//
// Raising allocates nothing. A listener added during a raise is first called by the next raise;
// listeners removed during a raise are not called any more. A listener that throws stops the raise
// and the failure reaches the raiser.

#include "engine/core/Ref.h"
#include "engine/events/Delegate.h"

#include <cstddef>
#include <vector>

namespace Orvelle::Events {

template <class... Args> class EventListenerList {
public:
    using Callback = engine::Delegate<void(Args...)>;

    void AddListener(const Callback& callback, engine::Object* owner = nullptr) {
        if (m_raising == 0)
            DropDeadListeners();
        m_listeners.push_back({callback, engine::Ref<engine::Object>(owner), owner != nullptr});
    }

    void RemoveAllListeners() {
        if (m_raising == 0) {
            m_listeners.clear();
            return;
        }
        for (Listener& listener : m_listeners)
            listener.callback = Callback();
    }

    void Invoke(Args... args) {
        RaiseScope scope(*this);
        const size_t count = m_listeners.size();
        for (size_t i = 0; i < count && i < m_listeners.size(); ++i) {
            if (!m_listeners[i].IsLive())
                continue;
            // A copy, because the listener may add listeners and so move the list.
            Callback callback = m_listeners[i].callback;
            callback(args...);
        }
    }

    size_t listenerCount() const {
        size_t live = 0;
        for (const Listener& listener : m_listeners)
            live += listener.IsLive();
        return live;
    }

private:
    struct Listener {
        Callback callback;
        engine::Ref<engine::Object> owner;
        bool owned;
        bool IsLive() const { return callback && (!owned || owner); }
    };

    struct RaiseScope {
        explicit RaiseScope(EventListenerList& list) : list(list) { ++list.m_raising; }
        ~RaiseScope() {
            if (--list.m_raising == 0)
                list.DropDeadListeners();
        }
        EventListenerList& list;
    };

    void DropDeadListeners() {
        std::erase_if(m_listeners, [](const Listener& listener) { return !listener.IsLive(); });
    }

    std::vector<Listener> m_listeners;
    int m_raising = 0;
};

using ActionEvent = EventListenerList<>;

} // namespace Orvelle::Events
