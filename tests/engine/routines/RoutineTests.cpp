/*
 * Pins down when an engine routine, a C++20 coroutine started on a component, runs, waits, ends
 * and is destroyed. The tests start routines, advance the scene by whole frames with Steps and
 * compare lines, a shared record into which routines write as they run and Sentinel locals write
 * as their frames go. One vector thus shows the order of work and of destruction together. The
 * frame count is zero until the first step, so "@0" marks work done inside StartRoutine. Routines
 * take pointers to the fixture or to test locals, which must outlive their last use.
 */
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/routines/RoutineTestSupport.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::NextFrame;
using engine::Routine;
using engine::RoutineHandle;
using routine_test::Host;
using routine_test::kFrame;
using routine_test::Lines;
using routine_test::Sentinel;

class RoutineTest : public ::testing::Test {
public:
    uint64_t Frame() const { return scene.time().frameCount; }
    void Note(const std::string& line) { lines.push_back(line + "@" + std::to_string(Frame())); }
    // Each step adds 0.25 seconds, which a float holds exactly, so two steps make exactly 0.5 and
    // a deadline can fall right on a frame.
    void Steps(int count) {
        for (int i = 0; i < count; ++i)
            scene.Step(kFrame);
    }

    Lines lines; // first, so that routines ended with the scene can still write to it
    engine::Scene scene;
    engine::GameObject& object = scene.CreateGameObject("host");
    Host& host = object.AddComponent<Host>();
};

// between is taken by value so that the coroutine's frame owns it; a reference to a caller's
// temporary would dangle after the wait.
Routine TwoParts(RoutineTest* test, std::function<void()> between = {}) {
    test->lines.push_back("first");
    co_await NextFrame();
    if (between)
        between();
    test->lines.push_back("second");
}

TEST_F(RoutineTest, StartRunsAtOnceToTheFirstWait) {
    RoutineHandle handle = host.StartRoutine(TwoParts(this));
    EXPECT_EQ(lines, (Lines{"first"}));
    EXPECT_TRUE(handle.IsRunning());
    Steps(1);
    EXPECT_EQ(lines, (Lines{"first", "second"}));
    EXPECT_FALSE(handle.IsRunning());
}

class Updater : public engine::Component {
public:
    void OnUpdate() override {
        lines->push_back("update@" + std::to_string(time().frameCount));
        // Starts in frame 1 only, so a single routine resumes: it suspends during update@1 and
        // goes on after update@2 but before late@2.
        if (time().frameCount == 1)
            StartRoutine(Resumed(*this));
    }
    void OnLateUpdate() override { lines->push_back("late@" + std::to_string(time().frameCount)); }
    static Routine Resumed(Updater& self) {
        co_await NextFrame();
        self.lines->push_back("resumed@" + std::to_string(self.time().frameCount));
    }
    Lines* lines = nullptr;
};

TEST_F(RoutineTest, NextFrameResumesAfterTheNextFramesUpdatesEvenWhenStartedInAnUpdate) {
    object.AddComponent<Updater>().lines = &lines;
    Steps(2);
    EXPECT_EQ(lines, (Lines{"update@1", "late@1", "update@2", "resumed@2", "late@2"}));
}

Routine WaitThenNote(RoutineTest* test, float seconds, bool real) {
    // Each wait is created in its own co_await expression because a kept one, as an lvalue, is not
    // awaitable.
    if (real)
        co_await engine::WaitForRealSeconds(seconds);
    else
        co_await engine::WaitForSeconds(seconds);
    test->Note("resumed");
}

struct DeadlineCase {
    float seconds;
    float timeScale;
    bool real;
    int frame; // the frame it resumes in; 0 for none within 8 frames
};

class DeadlineTest : public RoutineTest, public ::testing::WithParamInterface<DeadlineCase> {};

TEST_P(DeadlineTest, ResumesAtTheFirstFrameWhoseClockReachedTheDeadline) {
    const DeadlineCase& c = GetParam();
    scene.time().timeScale = c.timeScale;
    host.StartRoutine(WaitThenNote(this, c.seconds, c.real));
    Steps(8);
    EXPECT_EQ(lines, c.frame ? Lines{"resumed@" + std::to_string(c.frame)} : Lines{});
}

