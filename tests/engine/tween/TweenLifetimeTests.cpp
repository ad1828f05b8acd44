// Tweens against the life of their targets and against callbacks that change the tween set
// while the system dispatches: no access to freed memory (run under ASan), nothing run twice.

#include "engine/tween/TweenAwait.h"
#include "engine/tween/TweenTestSupport.h"

namespace {

using namespace tween_test;

// The sequence lasts 0.25 s plus 0.25 s, which is 32 frames. The target dies after 4 of them and
// 32 more follow, so 36 frames are enough for it to end. The steps on the dead target drop out
// without their callbacks, while the joined step on the other object and the sequence's own
// callback still run.
TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedStopsQuietly) {
    engine::GameObject& doomed = scene.CreateGameObject("doomed");
    engine::Tween alone =
        tweens.Scale(doomed.transform(), {2, 2, 2}, 0.5f).OnComplete(*recorder, Note("alone"));
    engine::Transform& other = MakeObject("other");
    engine::Sequence s = tweens.MakeSequence();
    s.Append(tweens.Scale(doomed.transform(), {3, 3, 3}, 0.25f).OnComplete(*recorder, Note("doomed step")));
    s.Join(tweens.Scale(other, {3, 3, 3}, 0.25f));
    s.Append(tweens.Scale(doomed.transform(), {1, 1, 1}, 0.25f));
    s.OnComplete(*recorder, Note("sequence"));
    // A few frames first, so that the target is destroyed while its tweens are under way and not
    // before they begin.
    Frames(4);
    scene.Destroy(doomed);
    Frames(FramesFor(0.5f));
    EXPECT_FALSE(alone.IsActive());
    EXPECT_EQ(recorder->lines, std::vector<std::string>{"sequence"}) << "the sequence went on without it";
    EXPECT_EQ(other.localScale(), glm::vec3(3.0f));
    EXPECT_EQ(tweens.activeCount(), 0);
}

// The tween belongs to the scene's system and not to the object's own updates, so it reaches its
// end in 16 frames with the object inactive.
TEST_F(TweenTest, DeactivatingTheTargetDoesNotStopItsTweens) {
    engine::Transform& t = MakeObject("t");
    tweens.Scale(t, {0, 0, 0}, 0.25f);
    t.gameObject().SetActive(false);
    Frames(FramesFor(0.25f));
    EXPECT_EQ(t.localScale(), glm::vec3(0.0f));
}

// The count of 3 is the scale, the move and the rotation inside the sequence, since a step counts
// like a top-level tween. The sequence itself is not killed: its joined step on the other object
// takes it to 0.5 s and its callback runs.
TEST_F(TweenTest, KillTweensOfStopsTopLevelTweensAndSequenceStepsOfThatTargetOnly) {
    engine::Transform& t = MakeObject("t");
    engine::Transform& other = MakeObject("other");
    tweens.Scale(t, {2, 2, 2}, 0.5f).OnComplete(*recorder, Note("killed"));
    tweens.MoveLocal(t, {1, 0, 0}, 0.5f);
    tweens.MoveLocal(other, {1, 0, 0}, 0.5f);
    engine::Sequence s = tweens.MakeSequence();
    s.Append(tweens.RotateLocal(t, {0, 90, 0}, 0.5f));
    s.Join(tweens.Scale(other, {2, 2, 2}, 0.5f));
    s.OnComplete(*recorder, Note("sequence"));
    Frames(FramesFor(0.25f));
    // Taken half way, at frame 16 of 32, so a scale tween that went on after the kill would show
    // as a different value.
    const glm::vec3 heldScale = t.localScale();
    EXPECT_EQ(tweens.KillTweensOf(t), 3);
    Frames(FramesFor(0.25f));
    EXPECT_EQ(t.localScale(), heldScale);
    EXPECT_EQ(other.localPosition().x, 1.0f);
    EXPECT_EQ(other.localScale(), glm::vec3(2.0f));
    EXPECT_EQ(recorder->lines, std::vector<std::string>{"sequence"});

    // No frame runs between making this tween and killing it. With the second argument true, the
    // kill itself must put the target at its end value and run the callback before it returns.
    tweens.Scale(t, {5, 5, 5}, 0.5f).OnComplete(*recorder, Note("completed"));
    EXPECT_EQ(tweens.KillTweensOf(t, true), 1);
    EXPECT_EQ(t.localScale(), glm::vec3(5.0f));
    EXPECT_EQ(recorder->lines.back(), "completed");
}

