/*
 * Checks which lifecycle hooks a scene calls, how often and in what order, by comparing recorded
 * text with exact lists. A Recorder component writes one "label:hook" line to the journal for a
 * hook that runs; a test changes the scene, mostly steps it by a frame, then takes the journal and
 * compares. Taking also empties the journal, so each expectation covers just what happened since
 * the previous take, and a take whose result is dropped discards the setup. A recorder's onHook
 * callback lets a test act on the scene from inside a running hook. GoogleTest builds a new
 * fixture for each test, so journal and scene start fresh.
 */
#include "Journal.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

using engine::GameObject;
using engine::Scene;
using test::Lines;
using test::Recorder;

constexpr float kFrame = 0.25f; // one fixed step per frame, exactly representable

class LifecycleTest : public ::testing::Test {
protected:
    // Matching the time passed to Step() gives one "fixed" line per frame; another ratio would
    // change the number of those lines and break the expected lists.
    LifecycleTest() { scene.time().fixedDeltaTime = kFrame; }

    // On an active object outside a batch, AddComponent runs the create and enable hooks before it
    // returns. An onHook set on the returned recorder therefore misses those two and first sees
    // "start".
    Recorder& Add(GameObject& object, const std::string& label) {
        return object.AddComponent<Recorder>(label);
    }

    // Declared before the scene so that it is destroyed after it: whatever is recorded while the
    // scene goes down still has a journal to go to.
    test::Journal journal;
    Scene scene;
};

TEST_F(LifecycleTest, HooksRunInLifeCycleOrder) {
    GameObject& object = scene.CreateGameObject("a");
    Add(object, "a");
    // No step has run yet: create and enable belong to adding the component, while start waits for
    // the first frame.
    EXPECT_EQ(journal.Take(), (Lines{"a:create", "a:enable"}));
    scene.Step(kFrame);
    EXPECT_EQ(journal.Take(), (Lines{"a:start", "a:fixed", "a:update", "a:late"}));
    scene.Step(kFrame);
    EXPECT_EQ(journal.Take(), (Lines{"a:fixed", "a:update", "a:late"}));

    scene.Destroy(object);
    EXPECT_TRUE(journal.Take().empty()) << "destruction waits for the end of the frame";
    scene.Step(kFrame);
    // The frame that ends the object gives it no fixed, update or late call, because it already
    // counts as destroyed when the step begins.
    EXPECT_EQ(journal.Take(), (Lines{"a:disable", "a:destroy"}));
    EXPECT_EQ(scene.objectCount(), 0u);
}

TEST_F(LifecycleTest, InactiveObjectWaitsUntilFirstActivation) {
    GameObject& object = scene.CreateGameObject("a");
    object.SetActive(false);
    Add(object, "a");
    // The child is active itself; only its parent holds it back, so its hooks have to wait as
    // well.
    GameObject& child = scene.CreateGameObject("child", &object.transform());
    Add(child, "child");
    scene.Step(kFrame);
    EXPECT_TRUE(journal.Take().empty());

    object.SetActive(true);
    // Activation walks from parent to child and finishes create and enable for one component
    // before it turns to the next.
    EXPECT_EQ(journal.Take(), (Lines{"a:create", "a:enable", "child:create", "child:enable"}));
    scene.Step(kFrame);
    // The step also runs fixed, update and late; TakeLifeCycle() leaves those out.
    EXPECT_EQ(journal.TakeLifeCycle(), (Lines{"a:start", "child:start"}));

    object.SetActive(false);
    object.SetActive(true);
    EXPECT_EQ(journal.Take(), (Lines{"a:disable", "child:disable", "a:enable", "child:enable"}))
        << "created and started once only";
}

TEST_F(LifecycleTest, NeverActivatedObjectIsDestroyedWithoutHooks) {
    GameObject& object = scene.CreateGameObject("a");
    object.SetActive(false);
    Add(object, "a");
    scene.Destroy(object);
    scene.Step(kFrame);
    EXPECT_TRUE(journal.Take().empty()) << "OnDestroy only follows OnCreate";
}

// Waits before it counts, so starting it adds nothing and each resumed frame adds one. It holds a
// reference to the caller's counter, which must live for as long as the routine can be resumed.
engine::Routine CountFrames(int& frames) {
    for (;;) {
        co_await engine::NextFrame();
        ++frames;
    }
}