// With 0.25 seconds a frame, 0.6 is passed at 0.75, in frame 3; at half speed the game clock gains
// 0.125 a frame, so 0.5 takes 4 frames. NAN compares false with every number, so a plain test for
// clock >= deadline would never let that routine go on.
INSTANTIATE_TEST_SUITE_P(, DeadlineTest,
                         ::testing::Values(DeadlineCase{0.5f, 1.0f, false, 2},  // exactly on a frame
                                           DeadlineCase{0.6f, 1.0f, false, 3},  // between frames
                                           DeadlineCase{0.0f, 1.0f, false, 1},  // never the same frame
                                           DeadlineCase{-1.0f, 1.0f, false, 1}, // already past
                                           DeadlineCase{0.5f, 0.5f, false, 4}, // game time runs at half speed
                                           DeadlineCase{0.5f, 0.0f, false, 0}, // paused game time holds it
                                           DeadlineCase{0.5f, 0.0f, true, 2},  // real time does not pause
                                           DeadlineCase{NAN, 1.0f, false,
                                                        1})); // a broken value does not hang

Routine NestedWait(RoutineTest* test, float seconds) {
    co_await engine::WaitForSeconds(seconds);
    test->Note("inner");
}

Routine MixedTimedWaits(RoutineTest* test, Host* host) {
    host->StartRoutine(WaitThenNote(test, 0.75f, false)); // its wait is made and filed inside the start
    co_await NestedWait(test, 0.25f);
    co_await engine::WaitForRealSeconds(0.5f);
    test->Note("outer");
}

// The inner wait ends at 0.25 and the real-time wait counts its 0.5 from there, so it falls due in
// frame 3 together with the 0.75 wait. If the nested wait took the 0.75 instead, "inner" would
// come in frame 3 and not in frame 1.
TEST_F(RoutineTest, EachTimedWaitKeepsItsOwnSecondsWhenWaitsAreMadeInsideOthersAndNested) {
    host.StartRoutine(MixedTimedWaits(this, &host));
    Steps(4);
    EXPECT_EQ(lines, (Lines{"inner@1", "resumed@3", "outer@3"}));
}

// A timed wait hands its seconds over as it is made, so only one awaited where it is made compiles.
template <class W>
concept AwaitableInRoutine = requires(engine::detail::RoutinePromise& promise, W&& wait) {
    promise.await_transform(std::forward<W>(wait));
};
// Without this positive case the two refusals below would also hold if nothing at all were
// awaitable.
static_assert(AwaitableInRoutine<engine::WaitForSeconds>);
static_assert(!AwaitableInRoutine<engine::WaitForSeconds&>, "a kept timed wait must not be awaitable");
static_assert(!AwaitableInRoutine<engine::WaitForRealSeconds&>, "a kept timed wait must not be awaitable");

Routine WaitForFlag(RoutineTest* test, const bool* flag, int* checks) {
    co_await engine::WaitUntil([flag, checks] {
        ++*checks;
        return *flag;
    });
    test->Note("resumed");
}

TEST_F(RoutineTest, WaitUntilChecksOncePerFrameStartingWithTheNextFrame) {
    bool flag = true;
    int checks = 0;
    host.StartRoutine(WaitForFlag(this, &flag, &checks));
    EXPECT_EQ(checks, 0) << "true at once still waits for the next frame";
    Steps(1);
    EXPECT_EQ(lines, (Lines{"resumed@1"}));

    flag = false;
    checks = 0;
    // Started after frame 1, this one is checked in frames 2, 3 and 4; with the flag set it
    // resumes at the fourth check, in frame 5. Frame 6 adds no check, since a wait that is over is
    // not asked again.
    host.StartRoutine(WaitForFlag(this, &flag, &checks));
    Steps(3);
    EXPECT_EQ(checks, 3);
    flag = true;
    Steps(2);
    EXPECT_EQ(checks, 4);
    EXPECT_EQ(lines.back(), "resumed@5");
}

Routine Inner(RoutineTest* test, int frames) {
    Sentinel local{&test->lines, "inner local"};
    for (int i = 0; i < frames; ++i)
        co_await NextFrame();
    test->Note("inner done");
}

Routine Outer(RoutineTest* test, int innerFrames) {
    Sentinel local{&test->lines, "outer local"};
    co_await Inner(test, innerFrames);
    test->Note("outer after inner");
    co_await NextFrame();
    test->Note("outer done");
}

