// Which routines a frame resumes, in which order, and how stopping interacts with a routine that
// is running at that moment.

#include "engine/core/Scene.h"
#include "engine/routines/RoutineTestSupport.h"

#include <coroutine>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::NextFrame;
using engine::Routine;
using engine::RoutineHandle;
using routine_test::Host;
using routine_test::kFrame;
using routine_test::Lines;
using routine_test::Sentinel;

// The members are public because the routines below are free functions that write through a
// pointer to the test.
class SchedulingTest : public ::testing::Test {
public:
    // Tags the line with the current frame number, as in "a@2". Lines from a Sentinel carry no
    // number.
    void Note(const std::string& line) {
        lines.push_back(line + "@" + std::to_string(scene.time().frameCount));
    }
    void Steps(int count) {
        for (int i = 0; i < count; ++i)
            scene.Step(kFrame);
    }

    // Declared before the scene and so destroyed after it: routines still waiting when the scene
    // goes may hold a Sentinel that writes here.
    Lines lines;
    engine::Scene scene;
    engine::GameObject& object = scene.CreateGameObject("host");
    Host& host = object.AddComponent<Host>();
};

enum class Kind { Frame, GameSeconds, RealSeconds, Condition };

// Waits of zero seconds and a condition that is already true still take until the next step, so a
// loop over this resumes once per frame whichever kind it uses.
Routine WaitOnce(Kind kind) {
    switch (kind) {
    case Kind::Frame:
        co_await NextFrame();
        break;
    case Kind::GameSeconds:
        co_await engine::WaitForSeconds(0.0f);
        break;
    case Kind::RealSeconds:
        co_await engine::WaitForRealSeconds(0.0f);
        break;
    case Kind::Condition:
        co_await engine::WaitUntil([] { return true; });
        break;
    }
}

// The name is taken by value because the coroutine outlives the call that starts it; a reference
// to the caller's temporary string would dangle. The loop has no exit, so the routine ends by
// being stopped or with its host.
Routine NoteEachWait(SchedulingTest* test, std::string name, Kind kind) {
    for (;;) {
        co_await WaitOnce(kind);
        test->Note(name);
    }
}

// The routines start in the reverse of the expected order, so the result can't come from start
// order.
TEST_F(SchedulingTest, FrameWaitsResumeFirstThenGameTimeRealTimeAndConditions) {
    host.StartRoutine(NoteEachWait(this, "condition", Kind::Condition));
    host.StartRoutine(NoteEachWait(this, "real", Kind::RealSeconds));
    host.StartRoutine(NoteEachWait(this, "game", Kind::GameSeconds));
    host.StartRoutine(NoteEachWait(this, "frame", Kind::Frame));
    Steps(1);
    EXPECT_EQ(lines, (Lines{"frame@1", "game@1", "real@1", "condition@1"}));
}

class OrderTest : public SchedulingTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(OrderTest, StoppingKeepsTheOthersInTheOrderTheyBeganWaiting) {
    std::vector<RoutineHandle> handles;
    for (const char* name : {"a", "b", "c", "d", "e"})
        handles.push_back(host.StartRoutine(NoteEachWait(this, name, GetParam())));
    Steps(1);
    host.StopRoutine(handles[1]);
    Steps(1);
    // The index is into handles, not the waiting list: handles[3] is "d", which by now stands
    // third in a, c, d, e. "f" then joins behind "e".
    host.StopRoutine(handles[3]); // its entry has moved to close the gap of the first stop
    host.StartRoutine(NoteEachWait(this, "f", GetParam()));
    Steps(1);
    EXPECT_EQ(lines, (Lines{"a@1", "b@1", "c@1", "d@1", "e@1", "a@2", "c@2", "d@2", "e@2", "a@3", "c@3",
                            "e@3", "f@3"}));
}

// Runs both OrderTest bodies once per kind of wait, including the one defined further down.
INSTANTIATE_TEST_SUITE_P(, OrderTest,
                         ::testing::Values(Kind::Frame, Kind::GameSeconds, Kind::RealSeconds,
                                           Kind::Condition));

Routine StartManyAndStopOne(SchedulingTest* test, Host* host, Kind kind) {
    co_await WaitOnce(kind);
    std::vector<RoutineHandle> started; // enough that the list they join outgrows its storage
    for (int i = 0; i < 40; ++i)
        started.push_back(host->StartRoutine(NoteEachWait(test, std::to_string(i), kind)));
    // Stops a routine that has begun its first wait but has not yet been resumed, in the same scan
    // that it was added in. It must leave no note.
    host->StopRoutine(started[1]);
    test->Note("starter");
    co_await WaitOnce(kind);
    test->Note("starter again");
}

