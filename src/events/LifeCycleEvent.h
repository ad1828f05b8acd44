#pragma once
// Relays the life-cycle steps of its scene object as events: created, enabled (onActivated),
// first started, disabled (onDeactivated) and destroyed (onRemoved). Each step invokes the
// scene-bound event of the step first, then the code subscribers in subscription order, whenever
// they subscribed. An object that starts inactive is created when it is first activated.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/events/Event.h"
#include "engine/events/SceneEvent.h"

namespace Orvelle::Events {

class LifeCycleEvent : public engine::Component {
public:
    using StepEvent = engine::Event<void(engine::GameObject&)>;

    StepEvent onCreated;
    StepEvent onActivated;
    StepEvent onStarted;
    StepEvent onDeactivated;
    StepEvent onRemoved;

    engine::SceneEvent onCreatedEvent;
    engine::SceneEvent onActivatedEvent;
    engine::SceneEvent onStartedEvent;
    engine::SceneEvent onDeactivatedEvent;
    engine::SceneEvent onRemovedEvent;

    void OnCreate() override { Raise(onCreatedEvent, onCreated); }
    void OnEnable() override { Raise(onActivatedEvent, onActivated); }
    void OnStart() override { Raise(onStartedEvent, onStarted); }
    void OnDisable() override { Raise(onDeactivatedEvent, onDeactivated); }
    void OnDestroy() override { Raise(onRemovedEvent, onRemoved); }

    static void Reflect(engine::TypeBuilder<LifeCycleEvent>& t);

private:
    void Raise(engine::SceneEvent& sceneBound, StepEvent& step) {
        sceneBound.Invoke();
        step.Invoke(gameObject());
    }
};

} // namespace Orvelle::Events