TEST_F(LifecycleTest, DeactivatingAParentDisablesTheSubtreeAndStopsItsRoutines) {
    GameObject& parent = scene.CreateGameObject("parent");
    Add(parent, "parent");
    GameObject& child = scene.CreateGameObject("child", &parent.transform());
    Recorder& childRecorder = Add(child, "child");
    GameObject& resting = scene.CreateGameObject("resting", &child.transform());
    // Switched off before it gets its component, so that component is not even created and must
    // stay out of every list below.
    resting.SetActive(false);
    Add(resting, "resting");
    int frames = 0;
    engine::RoutineHandle routine = childRecorder.StartRoutine(CountFrames(frames));
    // Resumes the routine once, which brings frames to 1.
    scene.Step(kFrame);
    journal.Take();

    parent.SetActive(false);
    EXPECT_EQ(journal.Take(), (Lines{"parent:disable", "child:disable"}));
    EXPECT_FALSE(routine.IsRunning());
    // Only the parent's own flag changed. The child keeps its flag, which is why reactivating the
    // parent is enough to bring it back.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());

    parent.SetActive(true);
    EXPECT_EQ(journal.Take(), (Lines{"parent:enable", "child:enable"})) << "'resting' stays inactive";
    scene.Step(kFrame);
    // Had the routine survived or restarted, this step would have made it 2.
    EXPECT_EQ(frames, 1) << "a stopped routine does not come back with its object";
}

TEST_F(LifecycleTest, DisablingAComponentKeepsItsRoutinesAndSkipsItsUpdates) {
    GameObject& object = scene.CreateGameObject("a");
    Recorder& recorder = Add(object, "a");
    int frames = 0;
    engine::RoutineHandle routine = recorder.StartRoutine(CountFrames(frames));
    scene.Step(kFrame);
    journal.Take();

    recorder.SetEnabled(false);
    // Repeating the current state does nothing: the journal below holds a single disable.
    recorder.SetEnabled(false);
    EXPECT_EQ(journal.Take(), (Lines{"a:disable"}));
    EXPECT_FALSE(recorder.isActiveAndEnabled());
    scene.Step(kFrame);
    EXPECT_TRUE(journal.Take().empty());
    EXPECT_TRUE(routine.IsRunning());
    // One count from the step before disabling and one from the step while disabled. Routines
    // depend on the object being active, not on the component being enabled.
    EXPECT_EQ(frames, 2);

    recorder.SetEnabled(true);
    scene.Step(kFrame);
    // No second start, since the component already started in its first frame.
    EXPECT_EQ(journal.Take(), (Lines{"a:enable", "a:fixed", "a:update", "a:late"}));
}

TEST_F(LifecycleTest, ComponentDisabledBeforeItsFirstFrameStartsWhenEnabled) {
    GameObject& object = scene.CreateGameObject("a");
    Recorder& recorder = Add(object, "a");
    recorder.SetEnabled(false);
    scene.Step(kFrame);
    // The step adds nothing: a disabled component is passed over by the start phase, and its start
    // stays pending.
    EXPECT_EQ(journal.Take(), (Lines{"a:create", "a:enable", "a:disable"}));

    recorder.SetEnabled(true);
    scene.Step(kFrame);
    EXPECT_EQ(journal.Take(), (Lines{"a:enable", "a:start", "a:fixed", "a:update", "a:late"}));
}

// The name becomes the test's suffix; batched chooses whether the four objects wake one at a time
// or together.
struct OrderCase {
    const char* name;
    bool batched;
};

class ExecutionOrderTest : public LifecycleTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ExecutionOrderTest, LowerOrderRunsFirstInEveryPhaseThenCreationOrder) {
    {
        // Optional, so that the unbatched case has no batch at all and each AddComponent wakes its
        // component at once.
        std::optional<Scene::ActivationBatch> batch;
        if (GetParam().batched)
            batch.emplace(scene);
        // Creation order disagrees with execution order on purpose. The orders are 5, -10, none
        // given and -10: the two at -10 tie and fall back to creation order, and the plain
        // recorder lands between them and 5.
        scene.CreateGameObject("late").AddComponent<test::OrderedRecorder<5>>("late");
        scene.CreateGameObject("first").AddComponent<test::OrderedRecorder<-10>>("first");
        scene.CreateGameObject("plain").AddComponent<Recorder>("plain");
        scene.CreateGameObject("second").AddComponent<test::OrderedRecorder<-10>>("second");
        if (batch)
            batch->Close();
    }
    Lines created = journal.Take();
    // Only a batch can sort these hooks, because it holds them until Close(). One by one, "late"
    // has been created and enabled before "first" exists, so that case is left unchecked.
    if (GetParam().batched) {
        EXPECT_EQ(created, (Lines{"first:create", "first:enable", "second:create", "second:enable",
                                  "plain:create", "plain:enable", "late:create", "late:enable"}));
    }
    scene.Step(kFrame);
    Lines expected;
    // The phase is the outer loop because a phase finishes for all components before the next
    // begins: first:start, second:start, plain:start, late:start, then first:fixed and so on, 16
    // lines in all.
    for (const char* phase : {"start", "fixed", "update", "late"})
        for (const char* label : {"first", "second", "plain", "late"})
            expected.push_back(std::string(label) + ":" + phase);
    EXPECT_EQ(journal.Take(), expected);
}

