/*
 * Runs the active state of a machine and moves to another when one of its events fires.
 * Controller::Update polls the current state's events; a raised Triggered passes through the
 * transition's OnTriggered to State::OnTransitionTriggered, which has the controller stop this
 * state and start the target. A state forwards a trigger only while its eventCallback is set, from
 * the last steps of Start to the last steps of Stop.
 */
#include "flow/StateMachine.h"

namespace Tessmark::StateMachine {

using Machine = StateMachine;

void Machine::ActionBehaviour::Enable() {
    Behaviour::Enable();
    if (m_EnableAction)
        m_EnableAction();
}

void Machine::ActionBehaviour::Disable() {
    Behaviour::Disable();
    if (m_DisableAction)
        m_DisableAction();
}

void Machine::ActionBehaviour::Update() {
    if (m_UpdateAction)
        m_UpdateAction();
}

void Machine::PredicateEvent::Update() {
    if (predicate && predicate())
        Trigger();
}

void Machine::ManualEvent::InvokeTrigger() {
    if (Enabled())
        Trigger();
}

void Machine::State::Transition::Sub() {
    // The flag keeps one subscription per transition, so a second Sub before an UnSub cannot make
    // one trigger switch twice.
    if (!triggerEvent || m_Subscribed)
        return;
    triggerEvent->Triggered.Subscribe<&Transition::OnTriggered>(this);
    m_Subscribed = true;
}

void Machine::State::Transition::UnSub() {
    if (!triggerEvent || !m_Subscribed)
        return;
    triggerEvent->Triggered.Unsubscribe<&Transition::OnTriggered>(this);
    m_Subscribed = false;
}

Machine::State::Transition& Machine::State::AddTransition(Event& triggerEvent, State& targetState) {
    return *transitions.emplace_back(std::make_unique<Transition>(&triggerEvent, &targetState));
}

void Machine::State::Start(IEventCallback* callback) {
    for (auto& t : transitions)
        t->EventTriggered.Subscribe<&State::OnTransitionTriggered>(this);
    if (behaviour)
        behaviour->Enable();
    for (auto& t : transitions)
        if (t->TriggerEvent())
            t->TriggerEvent()->Enable();
    for (auto& t : transitions)
        t->Sub();
    // Set after the events are enabled, so a trigger raised during the steps above finds no
    // callback and switches nothing; a StateStarted handler can already cause a switch.
    eventCallback = callback;
    StateStarted.Invoke(*this);
}

void Machine::State::Update() {
    if (behaviour)
        behaviour->Update();
    // By index: a switch made by one event leaves the list as it is, and the rest still update.
    for (size_t i = 0; i < transitions.size(); ++i)
        if (Event* e = transitions[i]->TriggerEvent())
            e->Update();
}

void Machine::State::Stop() {
    if (behaviour)
        behaviour->Disable();
    for (auto& t : transitions)
        if (t->TriggerEvent())
            t->TriggerEvent()->Disable();
    for (auto& t : transitions)
        t->UnSub();
    for (auto& t : transitions)
        t->EventTriggered.Unsubscribe<&State::OnTransitionTriggered>(this);
    eventCallback = nullptr;
    StateEnded.Invoke(*this);
}

void Machine::State::OnTransitionTriggered(Transition& transition) {
    if (eventCallback)
        eventCallback->StateChanged(transition.TargetState());
}

void Machine::Controller::Start(State* state) {
    // The old state is stopped first, so a state that restarts itself subscribes afresh. A null
    // target leaves nothing to update.
    if (currentState)
        currentState->Stop();
    currentState = state;
    if (currentState)
        currentState->Start(this);
}

void Machine::Controller::Update() {
    if (currentState)
        currentState->Update();
}

void Machine::Controller::Stop() {
    if (currentState)
        currentState->Stop();
}

} // namespace Tessmark::StateMachine
