// Float tweens that are already running: they are stepped apart from the other tweens, so every
// handle call made on them mid-run, and every way they end, is checked here against the rules the
// other kinds follow.

#include "engine/tween/TweenTestSupport.h"

#include <functional>

namespace {

using namespace tween_test;

TEST_F(TweenTest, HandleCallsOnARunningFloatTweenTakeEffect) {
    struct Case {
        const char* name;
        std::function<void(engine::Tween&, engine::Scene&, Gauge& target)> act;
        // The level 0.5 s after the start. The half level stays where the case stops or holds the
        // tween at 0.25 s. With two loops the first ends exactly at 0.5 s, so the gauge is back at
        // 0 and the tween still active.
        float levelAfterHalfASecond;
        bool active;
        std::vector<std::string> lines;
    };
    // Every case: 0 to 1 over 0.5 s, linear, acted on at 0.25 s, looked at 0.25 s later.
    const Case cases[] = {
        {"nothing", [](engine::Tween&, engine::Scene&, Gauge&) {}, 1.0f, false, {"done"}},
        {"pause holds", [](engine::Tween& t, engine::Scene&, Gauge&) { t.Pause(); }, 0.5f, true, {}},
        {"pause then play resumes",
         [](engine::Tween& t, engine::Scene&, Gauge&) { t.Pause().Play(); },
         1.0f,
         false,
         {"done"}},
        {"ease changes mid-run",
         [](engine::Tween& t, engine::Scene&, Gauge&) { t.SetEase(engine::Ease::InQuad); },
         1.0f,
         false,
         {"done"}},
        {"an ease number outside the set runs as the default",
         [](engine::Tween& t, engine::Scene&, Gauge&) { t.SetEase(static_cast<engine::Ease>(200)); },
         1.0f,
         false,
         {"done"}},
        {"a second loop restarts",
         [](engine::Tween& t, engine::Scene&, Gauge&) { t.SetLoops(2); },
         0.0f,
         true,
         {}},
        {"unscaled ignores a stopped clock",
         [](engine::Tween& t, engine::Scene& s, Gauge&) {
             // Both calls come between two updates, so the next update already sees an unscaled
             // tween under a stopped clock. The tween then counts real time and finishes in the
             // remaining 0.25 s.
             t.SetUnscaledTime(true);
             s.time().timeScale = 0.0f;
         },
         1.0f,
         false,
         {"done"}},
        {"a stopped clock holds the scaled",
         [](engine::Tween&, engine::Scene& s, Gauge&) { s.time().timeScale = 0.0f; },
         0.5f,
         true,
         {}},
        {"kill stops without the callback",
         [](engine::Tween& t, engine::Scene&, Gauge&) { t.Kill(); },
         0.5f,
         false,
         {}},
        {"complete jumps to the end at once",
         [](engine::Tween& t, engine::Scene&, Gauge&) { t.Complete(); },
         1.0f,
         false,
         {"done"}},
        {"kill by target",
         [](engine::Tween&, engine::Scene&, Gauge& g) { engine::Tweens(g.scene()).KillTweensOf(g); },
         0.5f,
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scene and the recorder are shared by the cases. A case that stopped the clock would
        // otherwise keep the next tween from reaching 0.25 s, and old lines would be compared with
        // the next case.
        scene.time().timeScale = 1.0f;
        recorder->lines.clear();
        auto& gauge = scene.CreateGameObject("gauge").AddComponent<Gauge>();
        engine::Tween tween = tweens.Float<&Gauge::SetLevel>(gauge, 0.0f, 1.0f, 0.5f)
                                  .SetEase(engine::Ease::Linear)
                                  .OnComplete(*recorder, Note("done"));
        Frames(FramesFor(0.25f));
        ASSERT_NEAR(gauge.level, 0.5f, 1e-5f);
        c.act(tween, scene, gauge);
        Frames(FramesFor(0.25f));
        EXPECT_NEAR(gauge.level, c.levelAfterHalfASecond, 1e-5f);
        EXPECT_EQ(tween.IsActive(), c.active);
        EXPECT_EQ(recorder->lines, c.lines);
        // Ends the tweens that a case left paused, held or looping; on those already over it does
        // nothing. The count then shows that no case leaves a tween behind for the next one.
        tween.Kill();
        EXPECT_EQ(tweens.activeCount(), 0);
    }
}

TEST_F(TweenTest, RunningFloatTweensKeepTheirHandlesWhileOthersLeave) {
    // Tweens leave from the middle (killed, finished, target destroyed), which moves the ones
    // behind them; each handle must still reach its own tween afterwards.
    std::vector<Gauge*> gauges;
    std::vector<engine::Tween> handles;
    // Only the second tween is short, so it finishes by itself at 0.25 s while its neighbours are
    // still running.
    const float durations[] = {0.5f, 0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    for (const float duration : durations) {
        gauges.push_back(&scene.CreateGameObject("gauge").AddComponent<Gauge>());
        // The size is read after the push, so gauges 0, 2, 4 and 6 are linear and 1, 3 and 5 in
        // quad. Neighbours differ in ease, so a handle that reached the wrong tween would show in
        // the levels.
        handles.push_back(tweens.Float<&Gauge::SetLevel>(*gauges.back(), 0.0f, 1.0f, duration)
                              .SetEase(gauges.size() % 2 ? engine::Ease::Linear : engine::Ease::InQuad));
    }
    Frames(FramesFor(0.125f));
    handles[0].Kill();
    // From here on gauges[2] must not be read, as its object is going away; only the handle is
    // checked.
    scene.Destroy(gauges[2]->gameObject());
    Frames(FramesFor(0.125f)); // gauge 1 finishes, 0 and 2 are gone
    EXPECT_FALSE(handles[1].IsActive());
    EXPECT_FALSE(handles[2].IsActive());
    handles[3].Pause();
    handles[5].SetEase(engine::Ease::Linear);
    handles[6].Kill();
    Frames(FramesFor(0.125f));
    EXPECT_NEAR(gauges[3]->level, 0.25f, 1e-5f) << "paused at 0.25 s (in quad)";
    EXPECT_NEAR(gauges[4]->level, 0.75f, 1e-5f) << "linear";
    // The new ease applies to the whole elapsed time, not just to the rest: 0.375 s of 0.5 s is
    // 0.75 in linear, where in quad would give 0.5625.
    EXPECT_NEAR(gauges[5]->level, 0.75f, 1e-5f) << "turned linear";
    EXPECT_NEAR(gauges[6]->level, 0.5f, 1e-5f) << "killed at 0.25 s";
    handles[3].Play();
    // Just enough for gauge 3, which was paused at 0.25 s of 0.5 s. Gauges 4 and 5 need only 0.125
    // s more.
    Frames(FramesFor(0.25f));
    EXPECT_EQ(gauges[0]->level, 0.25f) << "killed at 0.125 s";
    EXPECT_EQ(gauges[1]->level, 1.0f);
    EXPECT_EQ(gauges[3]->level, 1.0f);
    EXPECT_EQ(gauges[4]->level, 1.0f);
    EXPECT_EQ(gauges[5]->level, 1.0f);
    EXPECT_EQ(tweens.activeCount(), 0);
}

// Destroys its own object from inside the setter, as a scene playing a frame does it: marked at
// once, freed at the end of the frame.
class SelfDestroyer : public engine::Component {
public:
    void SetLevel(float) { scene().Destroy(gameObject()); }
};

TEST_F(TweenTest, AFloatTweenWhoseSetterDestroysItsTargetStopsQuietly) {
    for (const bool sequenced : {false, true}) {
        SCOPED_TRACE(sequenced ? "a step of a looping sequence" : "alone");
        auto& doomed = scene.CreateGameObject("doomed").AddComponent<SelfDestroyer>();
        engine::Tween tween = tweens.Float<&SelfDestroyer::SetLevel>(doomed, 0.0f, 1.0f, 0.5f);
        // Made in both rounds. When the tween runs alone the sequence stays empty and ends by
        // itself, so it is expected to be inactive below; with the step in it, the endless loop
        // keeps it active even after its only step is gone.
        engine::Sequence sequence = tweens.MakeSequence();
        if (sequenced)
            sequence.Append(tween).SetLoops(-1);
        Frames(FramesFor(0.25f));
        EXPECT_FALSE(tween.IsActive());
        EXPECT_EQ(sequence.IsActive(), sequenced) << "a sequence goes on without the step";
        sequence.Kill();
        EXPECT_EQ(tweens.activeCount(), 0);
    }
}

} // namespace
