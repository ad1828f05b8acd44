// Sequence timing (append, join, insert, intervals, nesting, loops) and the control calls (kill,
// complete, pause), as the reveal, the fee collection and the purchase rely on them.

#include "engine/core/Log.h"
#include "engine/tween/TweenTestSupport.h"

namespace {

using namespace tween_test;

TEST_F(TweenTest, JoinRunsWithThePreviousStepAndAppendAfterEverything) {
    engine::Transform& a = MakeObject("a");
    engine::Transform& b = MakeObject("b");
    engine::Transform& c = MakeObject("c");
    engine::Sequence s = tweens.MakeSequence();
    s.Append(tweens.Move(a, {1, 0, 0}, 0.5f).SetEase(engine::Ease::Linear));
    s.Join(tweens.Move(b, {1, 0, 0}, 0.25f).SetEase(engine::Ease::Linear));
    s.AppendInterval(0.25f);
    s.Append(tweens.Move(c, {1, 0, 0}, 0.5f).SetEase(engine::Ease::Linear));
    // The joined 0.25 s step lies within the 0.5 s of the first, so it adds nothing: 0.5 + 0.25 +
    // 0.5 = 1.25.
    EXPECT_EQ(s.duration(), 1.25f);

    struct Sample {
        float at;
        float a, b, c;
    };
    // At 0.25 s the longer step is half way and the joined one is done. The interval ends at 0.75
    // s with c still at 0, and at 1 s c is half way through its 0.5 s.
    const Sample samples[] = {{0.25f, 0.5f, 1.0f, 0.0f},
                              {0.5f, 1.0f, 1.0f, 0.0f},
                              {0.75f, 1.0f, 1.0f, 0.0f},
                              {1.0f, 1.0f, 1.0f, 0.5f},
                              {1.25f, 1.0f, 1.0f, 1.0f}};
    float now = 0.0f;
    for (const Sample& sample : samples) {
        // The samples hold times since the start, so only the difference from the last one is
        // stepped.
        Frames(FramesFor(sample.at - now));
        now = sample.at;
        EXPECT_NEAR(a.position().x, sample.a, 1e-5f) << sample.at;
        EXPECT_NEAR(b.position().x, sample.b, 1e-5f) << sample.at;
        EXPECT_NEAR(c.position().x, sample.c, 1e-5f) << sample.at;
    }
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, NestedSequencesCompleteInOrderBeforeTheirParent) {
    engine::Transform& t = MakeObject("t");
    engine::Sequence first = tweens.MakeSequence();
    first.Append(tweens.Scale(t, {2, 2, 2}, 0.25f));
    first.OnComplete(*recorder, Note("first"));
    engine::Sequence second = tweens.MakeSequence();
    second.AppendCallback(*recorder, Note("second starts"));
    second.Append(tweens.Scale(t, {1, 1, 1}, 0.25f));
    second.OnComplete(*recorder, Note("second"));
    engine::Sequence empty = tweens.MakeSequence();
    empty.OnComplete(*recorder, Note("empty"));
    engine::Sequence outer = tweens.MakeSequence();
    outer.Append(first).Append(second).Append(empty);
    outer.OnComplete(*recorder, Note("outer"));
    // The empty sequence adds no time, but still has to be reached and report its completion.
    EXPECT_EQ(outer.duration(), 0.5f);

    Frames(FramesFor(0.25f));
    // At exactly 0.25 s the first sequence ends and the second begins in the same update, with the
    // completion before the next start.
    EXPECT_EQ(recorder->lines, (std::vector<std::string>{"first", "second starts"}));
    Frames(FramesFor(0.25f));
    // The last update ends three sequences at once. The empty one follows the second because it
    // was appended after it, and the parent reports last.
    EXPECT_EQ(recorder->lines,
              (std::vector<std::string>{"first", "second starts", "second", "empty", "outer"}));
    EXPECT_EQ(t.localScale(), glm::vec3(1.0f));
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, ATweenStartsOnTheNextUpdateAndDurationZeroFinishesThere) {
    engine::Transform& t = MakeObject("t");
    engine::Tween instant = tweens.Scale(t, {0, 0, 0}, 0.0f).OnComplete(*recorder, Note("done"));
    // Making a tween changes nothing yet, even with no duration, so a caller can still set it up
    // or put it in a sequence before the next update.
    EXPECT_EQ(t.localScale(), glm::vec3(1.0f));
    EXPECT_TRUE(instant.IsActive());
    Frames(1);
    EXPECT_EQ(t.localScale(), glm::vec3(0.0f));
    EXPECT_EQ(recorder->lines, std::vector<std::string>{"done"});
    EXPECT_FALSE(instant.IsActive());
}

TEST_F(TweenTest, StartValuesAreReadWhenTheSequenceReachesTheStep) {
    engine::Transform& t = MakeObject("t");
    engine::Sequence s = tweens.MakeSequence();
    s.Append(tweens.MoveLocal(t, {2, 0, 0}, 0.25f).SetEase(engine::Ease::Linear));
    s.Append(tweens.MoveLocal(t, {2, 4, 0}, 0.25f).SetEase(engine::Ease::Linear));
    Frames(FramesFor(0.375f));
    // Had the start been read when the step was made, it would be the origin, and x would be only
    // 1 half way.
    EXPECT_NEAR(t.localPosition().x, 2.0f, 1e-5f); // the second step started from (2, 0, 0)
    EXPECT_NEAR(t.localPosition().y, 2.0f, 1e-5f);
}

TEST_F(TweenTest, LoopsRestartAndCallbacksInsideALoopingSequenceRunEveryLoop) {
    engine::Transform& t = MakeObject("t");
    tweens.MoveLocal(t, {1, 0, 0}, 0.25f)
        .SetEase(engine::Ease::Linear)
        .SetLoops(3)
        .OnComplete(*recorder, Note("looped"));
    Frames(FramesFor(0.25f + 0.125f));
    EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-5f); // second run, half way, from the start again
    // Now at 0.875 s, past the three loops of 0.25 s. The object stays at the end value and the
    // callback has run once.
    Frames(FramesFor(0.5f));
    EXPECT_EQ(t.localPosition().x, 1.0f);
    EXPECT_EQ(recorder->lines, std::vector<std::string>{"looped"});