TEST_F(RoutineTest, AwaitedRoutineRunsNestedAndTheOuterGoesOnInTheFrameItEnds) {
    host.StartRoutine(Outer(this, 0));
    EXPECT_EQ(lines, (Lines{"inner done@0", "inner local gone", "outer after inner@0"}))
        << "an inner routine without waits completes within the await";
    // The first Outer still waits in its NextFrame, so its last two lines open the next
    // expectation, in frame 1, ahead of the second Outer's.
    lines.clear();

    host.StartRoutine(Outer(this, 2));
    Steps(3);
    EXPECT_EQ(lines, (Lines{"outer done@1", "outer local gone", "inner done@2", "inner local gone",
                            "outer after inner@2", "outer done@3", "outer local gone"}));
}

TEST_F(RoutineTest, StoppingTheOuterRoutineStopsTheOneItAwaits) {
    RoutineHandle handle = host.StartRoutine(Outer(this, 5));
    // One step leaves the inner routine between two of its five waits, so the stop destroys two
    // suspended frames, the inner one first.
    Steps(1);
    host.StopRoutine(handle);
    EXPECT_EQ(lines, (Lines{"inner local gone", "outer local gone"}));
    EXPECT_FALSE(handle.IsRunning());
    Steps(6);
    EXPECT_EQ(lines.size(), 2u);
}

Routine WaitForOther(RoutineTest* test, RoutineHandle other) {
    co_await engine::WaitFor(other);
    test->Note("other ended");
}

TEST_F(RoutineTest, WaitForResumesWhenTheOtherRoutineHasEnded) {
    RoutineHandle other = host.StartRoutine(Inner(this, 2));
    host.StartRoutine(WaitForOther(this, other));
    Steps(3);
    EXPECT_EQ(lines, (Lines{"inner done@2", "inner local gone", "other ended@2"}));

    lines.clear();
    host.StartRoutine(WaitForOther(this, other));
    EXPECT_EQ(lines, (Lines{"other ended@3"})) << "an ended routine is not waited for";

    lines.clear();
    RoutineHandle stopped = host.StartRoutine(Inner(this, 5));
    host.StartRoutine(WaitForOther(this, stopped));
    // Stopping counts as ending, but the waiter goes on in the next step and not inside
    // StopRoutine, hence frame 4 rather than 3.
    host.StopRoutine(stopped);
    Steps(1);
    EXPECT_EQ(lines, (Lines{"inner local gone", "other ended@4"}));
}

Routine StopsItself(RoutineTest* test, Host* host, RoutineHandle* self) {
    // StartRoutine runs the body up to here before it returns the handle, so *self may be read
    // only after this wait.
    co_await NextFrame();
    host->StopRoutine(*self);
    test->Note("still running");
    co_await NextFrame();
    test->Note("never");
}

TEST_F(RoutineTest, RoutineThatStopsItselfRunsOnUntilItsNextWait) {
    RoutineHandle handle;
    handle = host.StartRoutine(StopsItself(this, &host, &handle));
    Steps(3);
    EXPECT_EQ(lines, (Lines{"still running@1"}));
    EXPECT_FALSE(handle.IsRunning());
}

// Never returns by itself, so its local goes only when the routine is ended from outside. frames
// is written on resuming and not on destruction, so it need not outlive the last step.
Routine CountFrames(int* frames, Lines* lines) {
    Sentinel local{lines, "counter"};
    for (;;) {
        co_await NextFrame();
        ++*frames;
    }
}

TEST_F(RoutineTest, OwnerDestroyedInAFrameStopsItsRoutinesBeforeTheyResumeAgain) {
    int frames = 0;
    RoutineHandle handle = host.StartRoutine(CountFrames(&frames, &lines));
    Steps(1);
    scene.Destroy(object);
    Steps(1);
    EXPECT_EQ(frames, 1);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(lines, (Lines{"counter gone"}));
}

TEST_F(RoutineTest, StopAllRoutinesEndsEachOfTheOwnersRoutinesOnce) {
    int frames = 0;
    host.StartRoutine(CountFrames(&frames, &lines));
    host.StartRoutine(CountFrames(&frames, &lines));
    host.StartRoutine(Outer(this, 9));
    host.StopAllRoutines();
    EXPECT_EQ(lines, (Lines{"inner local gone", "outer local gone", "counter gone", "counter gone"}));
    EXPECT_EQ(scene.routines().RunningCount(), 0u);
}

