/*
 * Tests the components that connect scene objects to the level event bus: a notifier that raises a
 * code, listeners that react to codes, and a component that keeps its object hidden until an event
 * arrives. The bus is static and outlives each test, so the fixture empties it before and after.
 * Components register as the scene brings them to life, so the tests choose when an object is
 * active and advance frames by calling Step themselves. Captured log lines show which failures are
 * reported.
 */
#include "core/ObjectHolder.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "events/ActivateOnlyRaiseEvent.h"
#include "events/EventCodes.h"
#include "events/LevelEventHandler.h"
#include "events/LevelEventListeners.h"
#include "events/LevelEventNotifier.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace Orvelle::Events;

class EventComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        LevelEventHandler::RemoveAllAction();
        scene.MakeCurrent();
        // Lets the steps of 0.25 and 0.5 seconds used below count in full instead of being cut to
        // a smaller limit.
        scene.time().maximumDeltaTime = 1.0f;
    }
    // Registered lambdas point into the fixture, so they must be off the bus before it is
    // destroyed.
    void TearDown() override { LevelEventHandler::RemoveAllAction(); }

    // Registers a parameter listener that keeps what the raise passed.
    void RecordParameters(EventCodeValue code) {
        LevelEventHandler::AddNewActionEvent(
            code, LevelEventHandler::ParameterAction::Lambda(this, [this](EventParameters parameters) {
                ++raises;
                // Copied so that a test can inspect the objects after the raise has returned; each
                // raise replaces the previous content.
                received.assign(parameters.begin(), parameters.end());
            }));
    }

    engine::Scene scene;
    engine::LogCapture log;
    std::vector<engine::Object*> received;
    int raises = 0;
};

TEST_F(EventComponentsTest, NotifierRaisesItsCodeWithItsObjectsAfterItsOwnSubscribers) {
    RecordParameters(LevelEventCode::OnWinLevel);
    auto& notifier = scene.CreateGameObject("notifier").AddComponent<LevelEventNotifier>();
    notifier.m_EventCode = {"Orvelle.Events.LevelEventCode", "OnWinLevel"};
    // Starts at -1 to tell a subscriber that never ran from one that ran while `raises` was still
    // 0.
    int raisesSeenBySubscriber = -1;
    notifier.onRaiseEvent.Subscribe(engine::Delegate<void(LevelEventNotifier&)>::Lambda(
        this, [this, &raisesSeenBySubscriber](LevelEventNotifier&) { raisesSeenBySubscriber = raises; }));

    notifier.RaiseEvent();
    EXPECT_EQ(raises, 1);
    // The subscriber saw 0 raises, so onRaiseEvent fires before the code goes to the bus.
    EXPECT_EQ(raisesSeenBySubscriber, 0);
    EXPECT_TRUE(received.empty());

    engine::GameObject& gone = scene.CreateGameObject("gone");
    notifier.parameterObjects = {&notifier.gameObject(), &gone, &notifier};
    scene.Destroy(gone);
    notifier.RaiseEvent();
    // The destroyed object arrives as null in its old place, so the positions of the other
    // parameters do not shift.
    EXPECT_EQ(received, (std::vector<engine::Object*>{&notifier.gameObject(), nullptr, &notifier}));
}

TEST_F(EventComponentsTest, NotifierWithAnUnknownCodeLogsAndRaisesNothing) {
    RecordParameters(LevelEventCode::OnWinLevel);
    auto& notifier = scene.CreateGameObject("exit door").AddComponent<LevelEventNotifier>();
    notifier.m_EventCode = {"Orvelle.Events.LevelEventCode", "OnWin"};
    int subscriberCalls = 0;
    notifier.onRaiseEvent.Subscribe(engine::Delegate<void(LevelEventNotifier&)>::Lambda(
        &subscriberCalls, [&subscriberCalls](LevelEventNotifier&) { ++subscriberCalls; }));

    notifier.RaiseEvent();

    // The notifier's own subscribers still run; an unresolved code stops only the raise on the
    // bus.
    EXPECT_EQ(subscriberCalls, 1);
    EXPECT_EQ(raises, 0);
    // One line names both the object and the bad code, enough to find the faulty setup in a scene.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("exit door"));
    EXPECT_TRUE(log.Contains("OnWin"));
}

TEST_F(EventComponentsTest, ListenersMatchEventCodesByMemberNameOnly) {
    auto& listeners = scene.CreateGameObject("listeners").AddComponent<LevelEventListeners>();
    listeners.listEvents.emplace_back("Orvelle.Events.PlayerEventCode", "OnLockControl");
    // The match is exact and case-sensitive, and the enumeration is not part of it, so equal
    // member names from two enumerations could not be told apart here.
    EXPECT_TRUE(listeners.ContainsEvent("OnLockControl"));
    EXPECT_FALSE(listeners.ContainsEvent("onLockControl"));
    EXPECT_FALSE(listeners.ContainsEvent("Orvelle.Events.PlayerEventCode"));
}