// What counts as under the root is where the targets are when the kill comes, not where they were
// when their tweens were made; a component counts by its object, a destroyed target not at all.
TEST_F(TweenTest, KillTweensUnderStopsTheTweensOfTheSubtreeAsItStandsAtTheKill) {
    engine::Transform& root = MakeObject("root");
    engine::Transform& child = MakeObject("child");
    child.SetParent(&root, false);
    engine::Transform& grandchild = MakeObject("grandchild");
    grandchild.SetParent(&child, false);
    auto& gauge = grandchild.gameObject().AddComponent<Gauge>();
    engine::Transform& movedIn = MakeObject("moved in");
    engine::Transform& movedOut = MakeObject("moved out");
    movedOut.SetParent(&root, false);
    engine::Transform& doomed = MakeObject("doomed");
    doomed.SetParent(&root, false);
    engine::Transform& outside = MakeObject("outside");

    // Of the tweens made here, 4 are to be counted: the root's scale, the gauge two levels down,
    // the object moved in later and the child's rotation inside the sequence. The move killed at
    // once, the object moved out, the destroyed one and those outside are not.
    tweens.Scale(root, {2, 2, 2}, 0.5f);
    tweens.MoveLocal(root, {0, 1, 0}, 0.5f).Kill();
    tweens.Float<&Gauge::SetLevel>(gauge, 0.0f, 1.0f, 0.5f);
    tweens.MoveLocal(movedIn, {1, 0, 0}, 0.5f);
    tweens.MoveLocal(movedOut, {1, 0, 0}, 0.5f);
    tweens.MoveLocal(doomed, {1, 0, 0}, 0.5f);
    tweens.MoveLocal(outside, {1, 0, 0}, 0.5f);
    engine::Sequence s = tweens.MakeSequence();
    s.Append(tweens.RotateLocal(child, {0, 90, 0}, 0.5f));
    s.Join(tweens.Scale(outside, {3, 3, 3}, 0.5f));
    // Enough more to grow the pool several times over.
    for (int i = 0; i < 300; ++i)
        tweens.Float<&Gauge::SetLevel>(outside.gameObject().AddComponent<Gauge>(), 0.0f, 1.0f, 0.5f);
    Frames(FramesFor(0.25f));
    movedIn.SetParent(&grandchild, false);
    movedOut.SetParent(nullptr, false);
    // No frame runs between this and the kill, so the kill meets a tween whose target has only
    // just been destroyed.
    scene.Destroy(doomed.gameObject());
    // Both values are read after the reparenting, so a later difference can only come from a tween
    // that kept running.
    const float gaugeLevel = gauge.level;
    const glm::vec3 movedInAt = movedIn.localPosition();

    EXPECT_EQ(tweens.KillTweensUnder(root), 4) << "root, gauge, moved in, the sequence's step";
    EXPECT_EQ(tweens.KillTweensUnder(root), 0) << "nothing left to kill";
    Frames(FramesFor(0.25f));
    EXPECT_EQ(gauge.level, gaugeLevel);
    EXPECT_EQ(movedIn.localPosition(), movedInAt);
    EXPECT_EQ(movedOut.localPosition().x, 1.0f);
    EXPECT_EQ(outside.localPosition().x, 1.0f);
    EXPECT_EQ(outside.localScale(), glm::vec3(3.0f)) << "the sequence ran on without the killed step";
    // The 300 extra gauges also last 0.5 s, so after 16 + 16 frames they have ended along with the
    // rest.
    EXPECT_EQ(tweens.activeCount(), 0);
}