    engine::Sequence s = tweens.MakeSequence();
    s.AppendCallback(*recorder, engine::TweenCallback::Lambda(recorder, [r = recorder] { r->Count(); }));
    s.AppendInterval(0.25f);
    s.SetLoops(4);
    // Exactly four loops. The callback sits at the start of each, so a count of 5 would mean that
    // a loop past the last had begun.
    Frames(FramesFor(1.0f));
    EXPECT_EQ(recorder->calls, 4);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, InfiniteLoopsRunUntilKilledOrCompleted) {
    engine::Transform& t = MakeObject("t");
    engine::Tween forever = tweens.MoveLocal(t, {1, 0, 0}, 0.25f).SetEase(engine::Ease::Linear).SetLoops(-1);
    // 40 whole loops and half of another. The tolerance is wider than elsewhere to allow for what
    // many wraps may add up.
    Frames(FramesFor(10.125f));
    EXPECT_TRUE(forever.IsActive());
    EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-4f);
    // There is no last loop to jump to, so completing ends the current one at its end value.
    forever.Complete();
    EXPECT_EQ(t.localPosition().x, 1.0f);
    EXPECT_FALSE(forever.IsActive());
}

TEST_F(TweenTest, KillStopsWithoutCompletingAndCompleteJumpsToTheEndOnce) {
    struct Case {
        bool complete;
        float expectedX;
        std::vector<std::string> lines;
    };
    // Both act at 0.25 s, half way through the first step. Killing leaves x at 0.5 with no
    // callback. Completing goes through the rest in order: the callback between the steps runs, x
    // ends at 2, and the sequence's own callback comes last.
    const Case cases[] = {{false, 0.5f, {}}, {true, 2.0f, {"step", "sequence"}}};
    for (const Case& c : cases) {
        recorder->lines.clear();
        engine::Transform& t = MakeObject("t");
        engine::Sequence s = tweens.MakeSequence();
        s.Append(tweens.MoveLocal(t, {1, 0, 0}, 0.5f).SetEase(engine::Ease::Linear));
        s.AppendCallback(*recorder, Note("step"));
        s.Append(tweens.MoveLocal(t, {2, 0, 0}, 0.5f));
        s.OnComplete(*recorder, Note("sequence"));
        Frames(FramesFor(0.25f));
        if (c.complete)
            s.Complete();
        else
            s.Kill();
        EXPECT_FALSE(s.IsActive());
        EXPECT_NEAR(t.localPosition().x, c.expectedX, 1e-5f);
        EXPECT_EQ(recorder->lines, c.lines);
        // Longer than the 0.75 s that were left, so anything still alive would have moved the
        // object or run a callback by now.
        Frames(FramesFor(1.0f));
        EXPECT_NEAR(t.localPosition().x, c.expectedX, 1e-5f) << "nothing moves afterwards";
        EXPECT_EQ(recorder->lines, c.lines) << "callbacks run once";
        s.Complete();
        EXPECT_EQ(recorder->lines, c.lines) << "a stale handle does nothing";
    }
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, PausedTweensHoldAndPlayResumes) {
    engine::Transform& t = MakeObject("t");
    engine::Tween punch = tweens.MoveLocal(t, {1, 0, 0}, 0.5f).SetEase(engine::Ease::Linear).Pause();
    // As long as the whole tween, so it would have finished here if paused time were counted.
    Frames(FramesFor(0.5f));
    EXPECT_EQ(t.localPosition().x, 0.0f);
    EXPECT_TRUE(punch.IsActive());
    // A paused tween is active but not playing; it keeps its place and its handle until it is
    // played or killed.
    EXPECT_FALSE(punch.IsPlaying());
    punch.Play();
    Frames(FramesFor(0.25f));
    EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-5f);
}

