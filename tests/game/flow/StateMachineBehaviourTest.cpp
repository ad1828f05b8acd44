/*
 * Checks state machine triggers, behaviours and an animator callback in small scenes built by
 * hand. A fixture makes its scene current and can wire a controller whose entry state leads to a
 * given next state; tests then step frames or call a behaviour's methods directly. Two fakes stand
 * in for the surroundings: a volume that the test fills and fires itself, and a character that
 * records the directions it is given. The final test does without the fixture and sends an
 * animator into a state and back, collecting the events on the way.
 */
#include "flow/StateMachineBehaviour.h"

#include "engine/animation/Animator.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/Scene.h"
#include "engine/host/HeadlessRunner.h"
#include "flow/AnimatorStateBehaviourCallback.h"
#include "flow/StateBehaviours.h"
#include "flow/StateEvents.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace Tessmark::StateMachineBehaviour;

// Seconds per stepped frame. At normal speed ten frames make one second of game time.
constexpr float kFrame = 0.1f;

// A trigger volume driven by the test.
struct Volume final : engine::Component, ITriggerVolume {
    engine::Event<void(engine::GameObject&)> entered, exited;
    // Visitors in order of entry. Nothing in this fake takes them out again, so an object that
    // entered once is still found by later lookups.
    std::vector<engine::GameObject*> inside;
    engine::Event<void(engine::GameObject&)>& VolumeEntered() override { return entered; }
    engine::Event<void(engine::GameObject&)>& VolumeExited() override { return exited; }
    engine::GameObject* FirstEnteredWithTag(std::string_view tag) override {
        for (engine::GameObject* object : inside)
            if (object->CompareTag(tag))
                return object;
        return nullptr;
    }
    // The visitor is listed before the event fires, so a handler that searches the volume by tag
    // already finds it.
    void Enter(engine::GameObject& object) {
        inside.push_back(&object);
        entered.Invoke(object);
    }
};

// The character a behaviour moves.
struct Mover final : engine::Component, IMoveActor {
    // The direction is only recorded and the object does not move. A test that needs another
    // position sets it on the transform itself.
    void SetMoveDirection(const glm::vec3& direction) override { moves.push_back(direction); }
    glm::vec3 GetPosition() const override { return transform().position(); }
    std::vector<glm::vec3> moves;
};

struct MachineFixture : ::testing::Test {
    MachineFixture() { scene.MakeCurrent(); }

    engine::GameObject& Tagged(const char* name, const char* tag) {
        engine::GameObject& object = scene.CreateGameObject(name);
        object.SetTag(tag);
        return object;
    }
    // A controller whose entry state has the given behaviour and one transition on event to next.
    State& Machine(StateBehaviour* behaviour, StateEvent& event, State& next) {
        engine::GameObject& holder = scene.CreateGameObject("Machine");
        // The holder stays inactive until the state, its transition and `entryState` are all in
        // place, so the controller first becomes active fully wired.
        holder.SetActive(false);
        State& entry = holder.AddComponent<State>();
        entry.Behaviour = behaviour;
        State::EventTriggerTransition transition;
        // The transition keeps addresses, so the event and the next state must live as long as the
        // machine. The tests pass components of the same scene.
        transition.Event = &event;
        transition.NewState = &next;
        entry.TriggerTransitions.push_back(transition);
        holder.AddComponent<StateMachineController>().entryState = &entry;
        controller = holder.GetComponent<StateMachineController>();
        holder.SetActive(true);
        return entry;
    }
    void Frames(int count) { engine::HeadlessRunner(scene, kFrame).RunFrames(uint64_t(count)); }

    engine::Scene scene;
    StateMachineController* controller = nullptr;
};

