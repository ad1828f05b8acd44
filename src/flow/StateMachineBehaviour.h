#pragma once
// A component-based state machine for scene content: states, their behaviours and the events that
// switch them are components wired by authored references, and a controller runs one state at a
// time. Obsolete: new code uses the code state machine (flow/StateMachine.h), which replaces it.
//
// Every state subscribes its transitions when it is created, so events of states that are not
// current still fire; only the current state's ChangeState reaches the controller, so they change
// nothing. A state without a behaviour is entered and left as usual and simply does nothing per
// frame.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/events/Event.h"

#include <vector>

namespace Tessmark::StateMachineBehaviour {

class StateBehaviour : public engine::Component {
public:
    virtual void UpdateBehaviour() = 0;
    virtual void OnBehaviourEnable() {}
    virtual void OnBehaviourDisable() {}
};

class StateEvent : public engine::Component {
public:
    engine::Event<void()> Triggered;
    virtual void EnableTrigger() {}
    virtual void DisableTrigger() {}

protected:
    void Trigger() { Triggered.Invoke(); }
};

class State : public engine::Component {
public:
    struct EventTriggerTransition {
        engine::Ref<StateEvent> Event;
        engine::Ref<State> NewState;

        void Subscribe(const engine::Delegate<void(State*)>& newCallback);
        void UnSub();

        static void Reflect(engine::TypeBuilder<EventTriggerTransition>& t);

    private:
        void OnTriggered();
        engine::Delegate<void(State*)> callback;
        bool subscribed = false;
    };

    engine::Event<void(State*)> ChangeState;
    engine::Ref<StateBehaviour> Behaviour;
    std::vector<EventTriggerTransition> TriggerTransitions;

    void EnterState();
    void LeaveState();

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<State>& t);

private:
    void RaiseChangeState(State* newState) { ChangeState.Invoke(newState); }
};

class StateMachineController : public engine::Component {
public:
    engine::Ref<State> entryState;

    State* CurrentState() const { return currentState.Get(); }

    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<StateMachineController>& t);

private:
    void OnChangeState(State* newState);
    engine::Ref<State> currentState;
};

} // namespace Tessmark::StateMachineBehaviour
