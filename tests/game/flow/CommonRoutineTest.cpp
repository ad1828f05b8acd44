/*
 * Checks the ready-made coroutines for repeating, interpolating, delaying and waiting by running
 * them on a host component and stepping the scene by fixed frame times. A started routine runs at
 * once up to its first wait, so the first call of Interval and the factor 0 of LerpFactor come
 * before any step. The callbacks record into locals of each test, which are then compared with
 * exact values.
 */
#include "flow/CommonRoutine.h"

#include "engine/core/Scene.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

using engine::AnimationCurve;
using Tessmark::CommonRoutine;

class Host : public engine::Component {};

class CommonRoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.MakeCurrent();
        // Frames here last up to 0.75 s; a lower cap would shorten them and change the expected
        // factors.
        scene.time().maximumDeltaTime = 1.0f;
    }
    // The frames must be enough for the routine to end, because its callbacks refer to locals of
    // the calling test.
    void Run(engine::Routine routine, float frameDelta, int frames) {
        host.StartRoutine(std::move(routine));
        for (int frame = 0; frame < frames; ++frame)
            scene.Step(frameDelta);
    }
    engine::Scene scene;
    Host& host = scene.CreateGameObject("host").AddComponent<Host>();
};

TEST_F(CommonRoutineTest, IntervalChecksItsStopConditionAfterEachCall) {
    struct Case {
        int callsBeforeStop;
        std::vector<int> expected;
    } cases[] = {{0, {0}}, {1, {0}}, {3, {0, 1, 2}}};
    for (const Case& c : cases) {
        std::vector<int> counts;
        // Tested only after a call, so limits of 0 and 1 both give one call.
        auto stop = [&] { return static_cast<int>(counts.size()) >= c.callsBeforeStop; };
        Run(CommonRoutine::Interval(1.0f, false, stop, [&](int count) { counts.push_back(count); }), 0.5f,
            10);
        EXPECT_EQ(counts, c.expected) << "stop after " << c.callsBeforeStop << " calls";
    }
}

TEST_F(CommonRoutineTest, IntervalCallsOncePerInterval) {
    std::vector<double> times;
    Run(CommonRoutine::Interval(
            1.0f, false, [&] { return times.size() == 3; }, [&](int) { times.push_back(scene.time().time); }),
        0.5f, 10);
    EXPECT_EQ(times, (std::vector<double>{0.0, 1.0, 2.0}));
}

TEST_F(CommonRoutineTest, LerpFactorReportsUnclampedFactorsThenOne) {
    struct Case {
        float duration;
        float frameDelta;
        // The factor is elapsed time over duration, unclamped: frames of 0.75 s over 1 s give 0,
        // 0.75, 1.5, and then a closing 1. A zero or negative duration goes from 0 straight to 1.
        std::vector<float> expected;
    } cases[] = {
        {1.0f, 0.5f, {0.0f, 0.5f, 1.0f, 1.0f}},
        {1.0f, 0.75f, {0.0f, 0.75f, 1.5f, 1.0f}},
        {0.0f, 0.5f, {0.0f, 1.0f}},
        {-1.0f, 0.5f, {0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        std::vector<float> factors;
        Run(CommonRoutine::LerpFactor(c.duration, [&](float f) { factors.push_back(f); }), c.frameDelta, 5);
        EXPECT_EQ(factors, c.expected) << "duration " << c.duration << ", frames of " << c.frameDelta;
    }
}

TEST_F(CommonRoutineTest, LerpFactorFollowsGameTime) {
    std::vector<float> factors;
    host.StartRoutine(CommonRoutine::LerpFactor(1.0f, [&](float f) { factors.push_back(f); }));
    scene.time().timeScale = 0.0f;
    scene.Step(0.5f);
    scene.time().timeScale = 2.0f;
    scene.Step(0.5f);
    // The start and the frozen frame each give 0; then 0.5 s at scale 2 gives 1, with the closing
    // 1 in the same frame.
    EXPECT_EQ(factors, (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));
}

TEST_F(CommonRoutineTest, LerpAnimationReportsTheCurveAtEachFactor) {
    const AnimationCurve doubling({{0.0f, 0.0f}, {1.0f, 2.0f}}, engine::CurveInterpolation::Linear);
    std::vector<float> values;
    Run(CommonRoutine::LerpAnimation(1.0f, doubling, [&](float v) { values.push_back(v); }), 0.5f, 3);
    EXPECT_EQ(values, (std::vector<float>{0.0f, 1.0f, 2.0f, 2.0f}));
}

TEST_F(CommonRoutineTest, DelayWaitsGameOrRealTime) {
    struct Case {
        bool realtime;
        float timeScale;
        int framesOfHalfASecond; // until the callback, or 0 for never within 10
    } cases[] = {{false, 1.0f, 4}, {true, 0.0f, 4}, {false, 0.0f, 0}, {true, 1.0f, 4}, {false, 2.0f, 2}};
    for (const Case& c : cases) {
        // At scale 2 a half-second frame counts as one second, so 2 s take two frames; real time
        // ignores the scale and takes four even at 0.
        scene.time().timeScale = c.timeScale;
        int calledAtFrame = 0;
        int frame = 0;
        host.StartRoutine(CommonRoutine::Delay(2.0f, c.realtime, [&] { calledAtFrame = frame; }));
        for (frame = 1; frame <= 10; ++frame)
            scene.Step(0.5f);
        EXPECT_EQ(calledAtFrame, c.framesOfHalfASecond)
            << "realtime " << c.realtime << ", scale " << c.timeScale;
        // The case with a frozen clock is still waiting and refers to locals of this round, so it
        // must not run on into the next.
        host.StopAllRoutines();
    }
}

TEST_F(CommonRoutineTest, WaitAndWaitUntilCallBackWhenDone) {
    std::vector<int> journal;
    auto twoFrames = []() -> engine::Routine {
        co_await engine::NextFrame();
        co_await engine::NextFrame();
    };
    bool ready = true;
    host.StartRoutine(CommonRoutine::Wait(twoFrames(), [&] { journal.push_back(1); }));
    host.StartRoutine(CommonRoutine::WaitUntil([&] { return ready; }, [&] { journal.push_back(2); }));
    host.StartRoutine(CommonRoutine::WaitUntil([&] { return ready; }));
    EXPECT_TRUE(journal.empty()) << "the predicate is first checked on the next frame";
    scene.Step(0.02f);
    // Wait needs both frames of the inner routine, while WaitUntil is done after one.
    EXPECT_EQ(journal, (std::vector<int>{2}));
    scene.Step(0.02f);
    EXPECT_EQ(journal, (std::vector<int>{2, 1}));
}

TEST_F(CommonRoutineTest, RequiredCallbacksMustNotBeEmpty) {
    std::function<void()> none;
    std::function<void(int)> noCount;
    std::function<bool()> noCondition;
    // The throw must come from the call itself, as no routine is started here.
    EXPECT_THROW(CommonRoutine::Delay(1.0f, false, none), std::invalid_argument);
    EXPECT_THROW(CommonRoutine::Wait(engine::Routine(), none), std::invalid_argument);
    EXPECT_THROW(CommonRoutine::Interval(
                     1.0f, false, [] { return true; }, noCount),
                 std::invalid_argument);
    EXPECT_THROW(CommonRoutine::WaitUntil(noCondition), std::invalid_argument);
}

} // namespace
