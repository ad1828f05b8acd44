/*
 * Turns trigger volume contacts and elapsed time into Trigger() calls. The two volume events
 * subscribe in OnCreate and unsubscribe in OnDestroy, with their tag test applied on each contact;
 * the delay runs as a routine on the event itself.
 */
#include "flow/StateEvents.h"

#include "engine/content/TypeRegistry.h"
#include "flow/CommonRoutine.h"

namespace Tessmark::StateMachineBehaviour {

// Null when the field is empty or its component does not implement the interface.
ITriggerVolume* AsTriggerVolume(const engine::Ref<engine::Component>& component) {
    return dynamic_cast<ITriggerVolume*>(component.Get());
}

void EnterTrigger::Reflect(engine::TypeBuilder<EnterTrigger>& t) {
    t.Field("trigger", &EnterTrigger::trigger).Field("tagCompare", &EnterTrigger::tagCompare);
}

void EnterTrigger::OnCreate() {
    if (ITriggerVolume* volume = AsTriggerVolume(trigger)) {
        volume->VolumeEntered().Subscribe<&EnterTrigger::OnEntered>(this);
        // Remembers the volume actually joined, so OnDestroy leaves that one even if trigger has
        // been pointed elsewhere since.
        subscribedVolume = trigger;
    }
}

void EnterTrigger::OnDestroy() {
    if (ITriggerVolume* volume = AsTriggerVolume(subscribedVolume))
        volume->VolumeEntered().Unsubscribe<&EnterTrigger::OnEntered>(this);
    subscribedVolume = nullptr;
}

void EnterTrigger::OnEntered(engine::GameObject& other) {
    if (tagCompare.empty() || other.CompareTag(tagCompare))
        Trigger();
}

void ExitTrigger::Reflect(engine::TypeBuilder<ExitTrigger>& t) {
    t.Field("trigger", &ExitTrigger::trigger).Field("tagCompare", &ExitTrigger::tagCompare);
}

void ExitTrigger::OnCreate() {
    if (ITriggerVolume* volume = AsTriggerVolume(trigger)) {
        volume->VolumeExited().Subscribe<&ExitTrigger::OnExited>(this);
        subscribedVolume = trigger;
    }
}

void ExitTrigger::OnDestroy() {
    if (ITriggerVolume* volume = AsTriggerVolume(subscribedVolume))
        volume->VolumeExited().Unsubscribe<&ExitTrigger::OnExited>(this);
    subscribedVolume = nullptr;
}

void ExitTrigger::OnExited(engine::GameObject& other) {
    if (tagCompare.empty() || other.CompareTag(tagCompare))
        Trigger();
}

void WaitTrigger::Reflect(engine::TypeBuilder<WaitTrigger>& t) {
    t.Field("time", &WaitTrigger::time);
}

void WaitTrigger::EnableTrigger() {
    // Ends a delay still running, so two cannot both fire: with time 1, entries at 0 and 0.6
    // seconds give one Trigger at about 1.6.
    StopAllRoutines();
    StartRoutine(CommonRoutine::Delay(time, false, [this] { Trigger(); }));
}

} // namespace Tessmark::StateMachineBehaviour