// Callbacks that change the tween set in every way the game does.
class Meddler : public engine::Component {
public:
    // The new move has no duration, so nothing but the system's own rule can hold it back until
    // the next update.
    void StartAnother() {
        started = engine::Tweens(scene()).MoveLocal(transform(), {1, 0, 0}, 0.0f);
        startedScaleBefore = transform().localPosition().x;
    }
    // The handle is read when the callback runs, so a test may assign the victim after it has
    // registered this method.
    void KillOrCompleteVictim() {
        if (completeVictim)
            victim.Complete();
        else
            victim.Kill();
    }
    void DestroyTarget() { scene().Destroy(*target); }
    void Note() { ++victimCalls; }

    engine::Tween started;
    float startedScaleBefore = -1.0f;
    engine::Tween victim;
    bool completeVictim = false;
    // Must be set before DestroyTarget runs, as it is dereferenced there. The scene owns the
    // object.
    engine::GameObject* target = nullptr;
    int victimCalls = 0;
};

// Both tweens have zero duration. The first ends in frame 1 and its callback starts the second,
// which is active but has not moved anything yet; frame 2 takes x from 0 to 1. If new tweens
// joined the update in progress, x would already be 1 after frame 1.
TEST_F(TweenTest, ACallbackMayStartATweenWhichRunsOnTheNextUpdate) {
    auto& meddler = scene.CreateGameObject("meddler").AddComponent<Meddler>();
    tweens.Scale(meddler.transform(), {2, 2, 2}, 0.0f).OnComplete<&Meddler::StartAnother>(&meddler);
    Frames(1);
    EXPECT_TRUE(meddler.started.IsActive());
    EXPECT_EQ(meddler.transform().localPosition().x, 0.0f);
    Frames(1);
    EXPECT_EQ(meddler.transform().localPosition().x, 1.0f);
}

// Both tweens end in frame 16, and the first one's callback reaches the victim before the victim
// has finished. A kill must leave its callback unrun, giving 0 calls; a completion runs it at once
// and must not run it again at the victim's own turn, giving 1 and not 2.
TEST_F(TweenTest, ACallbackMayKillOrCompleteATweenThatFinishesInTheSameFrame) {
    struct Case {
        bool complete;
        int victimCalls;
    };
    const Case cases[] = {{false, 0}, {true, 1}};
    for (const Case& c : cases) {
        auto& meddler = scene.CreateGameObject("meddler").AddComponent<Meddler>();
        meddler.completeVictim = c.complete;
        engine::Transform& t = MakeObject("t");
        tweens.Scale(t, {2, 2, 2}, 0.25f).OnComplete<&Meddler::KillOrCompleteVictim>(&meddler);
        meddler.victim = tweens.Scale(t, {3, 3, 3}, 0.25f).OnComplete<&Meddler::Note>(&meddler);
        // The two extra frames give a second, unwanted run of the callback time to show up in the
        // count.
        Frames(FramesFor(0.25f) + 2);
        EXPECT_EQ(meddler.victimCalls, c.victimCalls);
        EXPECT_EQ(tweens.activeCount(), 0);
    }
}

// The sequence destroys the target in its own callback, about frame 8. At that moment its next
// step still points at the target and a separate move on it is in progress; both have to go
// without touching the object again.
TEST_F(TweenTest, ACallbackMayDestroyTheTargetOfOtherRunningTweens) {
    auto& meddler = scene.CreateGameObject("meddler").AddComponent<Meddler>();
    meddler.target = &scene.CreateGameObject("target");
    engine::Sequence s = tweens.MakeSequence();
    s.Append(tweens.Scale(meddler.target->transform(), {2, 2, 2}, 0.125f));
    s.AppendCallback<&Meddler::DestroyTarget>(&meddler);
    s.Append(tweens.Scale(meddler.target->transform(), {1, 1, 1}, 0.125f));
    tweens.MoveLocal(meddler.target->transform(), {5, 0, 0}, 1.0f);
    Frames(FramesFor(1.0f));
    EXPECT_EQ(tweens.activeCount(), 0);
}