TEST_F(TweenTest, DelayWaitsAndUnscaledTweensIgnoreTheTimeScale) {
    engine::Transform& scaled = MakeObject("scaled");
    engine::Transform& unscaled = MakeObject("unscaled");
    tweens.MoveLocal(scaled, {1, 0, 0}, 0.25f).SetEase(engine::Ease::Linear).SetDelay(0.25f);
    tweens.MoveLocal(unscaled, {1, 0, 0}, 0.25f).SetEase(engine::Ease::Linear).SetUnscaledTime(true);
    // Stops the clock before the first update. The scaled tween's delay must wait as well, not
    // only its movement.
    scene.time().timeScale = 0.0f;
    Frames(FramesFor(0.25f));
    EXPECT_EQ(scaled.localPosition().x, 0.0f);
    EXPECT_EQ(unscaled.localPosition().x, 1.0f);
    scene.time().timeScale = 1.0f;
    // 0.25 s of delay and 0.125 s of movement, which is half way. If the delay had passed under
    // the stopped clock, the tween would already be at 1.
    Frames(FramesFor(0.375f));
    EXPECT_NEAR(scaled.localPosition().x, 0.5f, 1e-5f);
}

TEST_F(TweenTest, StaleHandlesAreHarmlessWhenTheirSlotIsReused) {
    engine::Transform& t = MakeObject("t");
    engine::Tween old = tweens.Scale(t, {2, 2, 2}, 0.0f);
    // The tween without duration finishes here, which frees its slot for the next one made.
    Frames(1);
    engine::Tween reuse = tweens.MoveLocal(t, {1, 0, 0}, 0.5f);
    old.Kill();
    // If the old handle reached the new tween, these calls would kill it, loop it for ever or
    // pause it. That it arrives at 1 and ends in time shows that none of them did.
    old.SetLoops(-1).Pause();
    EXPECT_FALSE(old.IsActive());
    EXPECT_TRUE(reuse.IsActive());
    Frames(FramesFor(0.5f));
    EXPECT_EQ(t.localPosition().x, 1.0f);
    EXPECT_FALSE(reuse.IsActive());
}

TEST_F(TweenTest, AStartedSequenceRefusesNewSteps) {
    engine::Transform& t = MakeObject("t");
    engine::Sequence s = tweens.MakeSequence();
    // Long enough that the sequence is still running after one frame; the refusal below is then
    // due to its having started, not to its being over.
    s.AppendInterval(1.0f);
    Frames(1);
    engine::Tween late = tweens.MoveLocal(t, {1, 0, 0}, 0.25f);
#ifdef NDEBUG
    // With NDEBUG defined the refusal is a log line and the program goes on, so the fate of the
    // refused tween can be checked too. Otherwise the call ends the process, and the death test
    // runs it in a child process.
    engine::LogCapture log;
    s.Append(late);
    EXPECT_TRUE(log.Contains("sequence that had started"));
    Frames(FramesFor(0.25f));
    EXPECT_EQ(t.localPosition().x, 1.0f) << "the refused step runs on its own";
#else
    EXPECT_DEATH(s.Append(late), "before either has started");
#endif
}

} // namespace