INSTANTIATE_TEST_SUITE_P(, ExecutionOrderTest,
                         ::testing::Values(OrderCase{"OneByOne", false}, OrderCase{"InOneBatch", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, StartsAndUpdatesFollowCreationOrderNotActivationOrder) {
    GameObject& older = scene.CreateGameObject("older");
    older.SetActive(false);
    Add(older, "older");
    Add(scene.CreateGameObject("newer"), "newer");
    // "newer" has been created and enabled by now, so the two wake in the reverse of their
    // creation order. The frame below must still put "older" first.
    older.SetActive(true);
    journal.Take();
    scene.Step(kFrame);
    EXPECT_EQ(journal.Take(), (Lines{"older:start", "newer:start", "older:fixed", "newer:fixed",
                                     "older:update", "newer:update", "older:late", "newer:late"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrameBeforeItsFirstUpdate) {
    GameObject& object = scene.CreateGameObject("a");
    Add(object, "a").onHook = [&](Recorder&, const std::string& hook) {
        // The lookup keeps this to one addition; without it, each later update of "a" would add
        // another component.
        if (hook == "update" && !object.GetComponent<test::OrderedRecorder<0>>())
            object.AddComponent<test::OrderedRecorder<0>>("b");
    };
    journal.Take();
    scene.Step(kFrame);
    // "b" wakes inside the update of "a" but has not started, so the late phase of the same frame
    // passes it over.
    EXPECT_EQ(journal.Take(), (Lines{"a:start", "a:fixed", "a:update", "b:create", "b:enable", "a:late"}));
    scene.Step(kFrame);
    EXPECT_EQ(journal.Take(),
              (Lines{"b:start", "a:fixed", "b:fixed", "a:update", "b:update", "a:late", "b:late"}));
}

TEST_F(LifecycleTest, DestroyWhilePlayingHidesTheSubtreeAtOnceAndEndsItAtFrameEnd) {
    GameObject& parent = scene.CreateGameObject("parent");
    Recorder& parentRecorder = Add(parent, "parent");
    GameObject& child = scene.CreateGameObject("child", &parent.transform());
    Recorder& childRecorder = Add(child, "child");
    // Both refs are taken while their targets are alive, so that the hook can watch them turn
    // false.
    engine::Ref<GameObject> childRef(child);
    engine::Ref<Recorder> childRecorderRef(childRecorder);
    parentRecorder.onHook = [&](Recorder&, const std::string& hook) {
        // Acts in the second step only; the lines of the first are dropped before it.
        if (hook != "update" || scene.time().frameCount != 2)
            return;
        // The objects stay in memory until the frame ends, so the hook may go on using parent and
        // child, but refs and searches already treat the whole subtree as gone.
        scene.Destroy(parent);
        EXPECT_FALSE(childRef);
        EXPECT_FALSE(childRecorderRef);
        EXPECT_EQ(scene.FindObjectOfType<Recorder>(), nullptr);
        EXPECT_EQ(parent.GetComponentInChildren<Recorder>(true), nullptr);
        EXPECT_TRUE(childRef == engine::Ref<GameObject>(child)) << "a ref still tells which object it named";
    };
    scene.Step(kFrame);
    journal.Take();

    scene.Step(kFrame);
    // child:update and both late calls are missing. At the end of the frame all disables run
    // before the first destroy, parent first in each group.
    EXPECT_EQ(journal.Take(), (Lines{"parent:fixed", "child:fixed", "parent:update", "parent:disable",
                                     "child:disable", "parent:destroy", "child:destroy"}))
        << "the rest of the frame skips destroyed components";
    EXPECT_EQ(scene.objectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyWhenNotPlayingIsImmediate) {
    scene.SetPlaying(false);
    GameObject& parent = scene.CreateGameObject("parent");
    Add(parent, "parent");
    Add(scene.CreateGameObject("child", &parent.transform()), "child");
    Recorder& survivor = Add(scene.CreateGameObject("survivor"), "survivor");
    journal.Take();

    scene.Destroy(parent);
    // The same order as at the end of a playing frame, but produced inside Destroy() with no step.
    EXPECT_EQ(journal.Take(), (Lines{"parent:disable", "child:disable", "parent:destroy", "child:destroy"}));
    EXPECT_EQ(scene.objectCount(), 1u);

    scene.Destroy(survivor);
    EXPECT_EQ(journal.Take(), (Lines{"survivor:disable", "survivor:destroy"}));
    EXPECT_EQ(scene.objectCount(), 1u) << "destroying a component leaves its object";
}

// The hook in which the object destroys itself, and the complete journal expected from creation
// through two steps.
struct HookCase {
    const char* hook;
    Lines expected;
};

// Each hook is tried playing and not playing against one list: whether destruction is deferred or
// immediate must not show in the journal.
class DestroyInHookTest : public LifecycleTest,
                          public ::testing::WithParamInterface<std::tuple<HookCase, bool /*playing*/>> {};

TEST_P(DestroyInHookTest, EveryHookRunsAtMostOnceAndNothingRunsAfterOnDestroy) {
    const HookCase& hookCase = std::get<0>(GetParam());
    scene.SetPlaying(std::get<1>(GetParam()));
    GameObject& object = scene.CreateGameObject("a");
    {
        Scene::ActivationBatch batch(scene); // so that the hook is in place before OnCreate
        Add(object, "a").onHook = [&](Recorder&, const std::string& hook) {
            // Destroying in create gives create and destroy alone: the object was not enabled, so
            // it gets no disable. Destroying in update still allows that hook to finish but drops
            // the late call.
            if (hook == hookCase.hook)
                scene.Destroy(object);
        };
        batch.Close();
    }
    // The first step completes a deferred destruction; the second would expose a hook that runs
    // after it.
    scene.Step(kFrame);
    scene.Step(kFrame);
    EXPECT_EQ(journal.Take(), hookCase.expected);
    EXPECT_EQ(scene.objectCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    , DestroyInHookTest,
    ::testing::Combine(
        ::testing::Values(
            HookCase{"create", {"a:create", "a:destroy"}},
            HookCase{"enable", {"a:create", "a:enable", "a:disable", "a:destroy"}},
            HookCase{"start", {"a:create", "a:enable", "a:start", "a:disable", "a:destroy"}},
            HookCase{"fixed", {"a:create", "a:enable", "a:start", "a:fixed", "a:disable", "a:destroy"}},
            HookCase{"update",
                     {"a:create", "a:enable", "a:start", "a:fixed", "a:update", "a:disable", "a:destroy"}},
            HookCase{"late",
                     {"a:create", "a:enable", "a:start", "a:fixed", "a:update", "a:late", "a:disable",
                      "a:destroy"}}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).hook) +
               (std::get<1>(info.param) ? "Playing" : "NotPlaying");
    });

class WaitingStartTest : public LifecycleTest, public ::testing::WithParamInterface<bool /*playing*/> {};

TEST_P(WaitingStartTest, ComponentDestroyedWhileWaitingToStartNeverStartsAndOthersDo) {
    scene.SetPlaying(GetParam());
    GameObject& object = scene.CreateGameObject("a");
    Add(object, "a").onHook = [&](Recorder&, const std::string& hook) {
        // By the late phase of frame 1 the start phase is over, so both new components have to
        // wait for frame 2.
        if (hook != "late" || scene.time().frameCount != 1)
            return;
        Recorder& doomed = Add(object, "doomed");
        Add(object, "kept");
        // Comes after "kept" was added, so the lines have the same order whether destruction
        // happens here or at the end of the frame.
        scene.Destroy(doomed);
    };
    scene.Step(kFrame);
    scene.Step(kFrame);
    EXPECT_EQ(journal.TakeLifeCycle(),
              (Lines{"a:create", "a:enable", "a:start", "doomed:create", "doomed:enable", "kept:create",
                     "kept:enable", "doomed:disable", "doomed:destroy", "kept:start"}));
}

INSTANTIATE_TEST_SUITE_P(, WaitingStartTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Playing" : "NotPlaying"; });

TEST_F(LifecycleTest, ImmediateDestructionInsideHooksOfADyingOrWakingTree) {
    scene.SetPlaying(false);
    GameObject& parent = scene.CreateGameObject("parent");
    parent.SetActive(false);
    Add(parent, "parent");
    GameObject& child = scene.CreateGameObject("child", &parent.transform());
    Add(child, "child").onHook = [&](Recorder&, const std::string& hook) {
        // Destroys the root while its SetActive() call is still waking the tree. Both components
        // are enabled by then, so both get disable and destroy, each once.
        if (hook == "enable")
            scene.Destroy(parent);
    };
    parent.SetActive(true);
    EXPECT_EQ(journal.Take(), (Lines{"parent:create", "parent:enable", "child:create", "child:enable",
                                     "parent:disable", "child:disable", "parent:destroy", "child:destroy"}));
    EXPECT_EQ(scene.objectCount(), 0u);

    GameObject& elder = scene.CreateGameObject("elder");
    Add(elder, "elder");
    GameObject& young = scene.CreateGameObject("young", &elder.transform());
    Add(young, "young").onHook = [&](Recorder&, const std::string& hook) {
        // Destroys the parent from inside the destruction of its child. The elder is finished
        // first and the outer call then completes the young one, whose disable must not run a
        // second time.
        if (hook == "disable")
            scene.Destroy(elder);
    };
    journal.Take();
    scene.Destroy(young);
    EXPECT_EQ(journal.Take(), (Lines{"young:disable", "elder:disable", "elder:destroy", "young:destroy"}));
    EXPECT_EQ(scene.objectCount(), 0u);
}

TEST_F(LifecycleTest, ObjectsMadeUnderADestroyedParentNeverRun) {
    engine::LogCapture log;
    GameObject& parent = scene.CreateGameObject("parent");
    scene.Destroy(parent);
    // The scene is playing, so the destroyed parent exists until the step and its reference can
    // still be used.
    GameObject& late = scene.CreateGameObject("late", &parent.transform());
    Add(late, "late");
    Add(parent, "added");
    scene.Step(kFrame);
    EXPECT_TRUE(journal.Take().empty());
    EXPECT_EQ(scene.objectCount(), 0u);
    // Three calls above touch the destroyed parent or the object made under it, yet two errors are
    // logged.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains("component added to 'parent' after it was destroyed"));
}

TEST_F(LifecycleTest, ReparentingIntoAnInactiveParentDisablesAndBackEnables) {
    GameObject& shelf = scene.CreateGameObject("shelf");
    shelf.SetActive(false);
    GameObject& item = scene.CreateGameObject("item");
    Recorder& recorder = Add(item, "item");
    int frames = 0;
    engine::RoutineHandle routine = recorder.StartRoutine(CountFrames(frames));
    journal.Take();

    // The item's own flag stays set; it goes inactive through its new parent, and that stops
    // routines just as SetActive(false) does.
    item.transform().SetParent(&shelf.transform());
    EXPECT_EQ(journal.Take(), (Lines{"item:disable"}));
    EXPECT_FALSE(item.activeInHierarchy());
    EXPECT_FALSE(routine.IsRunning());

    item.transform().SetParent(nullptr);
    // Only enable runs, because the component was created before the move.
    EXPECT_EQ(journal.Take(), (Lines{"item:enable"}));
    EXPECT_TRUE(item.activeInHierarchy());
}

TEST_F(LifecycleTest, ApplicationPauseAndQuitReachLiveComponentsOnly) {
    Add(scene.CreateGameObject("live"), "live");
    Add(scene.CreateGameObject("disabled"), "disabled").SetEnabled(false);
    GameObject& asleep = scene.CreateGameObject("asleep");
    Add(asleep, "asleep");
    // Put to sleep after its component was created and enabled, so having been awake once is not
    // enough to be called.
    asleep.SetActive(false);
    journal.Take();

    // No frame has run, so "live" gets these calls although its start is still pending.
    scene.SendApplicationPause(true);
    scene.SendApplicationPause(false);
    scene.SendApplicationQuit();
    EXPECT_EQ(journal.Take(), (Lines{"live:pause", "live:resume", "live:quit"}));
}

} // namespace
