// Game code that throws from inside the tween stage: a completion callback, a float setter on each
// path that calls one (the general step, the float run array, the sequence run array, the last
// value of a run), a text target. Each failure is one log line naming the object and component,
// the failing tween stops (a step of a sequence is skipped), and everything else goes on: other
// tweens, other callbacks, and routines awaiting tweens, now and in later frames.

#include "engine/core/Log.h"
#include "engine/tween/TweenAwait.h"
#include "engine/tween/TweenTestSupport.h"

#include <stdexcept>

namespace {

using namespace tween_test;

// Throws for every value at or past its limit.
class BrittleGauge : public engine::Component {
public:
    void SetLevel(float value) {
        if (value >= limit)
            throw std::runtime_error("gauge broke");
        level = value;
    }
    float limit = 0.5f;
    float level = 0.0f;
};

class BrittleLabel : public engine::Component, public engine::ITextTarget {
public:
    void SetText(std::string_view value) override {
        if (value.size() > 2)
            throw std::runtime_error("label full");
    }
};

engine::Routine AwaitThenNote(engine::Tween tween, Recorder* recorder, const char* line) {
    co_await engine::WaitForTween(tween);
    recorder->Note(line);
}

class ThrowingTweenTest : public TweenTest {
protected:
    // A routine that notes `line` once the tween has ended.
    void Await(const engine::Tween& tween, const char* line) {
        (void)recorder->StartRoutine(AwaitThenNote(tween, recorder, line));
    }
    // After a failure: a tween made now still runs, calls back and wakes its awaiting routine.
    void ExpectLaterTweensStillEnd() {
        recorder->lines.clear();
        engine::Transform& t = MakeObject("later");
        engine::Tween later = tweens.Scale(t, {2, 2, 2}, 0.25f).OnComplete(*recorder, Note("later done"));
        Await(later, "later resumed");
        Frames(FramesFor(0.25f) + 1);
        EXPECT_EQ(t.localScale(), glm::vec3(2.0f));
        EXPECT_EQ(recorder->lines, (std::vector<std::string>{"later done", "later resumed"}));
    }

    engine::LogCapture log;
};

TEST_F(ThrowingTweenTest, AThrowingCallbackIsLoggedAndTheOthersAndTheAwaitsGoOn) {
    engine::Transform& a = MakeObject("a");
    engine::Transform& b = MakeObject("b");
    engine::Tween failing =
        tweens.Scale(a, {2, 2, 2}, 0.25f).OnComplete(*recorder, engine::TweenCallback::Lambda(recorder, [] {
            throw std::runtime_error("callback broke");
        }));
    tweens.Scale(b, {3, 3, 3}, 0.25f).OnComplete(*recorder, Note("b done"));
    Await(failing, "failing resumed");
    Frames(FramesFor(0.25f) + 1);
    EXPECT_TRUE(log.Contains("'recorder' Recorder.TweenCallback failed: callback broke"));
    EXPECT_EQ(recorder->lines, (std::vector<std::string>{"b done", "failing resumed"}));
    EXPECT_EQ(tweens.activeCount(), 0);

    // Completing by hand runs the callback inside the caller's code: the failure stops there too.
    engine::Tween completed =
        tweens.Scale(a, {1, 1, 1}, 1.0f).OnComplete(*recorder, engine::TweenCallback::Lambda(recorder, [] {
            throw std::runtime_error("again");
        }));
    completed.Complete();
    EXPECT_TRUE(log.Contains("'recorder' Recorder.TweenCallback failed: again"));
    EXPECT_EQ(a.localScale(), glm::vec3(1.0f));
    ExpectLaterTweensStillEnd();
}

// Where the throwing setter runs; in every case the gauge gives up half way through its tween.
enum class SetterPath { FloatRun, GeneralStep, SequenceRun, LastValueOfARun };

class ThrowingSetterTest : public ThrowingTweenTest, public ::testing::WithParamInterface<SetterPath> {};

TEST_P(ThrowingSetterTest, IsLoggedOnceAndOnlyItsTweenStops) {
    auto& brittle = scene.CreateGameObject("brittle").AddComponent<BrittleGauge>();
    auto& healthy = scene.CreateGameObject("healthy").AddComponent<Gauge>();
    engine::Tween failing;
    switch (GetParam()) {
    case SetterPath::FloatRun:
        failing =
            tweens.Float<&BrittleGauge::SetLevel>(brittle, 0.0f, 1.0f, 0.5f).SetEase(engine::Ease::Linear);
        break;
    case SetterPath::GeneralStep:
        failing = tweens.Float<&BrittleGauge::SetLevel>(brittle, 0.0f, 1.0f, 0.25f).SetLoops(2);
        break;
    case SetterPath::LastValueOfARun:
        brittle.limit = 1.0f;
        failing = tweens.Float<&BrittleGauge::SetLevel>(brittle, 0.0f, 1.0f, 0.5f);
        break;
    case SetterPath::SequenceRun: {
        engine::Sequence s = tweens.MakeSequence();
        s.Append(tweens.Float<&Gauge::SetLevel>(healthy, 0.0f, 0.5f, 0.125f));
        s.Append(tweens.Float<&BrittleGauge::SetLevel>(brittle, 0.0f, 1.0f, 0.25f));
        s.Append(tweens.Float<&Gauge::SetLevel>(healthy, 0.5f, 1.0f, 0.125f));
        failing = s;
        break;
    }
    }
    if (GetParam() != SetterPath::SequenceRun)
        tweens.Float<&Gauge::SetLevel>(healthy, 0.0f, 1.0f, 0.5f);
    failing.OnComplete(*recorder, Note(GetParam() == SetterPath::SequenceRun ? "sequence done" : "never"));
    Await(failing, "failing resumed");
    Frames(FramesFor(0.5f) + 2);

    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("'brittle' BrittleGauge.TweenSetter failed: gauge broke"));
    EXPECT_FALSE(failing.IsActive());
    EXPECT_LT(brittle.level, brittle.limit);
    EXPECT_EQ(healthy.level, 1.0f) << "the other tween (or the rest of the sequence) ran to its end";
    const std::vector<std::string> expected =
        GetParam() == SetterPath::SequenceRun ? std::vector<std::string>{"sequence done", "failing resumed"}
                                              : std::vector<std::string>{"failing resumed"};
    EXPECT_EQ(recorder->lines, expected) << "a stopped tween calls nothing back, and its wait ends";
    EXPECT_EQ(tweens.activeCount(), 0);
    ExpectLaterTweensStillEnd();
}

std::string PathName(const ::testing::TestParamInfo<SetterPath>& info) {
    static const char* const kNames[] = {"FloatRun", "GeneralStep", "SequenceRun", "LastValueOfARun"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryPath, ThrowingSetterTest,
                         ::testing::Values(SetterPath::FloatRun, SetterPath::GeneralStep,
                                           SetterPath::SequenceRun, SetterPath::LastValueOfARun),
                         PathName);

TEST_F(ThrowingTweenTest, AThrowingTextTargetStopsItsTween) {
    auto& label = scene.CreateGameObject("label").AddComponent<BrittleLabel>();
    engine::Tween typing = tweens.Text(label, "hello", 0.25f);
    Await(typing, "typing resumed");
    Frames(FramesFor(0.25f) + 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("'label' BrittleLabel.TweenSetter failed: label full"));
    EXPECT_EQ(recorder->lines, std::vector<std::string>{"typing resumed"});
    ExpectLaterTweensStillEnd();
}

} // namespace
