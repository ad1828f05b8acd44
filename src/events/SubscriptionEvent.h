#pragma once
// A plain subscribable notification without arguments. Subscribing twice calls twice;
// Unsubscribe removes the last-added occurrence; removing an absent listener does nothing.

#include "engine/events/Event.h"

namespace Tessmark {

class SubscriptionEvent {
public:
    using Listener = engine::Delegate<void()>;

    void Subscribe(const Listener& listener) { sEvent.Subscribe(listener); }
    void Unsubscribe(const Listener& listener) { sEvent.Unsubscribe(listener); }
    void Invoke() { sEvent.Invoke(); }

private:
    engine::Event<void()> sEvent;
};

} // namespace Tessmark
