// Sequences of float steps that are already running: they are stepped apart from the other
// tweens, so every handle call made on them or on their steps mid-run, and every way a step or the
// sequence ends, is checked here against the general step. Each case runs two sequences side by
// side: a plain one, and the same with a callback that does nothing at its start, which keeps it in
// the general step. Both must agree on every frame.

#include "engine/tween/TweenTestSupport.h"

#include <functional>
#include <ostream>

namespace {

using namespace tween_test;

// What can be seen of one run after a frame. The defaulted comparison is exact for the floats too,
// so the two ways of stepping must compute equal values and not merely close ones.
struct Observed {
    float levels[3];
    bool sequenceActive;
    bool stepsActive[3];
    std::vector<std::string> lines;
    bool operator==(const Observed&) const = default;
    // GoogleTest finds this by argument lookup and prints it when two observations differ.
    friend void PrintTo(const Observed& o, std::ostream* out) {
        *out << "levels " << o.levels[0] << " " << o.levels[1] << " " << o.levels[2] << ", active "
             << o.sequenceActive << " " << o.stepsActive[0] << o.stepsActive[1] << o.stepsActive[2] << ", "
             << o.lines.size() << " callbacks";
    }
};

// One sequence with its three steps, their targets and its own recorder. The gauges are held by
// Ref because some cases destroy a target while the run is still being observed.
struct Driven {
    engine::Ref<Gauge> gauges[3];
    engine::Sequence sequence;
    engine::Tween steps[3];
    Recorder* recorder = nullptr;

