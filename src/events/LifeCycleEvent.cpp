/*
 * Binds the five scene-bound events of LifeCycleEvent to the field names content uses, leaving out
 * the ones that code subscribes to.
 */
#include "events/LifeCycleEvent.h"

namespace Orvelle::Events {

void LifeCycleEvent::Reflect(engine::TypeBuilder<LifeCycleEvent>& t) {
    t.Field("onCreatedEvent", &LifeCycleEvent::onCreatedEvent)
        .Field("onActivatedEvent", &LifeCycleEvent::onActivatedEvent)
        .Field("onStartedEvent", &LifeCycleEvent::onStartedEvent)
        .Field("onDeactivatedEvent", &LifeCycleEvent::onDeactivatedEvent)
        .Field("onRemovedEvent", &LifeCycleEvent::onRemovedEvent);
}

} // namespace Orvelle::Events