TEST_F(MachineFixture, WaitTriggerChangesStateAfterItsTimeOfGameTime) {
    auto& wait = scene.CreateGameObject("Wait").AddComponent<WaitTrigger>();
    wait.time = 1.0f;
    State& next = scene.CreateGameObject("Next").AddComponent<State>();
    Machine(nullptr, wait, next); // an entry state without a behaviour is run as doing nothing
    Frames(1);
    scene.time().timeScale = 0.5f; // a second of game time is two frames of 0.1 s per 0.1
    // At half speed each frame adds 0.05 s, so these 18 add only 0.9 s. The three frames after
    // them bring the sum to 1.05 s, enough for the wait of 1 s even without counting the first
    // frame.
    Frames(18);
    EXPECT_NE(controller->CurrentState(), &next);
    Frames(3);
    EXPECT_EQ(controller->CurrentState(), &next);
}

TEST_F(MachineFixture, EnterTriggerFiltersByTagOnlyWhenItHasOne) {
    auto& volume = scene.CreateGameObject("Volume").AddComponent<Volume>();
    struct Case {
        const char* tagCompare;
        const char* visitorTag;
        // A visitor with the wrong tag is refused, one with the matching tag fires the trigger,
        // and an empty `tagCompare` lets any tag through.
        bool fires;
    } cases[] = {{"Player", "Customer", false}, {"Player", "Player", true}, {"", "Customer", true}};
    for (const Case& c : cases) {
        engine::GameObject& holder = scene.CreateGameObject("Enter");
        holder.SetActive(false);
        auto& enter = holder.AddComponent<EnterTrigger>();
        enter.trigger = &volume;
        enter.tagCompare = c.tagCompare;
        // Activated only now, with the volume and the tag already set.
        holder.SetActive(true);
        int fired = 0;
        enter.Triggered.Subscribe(engine::Delegate<void()>::Lambda(&fired, [p = &fired] { ++*p; }));
        volume.Enter(Tagged("Visitor", c.visitorTag));
        EXPECT_EQ(fired, c.fires ? 1 : 0) << c.tagCompare << " / " << c.visitorTag;
        // All cases share one volume, so this trigger is removed, with a frame for that to take
        // effect, before the next visitor enters. Its handler also points at `fired`, which lives
        // for one pass of the loop only.
        scene.Destroy(holder);
        Frames(1);
    }
}

TEST_F(MachineFixture, PatrolSkipsPointsWithinItsThreshold) {
    engine::GameObject& guard = scene.CreateGameObject("Guard");
    auto& mover = guard.AddComponent<Mover>();
    auto& route = scene.CreateGameObject("Route").AddComponent<PolyPath>();
    route.points = {{{0, 0, 0}, {}}, {{0.5f, 0, 0}, {}}, {{1.0f, 0, 0}, {}}, {{1.5f, 0, 0}, {}}};
    auto& patrol = guard.AddComponent<Patrol>();
    patrol.patrolRoute = &route;
    patrol.characterController = &mover;
    patrol.UpdateBehaviour();
    EXPECT_EQ(patrol.TargetPosition, glm::vec3(1.5f, 0, 0)); // 0.5 and 1.0 are within 1
    // The direction handed over has a length of 0.2, unlike the unit direction expected of chasing
    // below.
    EXPECT_NEAR(glm::distance(mover.moves.back(), {0.2f, 0, 0}), 0.0f, 1e-6f);

    route.points.clear(); // a route without points keeps the target
    // At 1.4 the guard is 0.1 from its target, close enough to want the next point. With the route
    // empty there is none to choose, so the old target has to stay.
    guard.transform().SetPosition({1.4f, 0, 0});
    patrol.UpdateBehaviour();
    EXPECT_EQ(patrol.TargetPosition, glm::vec3(1.5f, 0, 0));
}