    Observed Observe() const {
        Observed seen{};
        for (int i = 0; i < 3; ++i) {
            // A destroyed gauge reads as -1, a level that none of the eases used here gives, so a
            // target that is gone cannot pass for one resting at 0.
            seen.levels[i] = gauges[i] ? gauges[i]->level : -1.0f;
            seen.stepsActive[i] = steps[i].IsActive();
        }
        seen.sequenceActive = sequence.IsActive();
        seen.lines = recorder->lines;
        return seen;
    }
};

// Captures copies of both pointers, since the callback runs long after this function has returned.
// The text itself is not copied here, so pass string literals.
engine::TweenCallback NoteOn(Recorder* recorder, const char* line) {
    return engine::TweenCallback::Lambda(recorder, [recorder, line] { recorder->Note(line); });
}

class RunningSequenceTest : public TweenTest {
protected:
    // Three 0.25 s steps of one gauge each, the second joined to the first or appended, twice.
    Driven MakeRun(bool inGeneralStep, bool joinSecond) {
        Driven run;
        // Each run gets its own recorder; with a shared one, the lines of the two runs would mix
        // and a callback missing from one of them could go unseen.
        run.recorder = &scene.CreateGameObject("recorder").AddComponent<Recorder>();
        run.sequence = tweens.MakeSequence();
        if (inGeneralStep)
            run.sequence.InsertCallback(0.0f, *run.recorder,
                                        engine::TweenCallback::Lambda(run.recorder, [] {}));
        const engine::Ease eases[] = {engine::Ease::InQuad, engine::Ease::OutCubic, engine::Ease::Linear};
        for (int i = 0; i < 3; ++i) {
            Gauge& gauge = scene.CreateGameObject("gauge").AddComponent<Gauge>();
            run.gauges[i] = engine::Ref<Gauge>(gauge);
            run.steps[i] = tweens.Float<&Gauge::SetLevel>(gauge, 0.0f, 1.0f, 0.25f).SetEase(eases[i]);
            // Joined, the second step runs beside the first and a loop takes 0.5 s; appended, it
            // takes 0.75 s. Two loops therefore last 1 s or 1.5 s.
            if (i == 1 && joinSecond)
                run.sequence.Join(run.steps[i]);
            else
                run.sequence.Append(run.steps[i]);
        }
        run.sequence.SetLoops(2).OnComplete(*run.recorder, NoteOn(run.recorder, "sequence"));
        return run;
    }
};

// The case names fit the appended layout: at 0.375 s the second step is half way, and at 0.625 s
// the third. In the joined layout the second step is already over at 0.375 s and the third is
// running, while 0.625 s lies in the second loop, so the same call also meets finished and
// restarted steps.
TEST_F(RunningSequenceTest, HandleCallsOnARunningSequenceAndItsStepsAgreeWithTheGeneralStep) {
    using Act = std::function<void(Driven&, int phase, engine::Scene&)>;
    struct Case {
        const char* name;
        Act act; // called at 0.375 s (phase 0) and at 0.625 s (phase 1)
    };
    const Case cases[] = {
        {"nothing", [](Driven&, int, engine::Scene&) {}},
        {"pause, then play",
         [](Driven& r, int phase, engine::Scene&) { phase == 0 ? r.sequence.Pause() : r.sequence.Play(); }},
        {"kill", [](Driven& r, int phase, engine::Scene&) { phase == 0 ? r.sequence.Kill() : void(); }},
        {"complete",
         [](Driven& r, int phase, engine::Scene&) { phase == 0 ? r.sequence.Complete() : void(); }},
        {"loops for ever",
         [](Driven& r, int phase, engine::Scene&) { phase == 0 ? void(r.sequence.SetLoops(-1)) : void(); }},
        {"unscaled under a stopped clock",
         [](Driven& r, int phase, engine::Scene& scene) {
             // The switch to unscaled time is made once, but the clock is stopped in both phases.
             // The clock belongs to the scene, so it stops for both runs, and both are switched
             // over before the next step.
             if (phase == 0)
                 r.sequence.SetUnscaledTime(true);
             scene.time().timeScale = 0.0f;
         }},
        {"ease of the running step",
         [](Driven& r, int phase, engine::Scene&) {
             phase == 0 ? void(r.steps[1].SetEase(engine::Ease::InOutSine)) : void();
         }},
        {"ease of a later step",
         [](Driven& r, int phase, engine::Scene&) {
             phase == 0 ? void(r.steps[2].SetEase(engine::Ease::OutBack)) : void();
         }},
        {"kill the running step, then complete",
         [](Driven& r, int phase, engine::Scene&) {
             // By phase 1 the killed step is gone, so completing has to bring the remaining steps
             // to their ends without it.
             phase == 0 ? r.steps[1].Kill() : r.sequence.Complete();
         }},
        {"callback on a later step",
         [](Driven& r, int phase, engine::Scene&) {
             // Added while the sequence is running, so a step that was set up without a callback
             // has to pick one up for the loops still to come.
             phase == 0 ? void(r.steps[2].OnComplete(*r.recorder, NoteOn(r.recorder, "third"))) : void();
         }},
        {"kill by the running step's target",
         [](Driven& r, int phase, engine::Scene& scene) {
             phase == 0 ? void(engine::Tweens(scene).KillTweensOf(*r.gauges[1])) : void();
         }},
        {"the running step's target destroyed",
         [](Driven& r, int phase, engine::Scene& scene) {
             phase == 0 ? scene.Destroy(r.gauges[1]->gameObject()) : void();
         }},
        {"a later step's target destroyed",
         [](Driven& r, int phase, engine::Scene& scene) {
             // Waits for phase 1. In the appended layout the third step is then running itself; in
             // the joined one it is waiting for its turn in the second loop.
             phase == 1 ? scene.Destroy(r.gauges[2]->gameObject()) : void();
         }},
    };
    // Frames exact in binary, and two that are not, so loop wraps fall between frames unevenly.
    for (const float delta : {kFrame, 1.0f / 60.0f, 0.0173f}) {
        // Rounds to the nearest whole frame: 0.375 s at 0.0173 s a frame is 21.7, so 22 frames.
        const auto framesFor = [delta](float seconds) { return static_cast<int>(seconds / delta + 0.5f); };
        for (const bool joinSecond : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (joinSecond ? ", second step joined" : "") + ", frame " +
                             std::to_string(delta));
                // The case with the stopped clock leaves the time scale at 0, which would freeze
                // the runs after it.
                scene.time().timeScale = 1.0f;
                // Both runs are made before the first step and live in one scene, so each step
                // moves them by the same time. The 1.75 s below outlast the longer layout's 1.5 s,
                // so the frames after the end are compared too.
                Driven runs[] = {MakeRun(false, joinSecond), MakeRun(true, joinSecond)};
                for (int frame = 1; frame <= framesFor(1.75f); ++frame) {
                    scene.Step(delta);
                    for (Driven& run : runs) {
                        // Acts after the step and before the comparison, so what a call does at
                        // once, as killing or completing, is compared in the same frame.
                        if (frame == framesFor(0.375f))
                            c.act(run, 0, scene);
                        if (frame == framesFor(0.625f))
                            c.act(run, 1, scene);
                    }
                    // An assertion and not an expectation: after the first differing frame the
                    // later ones would mostly repeat the same difference.
                    ASSERT_EQ(runs[0].Observe(), runs[1].Observe()) << "frame " << frame;
                }
                for (Driven& run : runs)
                    run.sequence.Kill();
                EXPECT_EQ(tweens.activeCount(), 0);
            }
        }
    }
}

