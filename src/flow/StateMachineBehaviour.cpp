/*
 * Switches scene states through two layers of events. A StateEvent raises Triggered, the
 * transition hands its NewState to its owner's RaiseChangeState, and that state's ChangeState
 * reaches the controller if the state is current. Transitions stay subscribed from OnCreate to
 * OnDestroy, while the controller moves its ChangeState subscription from state to state.
 */
#include "flow/StateMachineBehaviour.h"

#include "engine/content/TypeRegistry.h"

namespace Tessmark::StateMachineBehaviour {

void State::EventTriggerTransition::Reflect(engine::TypeBuilder<EventTriggerTransition>& t) {
    t.Field("Event", &EventTriggerTransition::Event).Field("NewState", &EventTriggerTransition::NewState);
}

void State::EventTriggerTransition::Subscribe(const engine::Delegate<void(State*)>& newCallback) {
    // The callback is replaced on every call, but the handler joins the event once. That
    // subscription holds this transition's address, so TriggerTransitions must not be resized
    // between OnCreate and OnDestroy.
    callback = newCallback;
    if (StateEvent* e = Event.Get(); e && !subscribed) {
        e->Triggered.Subscribe<&EventTriggerTransition::OnTriggered>(this);
        subscribed = true;
    }
}

void State::EventTriggerTransition::UnSub() {
    if (StateEvent* e = Event.Get(); e && subscribed)
        e->Triggered.Unsubscribe<&EventTriggerTransition::OnTriggered>(this);
    subscribed = false;
}

void State::EventTriggerTransition::OnTriggered() {
    if (callback)
        callback(NewState.Get());
}

void State::Reflect(engine::TypeBuilder<State>& t) {
    t.Field("Behaviour", &State::Behaviour).Field("TriggerTransitions", &State::TriggerTransitions);
}

void State::OnCreate() {
    for (EventTriggerTransition& transition : TriggerTransitions)
        transition.Subscribe(engine::Delegate<void(State*)>::Of<&State::RaiseChangeState>(this));
}

void State::OnDestroy() {
    for (EventTriggerTransition& transition : TriggerTransitions)
        transition.UnSub();
}

void State::EnterState() {
    if (StateBehaviour* behaviour = Behaviour.Get())
        behaviour->OnBehaviourEnable();
    for (EventTriggerTransition& transition : TriggerTransitions)
        if (StateEvent* e = transition.Event.Get())
            e->EnableTrigger();
}

void State::LeaveState() {
    if (StateBehaviour* behaviour = Behaviour.Get())
        behaviour->OnBehaviourDisable();
    for (EventTriggerTransition& transition : TriggerTransitions)
        if (StateEvent* e = transition.Event.Get())
            e->DisableTrigger();
}

void StateMachineController::Reflect(engine::TypeBuilder<StateMachineController>& t) {
    t.Field("entryState", &StateMachineController::entryState);
}

void StateMachineController::OnStart() {
    State* entry = entryState.Get();
    if (!entry)
        return;
    currentState = entry;
    // The current state and the subscription are in place before EnterState, so a change raised
    // while entering is handled like a later one.
    entry->ChangeState.Subscribe<&StateMachineController::OnChangeState>(this);
    entry->EnterState();
}

// Leaves the old state before entering the new one, so the old behaviour is disabled before the
// next is enabled. A null newState, from a transition without a target, leaves no current state,
// and OnUpdate then does nothing.
void StateMachineController::OnChangeState(State* newState) {
    if (State* old = currentState.Get()) {
        old->LeaveState();
        old->ChangeState.Unsubscribe<&StateMachineController::OnChangeState>(this);
    }
    currentState = newState;
    if (newState) {
        newState->ChangeState.Subscribe<&StateMachineController::OnChangeState>(this);
        newState->EnterState();
    }
}

void StateMachineController::OnUpdate() {
    if (State* state = currentState.Get())
        if (StateBehaviour* behaviour = state->Behaviour.Get())
            behaviour->UpdateBehaviour();
}

void StateMachineController::OnDestroy() {
    if (State* state = currentState.Get()) {
        // Leaving the state here gives its behaviour the matching OnBehaviourDisable when the
        // controller goes away.
        state->LeaveState();
        state->ChangeState.Unsubscribe<&StateMachineController::OnChangeState>(this);
    }
}

} // namespace Tessmark::StateMachineBehaviour
