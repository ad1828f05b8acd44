/*
 * Runs Animator on a small Character/Body/Arm hierarchy and reads the results from the arm's
 * transform. Each clip holds a constant value, so the arm's position or scale directly shows the
 * blend weights. Controllers are built in code, resolved, and then given to the animator; triggers
 * set afterwards take effect when frames are run. A journal filled by a state behaviour records
 * the order in which states are entered and left.
 */
#include "engine/animation/Animator.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/host/HeadlessRunner.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace engine;

// Sets the arithmetic of the tests: a fade of 0.25 s takes five of these frames.
constexpr float kFrame = 0.05f;

// State behaviours are registered as types and named by the states, so the test has no instance to
// hand a journal to. They reach it through this pointer, which is null outside the fixture's
// lifetime.
std::vector<std::string>* g_journal = nullptr;

// Notes every callback of the state it sits on.
struct Recorder final : AnimatorStateBehaviour {
    void OnStateEnter(Animator&, const AnimatorStateInfo& s, int) override { Note("enter", s); }
    void OnStateExit(Animator&, const AnimatorStateInfo& s, int) override { Note("exit", s); }
    static void Note(const char* what, const AnimatorStateInfo& s) {
        if (g_journal)
            g_journal->push_back(std::string(what) + " " + std::string(s.name));
    }
};

// Fails on entering its state and on every update in it.
struct Thrower final : AnimatorStateBehaviour {
    // Throws before the behaviours listed after it get their turn, which is how the test sees
    // whether the animator still calls them.
    void OnStateEnter(Animator&, const AnimatorStateInfo&, int) override {
        throw std::runtime_error("behaviour broke");
    }
    void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override {
        throw std::runtime_error("still broken");
    }
};

// A clip that holds the child "Arm" at x = value (and, for a second channel, its scale).
AnimationClip& HoldClip(AssetDatabase& db, const char* id, float x, float length = 1.0f, bool loop = true) {
    // The database owns the clip, so the reference stays good after this function returns and
    // states can keep a pointer to it.
    AnimationClip& clip = db.Create<AnimationClip>(id);
    AnimationTrack track;
    track.path = "Body/Arm";
    // Two keys with the same value make the sampled x independent of the time within the clip.
    track.x = AnimationCurve({{0.0f, x}, {length, x}}, CurveInterpolation::Linear);
    clip.tracks.push_back(track);
    clip.length = length;
    clip.loop = loop;
    return clip;
}

// A transition that waits for one trigger. A duration of 0 switches at once, without a fade.
AnimatorTransition On(const char* trigger, const char* to, float duration) {
    AnimatorTransition t;
    t.to = to;
    t.duration = duration;
    AnimatorCondition c;
    c.parameter = trigger;
    t.conditions.push_back(c);
    return t;
}

AnimatorState StateOf(const char* name, AnimationClip& clip) {
    AnimatorState s;
    s.name = name;
    // Just a pointer: the clip has to outlive the controller's use of this state.
    s.clip = &clip;
    s.behaviours = {"TestRecorder"};
    return s;
}

struct AnimatorFixture : ::testing::Test {
    AnimatorFixture() {
        // The states refer to the behaviour by this name, so it is registered before the
        // controller is resolved and handed to the animator.
        AnimatorStateBehaviourTypes::Global().Register<Recorder>("TestRecorder");
        g_journal = &journal;
        scene.MakeCurrent();
        controller.parameters = {{"Go", AnimatorParameterType::Trigger},
                                 {"Back", AnimatorParameterType::Trigger},
                                 {"Speed", AnimatorParameterType::Float}};
        AnimatorLayer base;
        base.name = "Base";
        AnimatorState a = StateOf("A", HoldClip(db, "a", 0.0f));
        a.transitions.push_back(On("Go", "B", 0.25f));
        AnimatorState b = StateOf("B", HoldClip(db, "b", 1.0f));
        b.transitions.push_back(On("Back", "A", 0.0f));
        // Copies the states. Transitions therefore have to be added to a and b before this line;
        // later changes to them would not reach the controller.
        base.states = {a, b};
        controller.layers.push_back(base);
        // Comes after the last change to the controller and before the animator gets it. Tests
        // that edit the controller repeat both steps.
        controller.Resolve();
        GameObject& character = scene.CreateGameObject("Character");
        GameObject& body = scene.CreateGameObject("Body", &character.transform());
        arm = &scene.CreateGameObject("Arm", &body.transform()).transform();
        animator = &character.AddComponent<Animator>();
        animator->SetController(&controller);
    }
    // The journal dies with the fixture, so the global must not keep pointing at it.
    ~AnimatorFixture() override { g_journal = nullptr; }

