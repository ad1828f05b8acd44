/*
 * Checks the state machine on its own, with no scene or frames: states, events and the controller
 * are plain objects wired by address. Starting a state enables its behaviour first and its events
 * after; a firing event disables and ends the old state before the next is enabled and started.
 * Predicate events are polled by the controller's Update, manual ones fire when a test calls
 * InvokeTrigger. Noted writes these calls into a shared journal, so that their exact order can be
 * compared.
 */
#include "flow/StateMachine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Machine = Tessmark::StateMachine::StateMachine;
using Lines = std::vector<std::string>;

// A state whose behaviour and start/end note themselves in one journal.
struct Noted {
    Noted(const char* name, Lines& journal)
        : behaviour([&journal, name] { journal.push_back(std::string(name) + " enable"); },
                    [&journal, name] { journal.push_back(std::string(name) + " disable"); },
                    [&journal, name] { journal.push_back(std::string(name) + " update"); }),
          state(&behaviour) {
        state.StateStarted.Subscribe(engine::Delegate<void(Machine::State&)>::Lambda(
            this, [j = &journal, name](Machine::State&) { j->push_back(std::string(name) + " started"); }));
        state.StateEnded.Subscribe(engine::Delegate<void(Machine::State&)>::Lambda(
            this, [j = &journal, name](Machine::State&) { j->push_back(std::string(name) + " ended"); }));
    }
    // Declared before state, which is built with its address and is destroyed first.
    Machine::ActionBehaviour behaviour;
    Machine::State state;
};

struct StateMachineTest : ::testing::Test {
    Lines journal;
    // The journal is declared above because all three write into it; the controller below them is
    // destroyed first, while its states still exist.
    Noted a{"A", journal}, b{"B", journal}, c{"C", journal};
    Machine::Controller controller;
};

TEST_F(StateMachineTest, FirstTransitionWhosePredicateHoldsWinsAndTheRestStillUpdate) {
    int secondPolls = 0;
    Machine::PredicateEvent first([] { return true; });
    Machine::PredicateEvent second([&] {
        ++secondPolls;
        return true;
    });
    a.state.AddTransition(first, b.state);
    a.state.AddTransition(second, c.state);
    controller.Start(&a.state);
    journal.clear();
    controller.Update();
    EXPECT_EQ(controller.CurrentState(), &b.state);
    EXPECT_EQ(secondPolls, 1); // polled in the same pass, to no effect
    // B has no update line: it became active during this pass and is first updated in the next.
    EXPECT_EQ(journal, (Lines{"A update", "A disable", "A ended", "B enable", "B started"}));
}

TEST_F(StateMachineTest, OneFiringMakesOneSwitchEvenWhenStatesShareTheEvent) {
    Machine::ManualEvent go;
    a.state.AddTransition(go, b.state);
    a.state.AddTransition(go, c.state); // same event, later in the list: unsubscribed by the switch
    b.state.AddTransition(go, c.state); // subscribed during the raise: waits for the next one
    controller.Start(&a.state);
    // Either of the other two transitions running in this raise would end in C, so finding B rules
    // both out.
    go.InvokeTrigger();
    EXPECT_EQ(controller.CurrentState(), &b.state);
    go.InvokeTrigger();
    EXPECT_EQ(controller.CurrentState(), &c.state);
}

TEST_F(StateMachineTest, TransitionToTheActiveStateRestartsIt) {
    Machine::ManualEvent again;
    a.state.AddTransition(again, a.state);
    controller.Start(&a.state);
    journal.clear();
    again.InvokeTrigger();
    EXPECT_EQ(journal, (Lines{"A disable", "A ended", "A enable", "A started"}));
    EXPECT_EQ(controller.CurrentState(), &a.state);
    controller.Stop(); // the event goes before the state that listens to it
}

TEST_F(StateMachineTest, StoppedStateStillUpdatesAndIsStoppedAgainByTheNextStart) {
    Machine::ManualEvent go;
    a.state.AddTransition(go, b.state);
    controller.Start(&a.state);
    controller.Stop();
    go.InvokeTrigger(); // disabled with its state: lost
    EXPECT_EQ(controller.CurrentState(), &a.state);
    journal.clear();
    controller.Update();
    controller.Start(&c.state);
    // A was already stopped once, so its behaviour gets a second disable with no enable between; a
    // disable action has to bear that.
    EXPECT_EQ(journal, (Lines{"A update", "A disable", "A ended", "C enable", "C started"}));
}

TEST_F(StateMachineTest, ManualTriggerFromTheEnableActionIsIgnored) {
    Machine::ManualEvent early;
    // Null actions are allowed: the later switch to B disables this behaviour and must skip the
    // missing one.
    Machine::ActionBehaviour eager([&] { early.InvokeTrigger(); }, nullptr, nullptr);
    Machine::State start(&eager);
    start.AddTransition(early, b.state);
    controller.Start(&start);
    EXPECT_EQ(controller.CurrentState(), &start); // events are enabled after the behaviour
    early.InvokeTrigger();
    EXPECT_EQ(controller.CurrentState(), &b.state);
}

TEST(StateMachineEventTest, DisabledPredicateFiresIntoNoTransition) {
    int fired = 0;
    Machine::PredicateEvent always([] { return true; });
    always.Triggered.Subscribe(engine::Delegate<void()>::Lambda(&fired, [p = &fired] { ++*p; }));
    always.Update();
    EXPECT_FALSE(always.Enabled());
    // No state has enabled it, yet polling raises Triggered. A manual event in the same condition
    // stays silent, so the count remains 1.
    EXPECT_EQ(fired, 1);
    Machine::ManualEvent manual;
    manual.Triggered.Subscribe(engine::Delegate<void()>::Lambda(&fired, [p = &fired] { ++*p; }));
    manual.InvokeTrigger();
    EXPECT_EQ(fired, 1);
}

} // namespace
