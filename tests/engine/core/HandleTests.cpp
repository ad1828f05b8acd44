// Handles that outlive what they name: a tween, a routine, a physics body and an audio voice kept
// after their scene (or service) was destroyed, and a new scene made where the old one was, whose
// service hands out the same slots and generations again. Every stale handle reads as ended, and
// every call with it leaves the new scene's things alone (the sanitizer build checks that nothing
// reaches freed memory).

#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/routines/Routine.h"
#include "engine/tween/TweenAwait.h"
#include "engine/tween/TweenSystem.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 64.0f;

class Keeper : public engine::Component {};

// Waits far longer than the few frames a test steps, so it stays running unless something stops
// it.
engine::Routine Forever() {
    for (;;)
        co_await engine::WaitForSeconds(1000.0f);
}

// The tween is taken by value because a coroutine keeps its parameters in its own frame; a
// reference could dangle after a suspension. The lines are only pointed to and must outlive the
// routine.
engine::Routine AwaitTween(engine::Tween tween, std::vector<std::string>* lines) {
    co_await engine::WaitForTween(tween);
    lines->push_back("tween over");
}

engine::Routine AwaitRoutine(engine::RoutineHandle other, std::vector<std::string>* lines) {
    co_await engine::WaitFor(other);
    lines->push_back("routine over");
}

// Holds the scene through a pointer, so a test can destroy it with reset while its handles stay in
// scope.
struct LevelScene {
    std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>();
    engine::Transform& Object(const char* name) { return scene->CreateGameObject(name).transform(); }
};

TEST(HandleTest, ATweenHandleOutlivingItsSceneIsInactiveAndLeavesTheNextScenesTweensAlone) {
    LevelScene first;
    // Ten seconds against a single frame of 1/64 s: the tween cannot have ended by itself before
    // the scene goes.
    engine::Tween stale = engine::Tweens(*first.scene).Move(first.Object("box"), {1, 0, 0}, 10.0f);
    engine::Sequence staleSequence = engine::Tweens(*first.scene).MakeSequence();
    first.scene->Step(kFrame);
    ASSERT_TRUE(stale.IsActive());
    first.scene.reset();

    LevelScene second;
    engine::TweenSystem& tweens = engine::Tweens(*second.scene);
    engine::Transform& box = second.Object("box");
    const engine::Tween live = tweens.Move(box, {1, 0, 0}, 10.0f); // the same slot and generation
    engine::Sequence sequence = tweens.MakeSequence();
    EXPECT_FALSE(stale.IsActive());
    EXPECT_FALSE(stale.IsPlaying());
    // Gives 0, not the 10 seconds of the live tween that now has the same slot.
    EXPECT_EQ(stale.duration(), 0.0f);
    // Each setter on a stale handle must do nothing and still return something to chain on. Had
    // Pause reached the live tween, its IsPlaying check below would fail; Kill or Complete would
    // show in IsActive.
    stale.SetEase(engine::Ease::OutBack).SetDelay(1.0f).SetLoops(3).Pause();
    stale.Kill();
    stale.Complete();
    // The reverse case: a sequence of the dead system must not take the live tween over, or it
    // would no longer play by itself.
    staleSequence.Append(live).AppendInterval(1.0f);
    sequence.Append(stale); // a step of another system is refused
    EXPECT_TRUE(live.IsActive());
    EXPECT_TRUE(live.IsPlaying());
    EXPECT_EQ(live.duration(), 10.0f);

    std::vector<std::string> lines;
    auto& keeper = second.scene->CreateGameObject("keeper").AddComponent<Keeper>();
    (void)keeper.StartRoutine(AwaitTween(stale, &lines));
    // Checked before any Step, so StartRoutine runs the body at once up to its first real wait,
    // and here there is none.
    EXPECT_EQ(lines, (std::vector<std::string>{"tween over"})) << "a stale tween does not suspend";
    second.scene->Step(kFrame);
    EXPECT_GT(box.position().x, 0.0f);
    EXPECT_TRUE(live.IsActive());
    // Only the live tween is counted for the box, so nothing done through the stale handles added
    // or removed one.
    EXPECT_EQ(tweens.CountTweensOf(box), 1);
}