TEST_P(OrderTest, RoutinesStartedWhileTheirListIsScannedWaitBehindItForTheNextFrame) {
    host.StartRoutine(StartManyAndStopOne(this, &host, GetParam()));
    host.StartRoutine(NoteEachWait(this, "x", GetParam()));
    Steps(2);
    // None of the 40 new routines notes anything in frame 1. In frame 2 the starter and "x" keep
    // their places ahead of them, although the starter waits again after starting them. Number 1
    // is absent because it was stopped.
    Lines expected{"starter@1", "x@1", "starter again@2", "x@2", "0@2"};
    for (int i = 2; i < 40; ++i)
        expected.push_back(std::to_string(i) + "@2");
    EXPECT_EQ(lines, expected);
}

Routine WaitLong(Lines* lines, std::string name) {
    // Lives in the coroutine's frame, so its "gone" line marks the moment that frame is destroyed.
    // The wait is far longer than the tests run, so a stop or the end of the scene is what ends
    // it.
    Sentinel local{lines, name};
    co_await engine::WaitForSeconds(100.0f);
}

TEST_F(SchedulingTest, StoppingARoutineWhoseWaitMovedStopsExactlyThatOne) {
    std::vector<RoutineHandle> handles;
    for (const char* name : {"a", "b", "c", "d"})
        handles.push_back(host.StartRoutine(WaitLong(&lines, name)));
    host.StopRoutine(handles[0]);
    Steps(1); // the waits behind the stopped one move up
    // After the step the list is b, c, d. "c" has moved from index 2 to 1, so a stop that used the
    // old index would hit "d" instead.
    host.StopRoutine(handles[2]);
    EXPECT_EQ(lines, (Lines{"a gone", "c gone"}));
    EXPECT_TRUE(handles[1].IsRunning());
    EXPECT_TRUE(handles[3].IsRunning());
}

Routine StopAllOf(Host* victim) {
    victim->StopAllRoutines();
    co_await NextFrame();
}

Routine StoppedByTheOneItStarts(SchedulingTest* test, Host* owner, Host* other, bool atOnce) {
    Sentinel local{&test->lines, "outer local"};
    if (!atOnce)
        co_await NextFrame();
    // StartRoutine runs the new routine up to its first wait before it returns, so this routine
    // has already been stopped when the next line runs. It still reaches its own next wait, where
    // its locals are destroyed.
    other->StartRoutine(StopAllOf(owner));
    test->Note("outer still running");
    co_await NextFrame();
    test->Note("never");
}

class NestedStopTest : public SchedulingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NestedStopTest, RoutineStoppedByOneItStartedRunsOnUntilItsNextWait) {
    // A second host on the same object, so that stopping the routines of the first does not also
    // stop the one doing the stopping.
    Host& other = object.AddComponent<Host>();
    RoutineHandle handle = host.StartRoutine(StoppedByTheOneItStarts(this, &host, &other, GetParam()));
    Steps(2);
    // With true, everything up to the stop happens inside StartRoutine, before frame 1. With
    // false, it happens in frame 1, and the inner routine needs the second step to finish.
    const std::string frame = GetParam() ? "0" : "1";
    EXPECT_EQ(lines, (Lines{"outer still running@" + frame, "outer local gone"}));
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(scene.routines().RunningCount(), 0u) << "the one it started ran on and ended";
}

INSTANTIATE_TEST_SUITE_P(, NestedStopTest, ::testing::Bool(), [](const auto& info) {
    return info.param ? "StoppedInItsFirstRun" : "StoppedInAFrame";
});

Routine StopsItselfFromItsCondition(SchedulingTest* test, Host* host, RoutineHandle* self) {
    Sentinel local{&test->lines, "waiting local"};
    // Takes a pointer to the handle because the handle is assigned after StartRoutine returns; the
    // condition is first tested in a later step. It returns true on purpose: a met condition must
    // not resume a routine that it has just stopped.
    co_await engine::WaitUntil([host, self] {
        host->StopRoutine(*self);
        return true;
    });
    test->Note("never");
}

TEST_F(SchedulingTest, ConditionThatStopsItsOwnRoutineEndsItWithoutResuming) {
    RoutineHandle handle;
    handle = host.StartRoutine(StopsItselfFromItsCondition(this, &host, &handle));
    Steps(2);
    EXPECT_EQ(lines, (Lines{"waiting local gone"}));
    EXPECT_FALSE(handle.IsRunning());
}

Routine CountWithLocal(Lines* lines) {
    Sentinel local{lines, "counter"};
    for (;;)
        co_await NextFrame();
}

class DestroyedOwnerTest : public SchedulingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DestroyedOwnerTest, OwnerDestroyedWhilePlayingStopsItsRoutinesAtOnce) {
    RoutineHandle handle = host.StartRoutine(CountWithLocal(&lines));
    Steps(1);
    // No step follows the Destroy call, so the expected line has to be written during the call
    // itself.
    if (GetParam())
        scene.Destroy(object);
    else
        scene.Destroy(host);
    EXPECT_EQ(lines, (Lines{"counter gone"})) << "before the end of the frame";
    EXPECT_FALSE(handle.IsRunning());
}