    // A new runner for each call; the animator's progress is kept in the scene, so successive
    // calls continue from one another.
    void Frames(int count) { HeadlessRunner(scene, kFrame).RunFrames(uint64_t(count)); }
    float ArmX() const { return arm->localPosition().x; }
    std::string Current() const { return std::string(animator->GetCurrentAnimatorStateInfo(0).name); }

    std::vector<std::string> journal;
    // Declared before controller, whose initialiser creates the asset in it.
    AssetDatabase db;
    AnimatorController& controller = db.Create<AnimatorController>("controller");
    Scene scene;
    Transform* arm = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorFixture, TriggerCrossFadesIntoItsStateOverTheTransitionTime) {
    Frames(2);
    EXPECT_EQ(Current(), "A");
    animator->SetTrigger("Go");
    Frames(1); // the fade starts
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_EQ(animator->GetNextAnimatorStateInfo(0).name, "B");
    EXPECT_FLOAT_EQ(ArmX(), 0.0f);
    // The frame that starts the fade still shows A alone. Each later frame adds 0.05 / 0.25 = 0.2
    // of B, whose clip holds x at 1 against 0 in A, so x equals the weight of B. The fifth such
    // frame reaches 1 and ends the fade.
    const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f};
    for (float x : expected) {
        Frames(1);
        EXPECT_NEAR(ArmX(), x, 1e-4f);
        EXPECT_TRUE(animator->IsInTransition(0));
    }
    Frames(1);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_EQ(Current(), "B");
    EXPECT_FLOAT_EQ(ArmX(), 1.0f);
    // B is entered before A is left, because both states are active while the fade lasts.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter A", "enter B", "exit A"}));
}

TEST_F(AnimatorFixture, TriggerNoTransitionWantsIsDroppedAndUnknownNamesAreLoggedOnce) {
    LogCapture log;
    animator->SetTrigger("Back"); // nothing leaves A on Back
    // This frame offers Back to the transitions of A. None of them wants it, so the trigger is
    // cleared and does not wait for a later state.
    Frames(1);
    animator->SetTrigger("Go");
    Frames(10);
    ASSERT_EQ(Current(), "B");
    // Had the early Back stayed set, B would have gone straight back to A.
    Frames(5);
    EXPECT_EQ(Current(), "B");

    animator->SetFloat("Nope", 1.0f);
    animator->SetFloat("Nope", 2.0f);
    animator->SetTrigger("Speed"); // a float, not a trigger
    EXPECT_EQ(animator->GetFloat("Nope"), 0.0f);
    // One warning for "Nope", although it is used three times, and one for setting "Speed" as a
    // trigger. Reading an unknown float gives 0.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains("Animator on 'Character': controller 'controller' has no parameter 'Nope'"));
    Frames(1);
    EXPECT_EQ(Current(), "B");
}

TEST_F(AnimatorFixture, InstantTransitionAndAnyStateTransitionsComeFirst) {
    // Both triggers are set before the same frame and both lead to B. They differ in duration, 0
    // here against 0.25 for the transition of A, so the missing fade shows which one was taken.
    AnimatorTransition any = On("Back", "B", 0.0f);
    controller.layers[0].anyStateTransitions.push_back(any);
    controller.Resolve();
    animator->SetController(&controller);
    animator->SetTrigger("Go");
    animator->SetTrigger("Back");
    Frames(1);
    EXPECT_FALSE(animator->IsInTransition(0)); // the any-state one, instant, not A's own fade
    EXPECT_EQ(Current(), "B");
    EXPECT_FLOAT_EQ(ArmX(), 1.0f);
}

// A throwing behaviour is logged with the animator and its own type; the behaviours after it, the
// cross-fade and the later frames go on.
TEST_F(AnimatorFixture, AThrowingStateBehaviourIsLoggedAndTheAnimatorGoesOn) {
    AnimatorStateBehaviourTypes::Global().Register<Thrower>("TestThrower");
    // States[1] is B. The thrower is listed first, so a recorded "enter B" proves that the
    // behaviour after it still ran.
    controller.layers[0].states[1].behaviours = {"TestThrower", "TestRecorder"};
    controller.Resolve();
    animator->SetController(&controller);
    LogCapture log;
    Frames(1);
    animator->SetTrigger("Go");
    Frames(10);
    EXPECT_EQ(Current(), "B");
    EXPECT_FLOAT_EQ(ArmX(), 1.0f);
    // The same journal as without the thrower: the exceptions change neither the order nor the
    // number of callbacks.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter A", "enter B", "exit A"}));
    EXPECT_TRUE(log.Contains("'Character' Animator.Thrower.OnStateEnter failed: behaviour broke"));
    EXPECT_TRUE(log.Contains("'Character' Animator.Thrower.OnStateUpdate failed: still broken"));
    // Each exception is caught around the single behaviour. Had it escaped, the whole update would
    // have been reported as failed.
    EXPECT_FALSE(log.Contains("Animator.OnUpdate")) << "the animator's own update did not fail";
    animator->SetTrigger("Back");
    Frames(1);
    EXPECT_EQ(Current(), "A");
}