TEST_F(EventComponentsTest, ListenersSkipATupleWithAnUnknownCodeAndRegisterTheRest) {
    engine::GameObject& object = scene.CreateGameObject("listeners");
    object.SetActive(false); // so the tuples are in place before it is created
    auto& listeners = object.AddComponent<LevelEventListeners>();
    listeners.listEvents.emplace_back("Orvelle.Events.LevelEventCode", "OnWinLevel");
    listeners.listEvents.emplace_back("Orvelle.Events.LevelEventCode", "Won");
    listeners.listEvents.emplace_back("Orvelle.Events.PlayerEventCode", "OnLockControl");
    int calls[3] = {};
    for (int i = 0; i < 3; ++i)
        listeners.listEvents[i].sceneEvent.AddListener(
            engine::Delegate<void()>::Lambda(&calls[i], [count = &calls[i]] { ++*count; }));
    // Activation creates the component, which then reads the tuples. Entries 0 and 2 register,
    // while entry 1 is logged with its index and does not stop the one after it.
    object.SetActive(true);

    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("listEvents[1]"));
    EXPECT_TRUE(log.Contains("Won"));
    LevelEventHandler::Invoke(LevelEventCode::OnWinLevel);
    LevelEventHandler::Invoke(PlayerEventCode::OnLockControl);
    EXPECT_EQ(calls[0], 1);
    EXPECT_EQ(calls[1], 0);
    EXPECT_EQ(calls[2], 1);
}

class ActivateOnlyRaiseEventTest : public EventComponentsTest {
protected:
    // Returns with the object already hidden and the component listening. Set up anything the
    // component reads at its start before the step, as is done here for the behaviour.
    ActivateOnlyRaiseEvent& MakeHidden(ActivateOnlyRaiseEvent::ActivateBehaviour behaviour) {
        auto& hidden = scene.CreateGameObject("reward").AddComponent<ActivateOnlyRaiseEvent>();
        hidden.activateBehaviour = behaviour;
        hidden.onActiveEvent.AddListener(engine::Delegate<void()>::Lambda(this, [this] { ++activations; }));
        scene.Step(0.25f);
        return hidden;
    }
    int activations = 0;
};

TEST_F(ActivateOnlyRaiseEventTest, ImmediatelyShowsTheObjectOnEveryRaise) {
    auto& hidden = MakeHidden(ActivateOnlyRaiseEvent::ActivateBehaviour::Immediately);
    EXPECT_FALSE(hidden.gameObject().activeSelf());
    EXPECT_FALSE(hidden.DrawDelayTime());

    LevelEventHandler::Invoke(LevelEventCode::OnWinLevel); // same number, other enumeration
    EXPECT_FALSE(hidden.gameObject().activeSelf());
    LevelEventHandler::Invoke(GameplayEventCode::OnUnlockNewToilet);
    EXPECT_TRUE(hidden.gameObject().activeSelf());
    // The object is already active, yet onActiveEvent fires again: two raises give two
    // activations.
    LevelEventHandler::Invoke(GameplayEventCode::OnUnlockNewToilet);
    EXPECT_EQ(activations, 2);
}

TEST_F(ActivateOnlyRaiseEventTest, ObjectThatStartsInactiveNeverRegisters) {
    engine::GameObject& object = scene.CreateGameObject("reward");
    // Deactivated before the component is added, so the component is never created and the bus
    // gets no entry for the code.
    object.SetActive(false);
    object.AddComponent<ActivateOnlyRaiseEvent>();
    scene.Step(0.25f);
    EXPECT_FALSE(LevelEventHandler::IsEventExist(GameplayEventCode::OnUnlockNewToilet));
}

TEST_F(ActivateOnlyRaiseEventTest, DestroyedComponentIsNotCalled) {
    auto& hidden = MakeHidden(ActivateOnlyRaiseEvent::ActivateBehaviour::Immediately);
    scene.Destroy(hidden.gameObject());
    // The step lets the deletion finish, so the raise meets a registration whose owner is gone. It
    // is skipped without a log line.
    scene.Step(0.25f);
    LevelEventHandler::Invoke(GameplayEventCode::OnUnlockNewToilet);
    EXPECT_EQ(activations, 0);
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(ActivateOnlyRaiseEventTest, DelayShowsTheObjectAfterDelayTimeOfGameTime) {
    // Both delay tests create the holder first, on an object of its own that stays active while
    // the reward is hidden.
    scene.CreateGameObject("holder").AddComponent<ObjectHolder>();
    auto& hidden = MakeHidden(ActivateOnlyRaiseEvent::ActivateBehaviour::Delay);
    EXPECT_TRUE(hidden.DrawDelayTime());

    LevelEventHandler::Invoke(GameplayEventCode::OnUnlockNewToilet);
    // Three steps give 0.75 seconds of game time. The two paused steps add nothing, and the last
    // one brings the total to 1.0, where the object appears. Counting real frames instead would
    // reach 1.25 during the pause and show it too early.
    for (int frame = 0; frame < 3; ++frame)
        scene.Step(0.25f);
    scene.time().timeScale = 0.0f; // paused game time holds the delay
    scene.Step(0.25f);
    scene.Step(0.25f);
    EXPECT_FALSE(hidden.gameObject().activeSelf());
    scene.time().timeScale = 1.0f;
    scene.Step(0.25f);
    EXPECT_TRUE(hidden.gameObject().activeSelf());
    EXPECT_EQ(activations, 1);
}

TEST_F(ActivateOnlyRaiseEventTest, DelayOutlivedByItsComponentDoesNothing) {
    scene.CreateGameObject("holder").AddComponent<ObjectHolder>();
    auto& hidden = MakeHidden(ActivateOnlyRaiseEvent::ActivateBehaviour::Delay);
    hidden.delayTime = 0.5f;
    LevelEventHandler::Invoke(GameplayEventCode::OnUnlockNewToilet);
    // Destroyed while the delay is pending. The two steps then cover 1.0 second, twice the delay,
    // so it runs out with no component left to act on.
    scene.Destroy(hidden.gameObject());
    scene.Step(0.5f);
    scene.Step(0.5f);
    EXPECT_EQ(activations, 0);
}

} // namespace