TEST(HandleTest, ARoutineHandleOutlivingItsSceneIsNotRunningAndAwaitingItEndsAtOnce) {
    LevelScene first;
    auto& keeper = first.scene->CreateGameObject("keeper").AddComponent<Keeper>();
    const engine::RoutineHandle stale = keeper.StartRoutine(Forever());
    first.scene->Step(kFrame);
    ASSERT_TRUE(stale.IsRunning());
    first.scene.reset();

    LevelScene second;
    auto& other = second.scene->CreateGameObject("keeper").AddComponent<Keeper>();
    const engine::RoutineHandle live = other.StartRoutine(Forever());
    EXPECT_FALSE(stale.IsRunning());
    EXPECT_FALSE(static_cast<bool>(stale));
    // Slot and generation repeat in the new scene, so equality must also take into account which
    // scene's routines the handle came from.
    EXPECT_NE(stale, live);
    // A non-const copy is passed, so stale keeps its value for the await below whatever the call
    // does to its argument.
    engine::RoutineHandle copy = stale;
    other.StopRoutine(copy);
    EXPECT_TRUE(live.IsRunning());
    std::vector<std::string> lines;
    (void)other.StartRoutine(AwaitRoutine(stale, &lines));
    second.scene->Step(kFrame);
    // The live routine is still in its long wait, so this line can come only from awaiting the
    // stale handle.
    EXPECT_EQ(lines, (std::vector<std::string>{"routine over"}));
    EXPECT_TRUE(live.IsRunning());
}

TEST(HandleTest, ABodyHandleOutlivingItsWorldFindsNoWorldAndTheNextWorldDoesNotKnowIt) {
    LevelScene first;
    engine::GameObject& ball = first.scene->CreateGameObject("ball");
    ball.AddComponent<engine::SphereCollider>();
    const engine::PhysicsHandle stale = ball.AddComponent<engine::Rigidbody>().handle();
    ASSERT_NE(stale.world(), nullptr);
    EXPECT_TRUE(stale.world()->HasBody(stale));
    first.scene.reset();

    LevelScene second;
    engine::GameObject& other = second.scene->CreateGameObject("ball");
    other.AddComponent<engine::SphereCollider>();
    const engine::PhysicsHandle live = other.AddComponent<engine::Rigidbody>().handle();
    EXPECT_EQ(stale.world(), nullptr);
    ASSERT_NE(live.world(), nullptr);
    // Index and generation are equal, so a lookup by these two alone would take the stale handle
    // for the new ball. HasBody must check the world as well.
    EXPECT_EQ(live.index, stale.index);
    EXPECT_EQ(live.generation, stale.generation);
    EXPECT_FALSE(live.world()->HasBody(stale));
    EXPECT_TRUE(live.world()->HasBody(live));
}

TEST(HandleTest, AVoiceHandleOutlivingItsServiceIsSilentAndStopsNothingOfTheNextOne) {
    // Played by address, so it is declared before both services and outlives them.
    engine::AudioClip clip;
    clip.SetSamples(std::vector<int16_t>(static_cast<size_t>(engine::AudioClip::kSampleRate) * 2, 100));
    // Kept in an optional so that reset can destroy the service while the handle it gave out
    // remains.
    std::optional<engine::AudioSystem> first(std::in_place, engine::MakeNullAudioBackend());
    const engine::VoiceHandle stale = first->Play({&clip, 1.0f, 1.0f, true});
    ASSERT_TRUE(stale.IsPlaying());
    first.reset();

    engine::AudioSystem second(engine::MakeNullAudioBackend());
    const engine::VoiceHandle live = second.Play({&clip, 1.0f, 1.0f, true}); // the same voice and generation
    EXPECT_EQ(live.index, stale.index);
    EXPECT_EQ(live.generation, stale.generation);
    EXPECT_FALSE(stale.IsPlaying());
    EXPECT_EQ(stale.system(), nullptr);
    EXPECT_FALSE(second.IsPlaying(stale));
    EXPECT_EQ(second.Time(stale), 0.0f);
    // Stale calls are tried both ways, through the handle and through the new service, which must
    // turn away a handle it did not give out. If either Stop got through, the live voice would no
    // longer be playing.
    stale.Stop();
    second.Stop(stale);
    second.SetVolume(stale, 0.0f);
    EXPECT_TRUE(live.IsPlaying());
    EXPECT_EQ(live.system(), &second);
    // Stopping with the right handle does work, so the calls above had no effect because of the
    // handle and not because Stop does nothing.
    live.Stop();
    EXPECT_FALSE(second.IsPlaying(live));
}

} // namespace