TEST(AnimatorTest, ExitTimeBlendTreeLayersAndEvents) {
    AssetDatabase db;
    AnimatorController& controller = db.Create<AnimatorController>("rig");
    controller.parameters = {{"Blend", AnimatorParameterType::Float},
                             {"Wave", AnimatorParameterType::Trigger}};
    AnimatorLayer base;
    AnimatorState move;
    move.name = "Move";
    move.blendParameter = "Blend";
    // Two clips at thresholds 0 and 1 that hold x at 0 and 2, so between them x is twice the
    // parameter.
    move.blendTree = {{0.0f, &HoldClip(db, "idle", 0.0f)}, {1.0f, &HoldClip(db, "walk", 2.0f)}};
    base.states = {move};
    AnimatorLayer arms;
    // Half weight: what this layer animates ends up midway between the value beneath it and its
    // own.
    arms.weight = 0.5f;
    // A clip without tracks, so the layer drives nothing while it is in "Still".
    AnimationClip& rest = db.Create<AnimationClip>("rest");
    rest.length = 1.0f;
    rest.loop = true;
    AnimationClip& wave = HoldClip(db, "wave", 4.0f, 1.0f, false);
    // Turns the position track from HoldClip into one for scale. HoldClip fills only x, so its
    // curve is copied to y and z to scale evenly.
    wave.tracks[0].property = AnimationProperty::Scale;
    wave.tracks[0].y = wave.tracks[0].z = wave.tracks[0].x;
    wave.events = {{0.5f, "Peak"}};
    AnimatorState still;
    still.name = "Still";
    still.clip = &rest;
    still.transitions.push_back(On("Wave", "Waving", 0.0f));
    AnimatorState waving;
    waving.name = "Waving";
    waving.clip = &wave;
    AnimatorTransition back;
    back.to = "Still";
    // No condition is added, so the exit time alone triggers the return. The clip lasts 1 s, so
    // 0.9 is also 0.9 s.
    back.hasExitTime = true;
    back.exitTime = 0.9f;
    back.duration = 0.0f;
    waving.transitions.push_back(back);
    arms.states = {still, waving};
    controller.layers = {base, arms};
    controller.Resolve();

    Scene scene;
    scene.MakeCurrent();
    GameObject& character = scene.CreateGameObject("Character");
    Transform& arm =
        scene.CreateGameObject("Arm", &scene.CreateGameObject("Body", &character.transform()).transform())
            .transform();
    auto& animator = character.AddComponent<Animator>();
    animator.SetController(&controller);
    int peaks = 0;
    // The delegate captures the address of peaks, which is declared in the same scope as the scene
    // and before the frames that raise the event.
    animator.onAnimationEvent.Subscribe(Delegate<void(Animator&, const AnimationEvent&)>::Lambda(
        &peaks, [p = &peaks](Animator&, const AnimationEvent& e) { *p += e.name == "Peak"; }));
    HeadlessRunner run(scene, kFrame);

    // A parameter of 0.25 gives a quarter of the way from 0 to 2, so 0.5. The value 3 lies beyond
    // the last threshold and is held at that clip's 2.
    struct Case {
        float blend;
        float x;
    } blends[] = {{0.0f, 0.0f}, {0.25f, 0.5f}, {1.0f, 2.0f}, {3.0f, 2.0f}};
    for (const Case& c : blends) {
        animator.SetFloat("Blend", c.blend);
        run.RunFrames(1);
        EXPECT_NEAR(arm.localPosition().x, c.x, 1e-4f) << "blend " << c.blend;
    }
    EXPECT_EQ(arm.localScale(), glm::vec3(1.0f)); // the arms layer animates no scale while still

    animator.SetTrigger("Wave");
    run.RunFrames(1);
    EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(1).name, "Waving");
    EXPECT_NEAR(arm.localScale().x, 2.5f, 1e-4f);    // half-way from the rest scale 1 to 4
    EXPECT_NEAR(arm.localPosition().x, 2.0f, 1e-4f); // the base layer's channel is untouched
    run.RunFrames(16);                               // 0.85 s into the wave
    EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(1).name, "Waving");
    // The next frame would land on 0.9 s, where rounding could decide either way. Two frames reach
    // 0.95 s and are clearly past the exit time.
    run.RunFrames(2);
    EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(1).name, "Still");
    // The clip does not loop and passes its event at 0.5 s a single time.
    EXPECT_EQ(peaks, 1);
    // Back in "Still" nothing drives the scale any more, so the arm returns to its rest value and
    // does not keep 2.5.
    EXPECT_EQ(arm.localScale(), glm::vec3(1.0f));
}

} // namespace
