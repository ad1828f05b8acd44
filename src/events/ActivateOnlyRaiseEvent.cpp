/*
 * Hides the object at start and shows it again when eventCode is raised. OnStart registers
 * ActiveSceneObject with LevelEventHandler; a raise then reaches Activate directly or through a
 * delayed routine on the ObjectHolder.
 */
#include "events/ActivateOnlyRaiseEvent.h"

#include "core/ObjectHolder.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "events/LevelEventHandler.h"
#include "flow/CommonRoutine.h"

namespace Orvelle::Events {

void ActivateOnlyRaiseEvent::OnStart() {
    LevelEventHandler::AddNewActionEvent<&ActivateOnlyRaiseEvent::ActiveSceneObject>(eventCode, this);
    gameObject().SetActive(false);
}

void ActivateOnlyRaiseEvent::ActiveSceneObject() {
    if (activateBehaviour == ActivateBehaviour::Immediately) {
        Activate();
        return;
    }
    // This object is hidden, so the delay runs on the holder, whose object stays active.
    engine::Component* holder = ObjectHolder::Instance();
    // Without a holder the raise is dropped: the object stays as it is and onActiveEvent is not
    // invoked.
    if (!holder) {
        engine::Log::Error("ActivateOnlyRaiseEvent on '" + gameObject().name() +
                           "': no ObjectHolder in the scene to run the delay");
        return;
    }
    // The object may be destroyed during the delay; Get then yields null and the routine does
    // nothing.
    engine::Ref<ActivateOnlyRaiseEvent> self(this);
    // Each raise starts its own routine: with delayTime 3, raises at 0 and 1 seconds invoke
    // onActiveEvent at about 3 and 4.
    holder->StartRoutine(Tessmark::CommonRoutine::Delay(delayTime, false, [self] {
        if (ActivateOnlyRaiseEvent* alive = self.Get())
            alive->Activate();
    }));
}

// Shows the object before invoking the event, so listeners find it already active.
void ActivateOnlyRaiseEvent::Activate() {
    gameObject().SetActive(true);
    onActiveEvent.Invoke();
}

void ActivateOnlyRaiseEvent::Reflect(engine::TypeBuilder<ActivateOnlyRaiseEvent>& t) {
    t.Field("activateBehaviour", &ActivateOnlyRaiseEvent::activateBehaviour)
        .Field("delayTime", &ActivateOnlyRaiseEvent::delayTime)
        .Field("eventCode", &ActivateOnlyRaiseEvent::eventCode)
        .Field("onActiveEvent", &ActivateOnlyRaiseEvent::onActiveEvent)
        .template Method<&ActivateOnlyRaiseEvent::ActiveSceneObject>("ActiveSceneObject");
}

} // namespace Orvelle::Events