INSTANTIATE_TEST_SUITE_P(, DestroyedOwnerTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Object" : "Component"; });

Routine DestroysItsOwner(SchedulingTest* test, engine::Scene* scene, engine::GameObject* owner) {
    Sentinel local{&test->lines, "local"};
    co_await NextFrame();
    // The routine is running when its owner is destroyed, so its frame has to stay alive until the
    // next wait. The note after this proves it.
    scene->Destroy(*owner);
    test->Note("after destroy");
    co_await NextFrame();
    test->Note("never");
}

TEST_F(SchedulingTest, RoutineThatDestroysItsOwnerRunsOnUntilItsNextWait) {
    host.StartRoutine(DestroysItsOwner(this, &scene, &object));
    Steps(2);
    EXPECT_EQ(lines, (Lines{"after destroy@1", "local gone"}));
}

// A service wait as an engine service would write one: a gate that wakes the routines parked on it.
class Gate {
public:
    // IsOver is asked first, and an open gate lets the routine go on without suspending. Otherwise
    // Park hands over the waker that resumes it later.
    struct Opened {
        Gate* gate;
        bool IsOver() const { return gate->m_open; }
        void Park(engine::RoutineWaker waker) { gate->m_parked.push_back(waker); }
    };
    Opened WaitOpen() { return {this}; }
    void Open() {
        // Set before waking: a woken routine runs inside Wake, and if it awaited the gate again
        // while this was false, it would add to m_parked during the loop over it.
        m_open = true;
        for (const engine::RoutineWaker& waker : m_parked)
            waker.Wake();
        // The gate isn't told when a parked routine is stopped, so stale wakers stay in the list
        // until here. Waking one does nothing.
        m_parked.clear();
    }

private:
    std::vector<engine::RoutineWaker> m_parked;
    bool m_open = false;
};

static_assert(engine::RoutineWait<Gate::Opened>);
static_assert(!engine::RoutineWait<std::suspend_always>, "awaiting a foreign awaiter must not compile");

Routine PassGate(SchedulingTest* test, Gate* gate, std::string name) {
    Sentinel local{&test->lines, name};
    co_await gate->WaitOpen();
    test->Note(name + " passed");
    co_await NextFrame();
    test->Note(name + " next frame");
}

TEST_F(SchedulingTest, ServiceWaitResumesInsideTheWakeAndAStoppedOnesWakerDoesNothing) {
    Gate gate;
    host.StartRoutine(PassGate(this, &gate, "a"));
    RoutineHandle stopped = host.StartRoutine(PassGate(this, &gate, "b"));
    Steps(2);
    host.StopRoutine(stopped);
    gate.Open(); // between frames: "a" runs inside the call, the waker of "b" is stale
    Note("opened");
    host.StartRoutine(PassGate(this, &gate, "c")); // already open: goes on without suspending
    Steps(1);
    // "a" and "c" both wait from frame 2 and resume in frame 3 in the order they began. Each runs
    // to its end there, so its "gone" line comes before the next routine resumes.
    EXPECT_EQ(lines, (Lines{"b gone", "a passed@2", "opened@2", "c passed@2", "a next frame@3", "a gone",
                            "c next frame@3", "c gone"}));
}

Routine NoteServedWaits(SchedulingTest* test) {
    co_await engine::WaitForFixedUpdate();
    test->Note("fixed");
    co_await engine::WaitForEndOfFrame();
    test->Note("end of frame");
    // Yields the scene's clock without costing a frame: the note still carries frame 1.
    const engine::Time& time = co_await engine::RoutineTime();
    test->Note("clock " + std::to_string(time.frameCount));
}

TEST_F(SchedulingTest, FixedUpdateAndEndOfFrameWaitsResumeWhereTheSceneServesThem) {
    // Makes one step of kFrame cover one fixed update, so the first wait is served within frame 1,
    // ahead of the end of the frame.
    scene.time().fixedDeltaTime = kFrame; // one fixed step per frame
    host.StartRoutine(NoteServedWaits(this));
    Steps(1);
    EXPECT_EQ(lines, (Lines{"fixed@1", "end of frame@1", "clock 1@1"}));
}

TEST(RoutineHandleTest, HandleKeptAfterItsSceneIsGoneReadsNotRunningAndStopsNothing) {
    // Outlives both scenes, whose destruction ends the waiting routines and writes their "gone"
    // lines here.
    Lines lines;
    RoutineHandle kept;
    {
        engine::Scene gone;
        kept = gone.CreateGameObject("host").AddComponent<Host>().StartRoutine(WaitLong(&lines, "old"));
        EXPECT_TRUE(kept.IsRunning());
    }
    engine::Scene scene;
    Host& host = scene.CreateGameObject("host").AddComponent<Host>();
    RoutineHandle fresh = host.StartRoutine(WaitLong(&lines, "new")); // may reuse the old slot
    EXPECT_FALSE(kept.IsRunning());
    // The old handle must not match the new routine even where both use the same slot, so "new
    // gone" must be missing from the lines below.
    host.StopRoutine(kept);
    EXPECT_TRUE(fresh.IsRunning());
    EXPECT_EQ(lines, (Lines{"old gone"}));
}

} // namespace