Routine FailsAfter(RoutineTest* test, int frames) {
    Sentinel local{&test->lines, "failing local"};
    for (int i = 0; i < frames; ++i)
        co_await NextFrame();
    throw std::runtime_error("the sink is blocked");
}

TEST_F(RoutineTest, ThrowingRoutineLogsOneLineAndEndsWithoutDisturbingOthers) {
    int frames = 0;
    RoutineHandle counter = host.StartRoutine(CountFrames(&frames, &lines));
    engine::LogCapture log;
    RoutineHandle failing = host.StartRoutine(FailsAfter(this, 1));
    // Throws before any wait, thus inside StartRoutine, which logs the error and returns a handle
    // that is no longer running instead of passing the exception on.
    RoutineHandle atOnce = host.StartRoutine(FailsAfter(this, 0));
    EXPECT_FALSE(atOnce.IsRunning());
    Steps(2);
    EXPECT_FALSE(failing.IsRunning());
    EXPECT_TRUE(counter.IsRunning());
    EXPECT_EQ(frames, 2);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].text, "routine on 'host' stopped: the sink is blocked");
    EXPECT_EQ(lines, (Lines{"failing local gone", "failing local gone"}));
}

Routine WaitUntilThrows(RoutineTest* test) {
    Sentinel local{&test->lines, "waiting local"};
    // The lambda has no return statement, so without "-> bool" its type would be void. The throw
    // comes while the condition is being checked, with the routine suspended, and still ends that
    // routine.
    co_await engine::WaitUntil([]() -> bool { throw std::runtime_error("no such room"); });
    test->Note("never");
}

TEST_F(RoutineTest, ThrowingWaitConditionEndsOnlyItsRoutine) {
    int frames = 0;
    host.StartRoutine(CountFrames(&frames, &lines));
    engine::LogCapture log;
    RoutineHandle handle = host.StartRoutine(WaitUntilThrows(this));
    Steps(2);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(lines, (Lines{"waiting local gone"}));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("stopped: no such room"));
}

TEST_F(RoutineTest, StartingOnAnInactiveOrDestroyedObjectIsRefusedAndLogged) {
    engine::LogCapture log;
    object.SetActive(false);
    RoutineHandle handle = host.StartRoutine(TwoParts(this));
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(log.Contains("routine not started: 'host' is inactive"));

    // Active again, so that the second refusal comes from the destruction and not from the
    // inactive state.
    object.SetActive(true);
    scene.Destroy(object);
    host.StartRoutine(TwoParts(this));
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(log.Contains("routine not started: 'host' is destroyed"));
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(RoutineTest, RoutinesStartedDuringAStepWaitForTheNextOne) {
    // In step 1 the first routine calls between, which starts a second one; that writes its
    // "first" at once and suspends, and the caller then writes "second". The new routine's own
    // second half waits for step 2.
    host.StartRoutine(TwoParts(this, [this] { host.StartRoutine(TwoParts(this)); }));
    Steps(1);
    EXPECT_EQ(lines, (Lines{"first", "first", "second"}));
    Steps(1);
    EXPECT_EQ(lines.back(), "second");
    EXPECT_EQ(scene.routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, TenThousandRoutinesStartAndStopWithoutLeaking) {
    constexpr int kCount = 10000;
    std::vector<RoutineHandle> handles;
    int frames = 0;
    for (int round = 0; round < 3; ++round) {
        // Dropping a handle does not end its routine: the odd-numbered ones of earlier rounds run
        // on and are counted at the end, 5000 from each of three rounds, 15000 in all.
        handles.clear();
        for (int i = 0; i < kCount; ++i)
            handles.push_back(host.StartRoutine(CountFrames(&frames, &lines)));
        Steps(1);
        for (int i = 0; i < kCount; i += 2)
            host.StopRoutine(handles[i]);
        Steps(1);
    }
    EXPECT_EQ(scene.routines().RunningCount(), size_t(3 * kCount / 2));
    scene.Destroy(object);
    Steps(1);
    EXPECT_EQ(scene.routines().RunningCount(), 0u);
    EXPECT_EQ(lines.size(), size_t(3 * kCount)) << "every routine's locals were destroyed";
}

} // namespace
