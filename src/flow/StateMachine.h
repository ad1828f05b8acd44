#pragma once
// A state machine assembled in code. A State owns a behaviour (what happens while it is active)
// and an ordered list of transitions; each transition waits for an event (a predicate polled on
// every update, or a manual trigger) and names the state to go to. A Controller holds the current
// state, updates it once per frame on behalf of its owner, and switches synchronously, inside the
// call that raised the event, when a transition fires.
//
// Starting a state: its transitions' handlers join, the behaviour is enabled, then the events are
// enabled and subscribed, then StateStarted is raised. Stopping runs the same steps backwards in
// kind: behaviour disabled, events disabled and unsubscribed, StateEnded. A switch raised during
// an event's dispatch unsubscribes the old state's transitions at once and subscribes the new
// state's for the next raise, so one firing makes exactly one switch.
//
// Pieces are held by pointer: whoever assembles a machine keeps its states, behaviours and events
// alive for as long as a controller runs them, and an event alive while a started state listens to
// it (stop the controller first).

#include "engine/events/Event.h"

#include <functional>
#include <memory>
#include <vector>

namespace Tessmark::StateMachine {

class StateMachine {
public:
    StateMachine() = delete;

    class Behaviour {
    public:
        virtual ~Behaviour() = default;
        bool Enabled() const { return m_Enabled; }
        virtual void Enable() { m_Enabled = true; }
        virtual void Disable() { m_Enabled = false; }
        virtual void Update() {}

    private:
        bool m_Enabled = false;
    };

    class ActionBehaviour : public Behaviour {
    public:
        using Action = std::function<void()>;
        ActionBehaviour() = default;
        ActionBehaviour(Action enableAction, Action disableAction, Action updateAction)
            : m_EnableAction(std::move(enableAction)), m_DisableAction(std::move(disableAction)),
              m_UpdateAction(std::move(updateAction)) {}

        const Action& EnableAction() const { return m_EnableAction; }
        void SetEnableAction(Action action) { m_EnableAction = std::move(action); }
        const Action& DisableAction() const { return m_DisableAction; }
        void SetDisableAction(Action action) { m_DisableAction = std::move(action); }
        const Action& UpdateAction() const { return m_UpdateAction; }
        void SetUpdateAction(Action action) { m_UpdateAction = std::move(action); }

        void Enable() override;
        void Disable() override;
        // Runs whether or not the behaviour is enabled.
        void Update() override;

    private:
        Action m_EnableAction;
        Action m_DisableAction;
        Action m_UpdateAction;
    };

    class Event {
    public:
        virtual ~Event() = default;
        engine::Event<void()> Triggered;
        bool Enabled() const { return m_Enabled; }
        virtual void Enable() { m_Enabled = true; }
        virtual void Disable() { m_Enabled = false; }
        virtual void Update() {}

    protected:
        void Trigger() { Triggered.Invoke(); }

    private:
        bool m_Enabled = false;
    };

    // Fires on every update its predicate holds, enabled or not; a disabled one reaches no
    // transition, since its state's transitions are unsubscribed.
    class PredicateEvent : public Event {
    public:
        explicit PredicateEvent(std::function<bool()> predicate) : predicate(std::move(predicate)) {}
        void Update() override;

    private:
        std::function<bool()> predicate;
    };

    // Fires when invoked while enabled; an invocation while disabled is lost.
    class ManualEvent : public Event {
    public:
        void InvokeTrigger();
    };

    class State {
    public:
        class IEventCallback {
        public:
            virtual ~IEventCallback() = default;
            virtual void StateChanged(State* targetState) = 0;
        };

        class Transition {
        public:
            Transition(Event* triggerEvent, State* targetState)
                : triggerEvent(triggerEvent), targetState(targetState) {}
            Transition(const Transition&) = delete;
            Transition& operator=(const Transition&) = delete;
            ~Transition() { UnSub(); }

            engine::Event<void(Transition&)> EventTriggered;
            Event* TriggerEvent() const { return triggerEvent; }
            State* TargetState() const { return targetState; }
            void Sub();
            void UnSub();

        private:
            void OnTriggered() { EventTriggered.Invoke(*this); }
            Event* triggerEvent;
            State* targetState;
            bool m_Subscribed = false;
        };

        explicit State(Behaviour* behaviour) : behaviour(behaviour) {}
        State(const State&) = delete;
        State& operator=(const State&) = delete;

        engine::Event<void(State&)> StateStarted;
        engine::Event<void(State&)> StateEnded;

        Behaviour* GetBehaviour() const { return behaviour; }
        void SetBehaviour(Behaviour* newBehaviour) { behaviour = newBehaviour; }
        std::vector<std::unique_ptr<Transition>>& Transitions() { return transitions; }
        Transition& AddTransition(Event& triggerEvent, State& targetState);

        void Start(IEventCallback* callback);
        void Update();
        void Stop();

    private:
        void OnTransitionTriggered(Transition& transition);

        Behaviour* behaviour;
        IEventCallback* eventCallback = nullptr;
        std::vector<std::unique_ptr<Transition>> transitions;
    };

    class Controller : public State::IEventCallback {
    public:
        State* CurrentState() const { return currentState; }
        // Stops the current state, if any, and starts state; a state may restart itself.
        void Start(State* state);
        void Update();
        // Stops the current state, which stays current.
        void Stop();
        void StateChanged(State* newState) override { Start(newState); }

    private:
        State* currentState = nullptr;
    };
};

} // namespace Tessmark::StateMachine