// The tween's target and its callback's owner are different objects. Losing the owner costs just
// the callback, and the scale still reaches 2. The owner's call count cannot be read once it is
// gone, so a call made anyway would show as an access to freed memory.
TEST_F(TweenTest, CallbacksOfADestroyedOwnerAreSkipped) {
    auto& owner = scene.CreateGameObject("owner").AddComponent<Meddler>();
    engine::Transform& t = MakeObject("t");
    tweens.Scale(t, {2, 2, 2}, 0.25f).OnComplete<&Meddler::Note>(&owner);
    scene.Destroy(owner.gameObject());
    Frames(FramesFor(0.25f) + 1);
    EXPECT_EQ(t.localScale(), glm::vec3(2.0f));
}

TEST_F(TweenTest, TheTweensOfASceneGoWithIt) {
    auto other = std::make_unique<engine::Scene>();
    engine::Transform& t = other->CreateGameObject("t").transform();
    // The recorder lives in the fixture's scene and outlasts the other one, so a callback run
    // during or after the teardown would leave a line behind.
    engine::Tweens(*other).Scale(t, {2, 2, 2}, 1.0f).OnComplete(*recorder, Note("never"));
    other->Step(kFrame);
    other.reset();
    Frames(FramesFor(1.0f));
    EXPECT_TRUE(recorder->lines.empty());
}

// A coroutine copies its parameters into its frame, but here three of them are pointers, so the
// recorder, the counter and the scene must outlive the routine.
engine::Routine AwaitThenNote(engine::Tween tween, Recorder* recorder, uint64_t* resumedAt,
                              engine::Scene* scene) {
    co_await engine::WaitForTween(tween);
    *resumedAt = scene->time().frameCount;
    recorder->Note("resumed");
}

TEST_F(TweenTest, ARoutineAwaitsTheEndOfATweenAndResumesInTheFrameItEnded) {
    engine::Transform& t = MakeObject("t");
    engine::Tween tween = tweens.Scale(t, {2, 2, 2}, 0.25f).OnComplete(*recorder, Note("finished"));
    uint64_t resumedAt = 0;
    (void)recorder->StartRoutine(AwaitThenNote(tween, recorder, &resumedAt, &scene));
    // The tween takes 16 frames. After 15 nothing may have been noted; the 16th brings the tween's
    // callback and then the routine, and the scene's frame count read on resuming is 16.
    Frames(FramesFor(0.25f) - 1);
    EXPECT_TRUE(recorder->lines.empty());
    Frames(1);
    EXPECT_EQ(recorder->lines, (std::vector<std::string>{"finished", "resumed"})) << "after the callbacks";
    EXPECT_EQ(resumedAt, static_cast<uint64_t>(FramesFor(0.25f)));

    engine::Tween killed = tweens.Scale(t, {1, 1, 1}, 1.0f);
    (void)recorder->StartRoutine(AwaitThenNote(killed, recorder, &resumedAt, &scene));
    // Cleared before the kill, so that the one line expected next must come from inside Kill, with
    // no frame stepped.
    recorder->lines.clear();
    killed.Kill();
    EXPECT_EQ(recorder->lines, std::vector<std::string>{"resumed"}) << "a kill ends the wait at once";

    recorder->lines.clear();
    (void)recorder->StartRoutine(AwaitThenNote(killed, recorder, &resumedAt, &scene));
    EXPECT_EQ(recorder->lines, std::vector<std::string>{"resumed"}) << "an ended tween does not suspend";
}

} // namespace