TEST_F(RunningSequenceTest, ARunningSequenceOfFloatStepsLoopsAndEndsOnItsValues) {
    Driven run = MakeRun(false, false);
    Frames(FramesFor(0.375f));
    EXPECT_EQ(run.gauges[0]->level, 1.0f);
    // Out cubic is 1 - (1 - t)^3, which at 0.5 gives 1 - 0.125 = 0.875.
    EXPECT_NEAR(run.gauges[1]->level, 1.0f - 0.125f, 1e-6f) << "out cubic half way";
    EXPECT_EQ(run.gauges[2]->level, 0.0f);
    // Now at 0.875 s, which is one loop of 0.75 s and 0.125 s of the next. The wrap must also have
    // put the gauges of steps not yet reached back to their start.
    Frames(FramesFor(0.5f));
    EXPECT_NEAR(run.gauges[0]->level, 0.25f, 1e-6f) << "in quad half way through the second loop";
    EXPECT_EQ(run.gauges[1]->level, 0.0f) << "back at its start for the second loop";
    EXPECT_EQ(run.gauges[2]->level, 0.0f);
    // Reaches 1.5 s, the end of the second loop. The callback has run once for the whole sequence,
    // not once per loop.
    Frames(FramesFor(0.625f));
    EXPECT_EQ(run.recorder->lines, std::vector<std::string>{"sequence"});
    for (const engine::Ref<Gauge>& gauge : run.gauges)
        EXPECT_EQ(gauge->level, 1.0f);
    EXPECT_EQ(tweens.activeCount(), 0);
}

// Destroys other objects from inside a float setter while the scene is not playing, so they are
// freed at once: the tweens stepped after it in the same update must not touch them (ASan).
class Wrecker : public engine::Component {
public:
    void SetLevel(float value) {
        // The tween calls this again with values above 0.5 in later frames. Clearing each pointer
        // through the reference keeps those calls from destroying an object twice.
        if (value > 0.5f)
            for (engine::GameObject*& victim : victims)
                if (victim) {
                    scene().Destroy(*victim);
                    victim = nullptr;
                }
    }
    std::vector<engine::GameObject*> victims;
};

TEST_F(RunningSequenceTest, ASetterThatDestroysOtherTargetsStopsTheirTweensQuietly) {
    auto& wrecker = scene.CreateGameObject("wrecker").AddComponent<Wrecker>();
    const auto victim = [&] {
        Gauge& gauge = scene.CreateGameObject("victim").AddComponent<Gauge>();
        wrecker.victims.push_back(&gauge.gameObject());
        return &gauge;
    };
    // Made before the tweens of its victims. It passes 0.5 just after 0.125 s, when their 0.5 s
    // tweens are only about a quarter through, so the targets vanish while still in use.
    tweens.Float<&Wrecker::SetLevel>(wrecker, 0.0f, 1.0f, 0.25f).SetEase(engine::Ease::Linear);
    // One victim shares the wrecker's ease and the next has another, so targets vanish both among
    // tweens of the same ease and among those of a different one.
    Gauge* sameEase = victim();
    tweens.Float<&Gauge::SetLevel>(*sameEase, 0.0f, 1.0f, 0.5f).SetEase(engine::Ease::Linear);
    Gauge* otherEase = victim();
    tweens.Float<&Gauge::SetLevel>(*otherEase, 0.0f, 1.0f, 0.5f).SetEase(engine::Ease::InQuad);
    engine::Sequence later = tweens.MakeSequence();
    later.Append(tweens.Float<&Gauge::SetLevel>(*victim(), 0.0f, 1.0f, 0.5f));
    later.Append(tweens.Float<&Gauge::SetLevel>(*victim(), 0.0f, 1.0f, 0.5f));
    later.SetLoops(-1);
    // Within one sequence: a step of the wrecker and a step of a victim at the same time.
    auto& second = scene.CreateGameObject("wrecker").AddComponent<Wrecker>();
    Gauge& joined = scene.CreateGameObject("joined victim").AddComponent<Gauge>();
    second.victims.push_back(&joined.gameObject());
    engine::Sequence within = tweens.MakeSequence();
    within.Append(tweens.Float<&Wrecker::SetLevel>(second, 0.0f, 1.0f, 0.25f).SetEase(engine::Ease::Linear));
    // Joined, so the wrecker's step and the victim's step run in the same update of the same
    // sequence, and the target disappears between the two.
    within.Join(tweens.Float<&Gauge::SetLevel>(joined, 0.0f, 1.0f, 0.5f));
    within.SetLoops(-1);

    // Updates the tweens directly instead of stepping the scene, which is what leaves the scene
    // not playing and lets a destroyed object be freed in the middle of an update.
    for (int i = 0; i < FramesFor(1.0f); ++i)
        tweens.Update(kFrame, kFrame);
    // The gauge pointers dangle by now, so the test looks at the cleared entries and not at the
    // gauges.
    EXPECT_TRUE(wrecker.victims[0] == nullptr && second.victims[0] == nullptr) << "the victims are gone";
    EXPECT_TRUE(later.IsActive()) << "a sequence goes on without the steps of destroyed targets";
    EXPECT_TRUE(within.IsActive()) << "the wrecker's own step goes on";
    later.Kill();
    within.Kill();
    EXPECT_EQ(tweens.activeCount(), 0);
}

} // namespace
