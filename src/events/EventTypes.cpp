/*
 * Makes the event components and structs known to the type registry under the names given here,
 * and fills the event-code registry with the three enumerations. It also lists the fields of
 * LifeCycleEvent that content can set.
 */
#include "events/EventTypes.h"

#include "engine/content/TypeRegistry.h"
#include "events/ActivateOnlyRaiseEvent.h"
#include "events/ContactCallbacks.h"
#include "events/ContactEvents.h"
#include "events/EventCode.h"
#include "events/EventCodes.h"
#include "events/LevelEventListeners.h"
#include "events/LevelEventNotifier.h"
#include "events/LifeCycleEvent.h"
#include "events/TouchInteractionCallback.h"

void RegisterEventTypes(engine::TypeRegistry& registry) {
    registry.Register<Orvelle::Events::TouchInteractionCallback>("TouchInteractionCallback");
    using namespace Orvelle::Events;
    // These go into the process-wide event-code registry, not into the registry passed in. They
    // must be there before a LevelEventListeners is created or a LevelEventNotifier raises, since
    // both resolve names then and would only log an error for an unknown family. Running this
    // again adds no duplicate families.
    EventCodeRegistry::Register<LevelEventCode>();
    EventCodeRegistry::Register<GameplayEventCode>();
    EventCodeRegistry::Register<PlayerEventCode>();

    registry.Register<EventCode>("EventCode");
    registry.Register<LevelEventListeners::EventTuple>("EventTuple");
    registry.Register<LevelEventListeners>("LevelEventListeners");
    registry.Register<LevelEventNotifier>("LevelEventNotifier");
    registry.Register<ActivateOnlyRaiseEvent>("ActivateOnlyRaiseEvent");
    registry.Register<LifeCycleEvent>("LifeCycleEvent");
    registry.Register<TriggerContactCallback>("TriggerContactCallback");
    registry.Register<CollisionContactCallback>("CollisionContactCallback");
    registry.Register<TriggerEvent>("TriggerEvent");
    registry.Register<ColliderEvent>("ColliderEvent");
}

// Binds only the scene-bound events; those that code subscribes to, such as onCreated, are not
// fields.
void Orvelle::Events::LifeCycleEvent::Reflect(engine::TypeBuilder<LifeCycleEvent>& t) {
    t.Field("onCreatedEvent", &LifeCycleEvent::onCreatedEvent)
        .Field("onActivatedEvent", &LifeCycleEvent::onActivatedEvent)
        .Field("onStartedEvent", &LifeCycleEvent::onStartedEvent)
        .Field("onDeactivatedEvent", &LifeCycleEvent::onDeactivatedEvent)
        .Field("onRemovedEvent", &LifeCycleEvent::onRemovedEvent);
}