TEST_F(MachineFixture, ChasingStaysStillWithoutATargetSeenOnEntryAndStopsWhenItDies) {
    auto& vision = scene.CreateGameObject("Vision").AddComponent<Volume>();
    engine::GameObject& hunter = scene.CreateGameObject("Hunter");
    auto& mover = hunter.AddComponent<Mover>();
    auto& chase = hunter.AddComponent<Chasing>();
    chase.visionTrigger = &vision;
    chase.enemyTag = "Player";
    chase.characterController = &mover;
    // The behaviour looks for its target when it is enabled. The volume is still empty here, so
    // the player who enters later is not picked up until the next enable.
    chase.OnBehaviourEnable();
    engine::GameObject& player = Tagged("Player", "Player");
    player.transform().SetPosition({3, 0, 4});
    vision.Enter(player); // too late for this state
    chase.UpdateBehaviour();
    EXPECT_EQ(mover.moves.back(), glm::vec3(0.0f));

    chase.OnBehaviourEnable();
    chase.UpdateBehaviour();
    // The player stands at (3, 0, 4), a distance of 5, so the unit direction is (0.6, 0, 0.8).
    EXPECT_NEAR(glm::distance(mover.moves.back(), {0.6f, 0, 0.8f}), 0.0f, 1e-6f);
    // No frame is stepped between the destruction and the update, so the chase has to notice at
    // once that its target is gone.
    scene.Destroy(player);
    chase.UpdateBehaviour();
    EXPECT_EQ(mover.moves.back(), glm::vec3(0.0f));
}

TEST(AnimatorStateBehaviourCallbackTest, ForwardsEnterAndExitOfItsState) {
    engine::AssetDatabase db;
    auto& controller = db.Create<engine::AnimatorController>("guest");
    controller.parameters = {{"Sit", engine::AnimatorParameterType::Trigger}};
    engine::AnimatorState walk, sit;
    walk.name = "Walk";
    sit.name = "Sit";
    sit.behaviours = {"AnimatorStateBehaviourCallback"};
    engine::AnimatorTransition toSit, back;
    toSit.to = "Sit";
    toSit.duration = 0.0f;
    toSit.conditions = {{"Sit", engine::AnimatorConditionMode::If}};
    back.to = "Walk";
    // With an exit time of 0 and no conditions, `Sit` is left again without any further input. The
    // zero durations keep both transitions free of blending.
    back.hasExitTime = true;
    back.exitTime = 0.0f;
    back.duration = 0.0f;
    // The states are copied into the layer and the layer into the controller, so the transitions
    // must be filled in first, and `Resolve` comes after everything is in place.
    walk.transitions = {toSit};
    sit.transitions = {back};
    engine::AnimatorLayer layer;
    layer.states = {walk, sit};
    controller.layers = {layer};
    controller.Resolve();

    engine::Scene scene;
    scene.MakeCurrent();
    auto& animator = scene.CreateGameObject("Guest").AddComponent<engine::Animator>();
    animator.SetController(&controller);
    // The behaviour was given to the state as a name. The instance to subscribe to is fetched from
    // the animator by layer and state, which needs the controller set first.
    auto* callback = animator.GetBehaviour<AnimatorStateBehaviourCallback>(0, "Sit");
    ASSERT_NE(callback, nullptr);
    std::vector<std::string> seen;
    using Handler = engine::Delegate<AnimatorStateBehaviourCallback::Handler>;
    callback->onStateEnter.Subscribe(
        Handler::Lambda(&seen, [s = &seen](engine::Animator&, const engine::AnimatorStateInfo& i, int layer) {
            s->push_back("enter " + std::string(i.name) + " " + std::to_string(layer));
        }));
    callback->onStateExit.Subscribe(
        Handler::Lambda(&seen, [s = &seen](engine::Animator&, const engine::AnimatorStateInfo& i, int) {
            s->push_back("exit " + std::string(i.name));
        }));
    animator.SetTrigger("Sit");
    engine::HeadlessRunner(scene, 0.1f).RunFrames(3);
    // The exact list also shows that setting the trigger once leads into `Sit` only once, although
    // three frames are stepped and the animator is back in `Walk`.
    EXPECT_EQ(seen, (std::vector<std::string>{"enter Sit 0", "exit Sit"}));
}

} // namespace
