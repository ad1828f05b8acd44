/*
 * Steps a small physics world 0.02 seconds at a time and checks how a capsule body is steered,
 * turned and followed by its character, and how a set of linked bodies is pushed and switched off.
 * Each controller test builds its own Character, gives the controller a direction, runs some steps
 * and then reads the body. The direction has to be set before the steps, since the velocity and
 * the turn show up only once the world advances. Many expected numbers depend on the step length,
 * such as the turn of 7.2 degrees per step. The ragdoll test sets up its own scene and bodies
 * instead.
 */
#include "engine/core/Scene.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "player/DragdollController.h"
#include "player/ForceBasedCharacterController.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace {

using Tessmark::ForceBasedCharacterController;

// A character "Hero" standing at `feet` with its body "Body" (a frictionless capsule of mass 1
// that cannot tip over) as a child, over a floor whose top is at y = 0 (or no floor).
struct Character {
    explicit Character(glm::vec3 feet = {0, 0, 0}, bool floor = true) {
        if (floor) {
            engine::GameObject& ground = scene.CreateGameObject("floor");
            ground.transform().SetPosition({0, -0.5f, 0});
            ground.AddComponent<engine::BoxCollider>().SetSize({100, 1, 100});
        }
        engine::GameObject& level = scene.CreateGameObject("level");
        hero = &scene.CreateGameObject("Hero", &level.transform());
        hero->transform().SetPosition(feet);
        engine::GameObject& bodyObject = scene.CreateGameObject("Body", &hero->transform());
        auto& capsule = bodyObject.AddComponent<engine::CapsuleCollider>();
        // Half of the height of 1.6, so the capsule's lowest point is at the body's origin and
        // `feet` is where it touches the floor.
        capsule.SetCenter({0, 0.8f, 0});
        capsule.SetRadius(0.3f);
        capsule.SetHeight(1.6f);
        capsule.SetFriction(0.0f);
        body = &bodyObject.AddComponent<engine::Rigidbody>();
        body->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
        // The controller is added and given its body inside the batch, so `rb` is already set when
        // Close lets it become active.
        engine::Scene::ActivationBatch batch(scene);
        controller = &hero->AddComponent<ForceBasedCharacterController>();
        controller->rb = body;
        batch.Close();
    }
    void Steps(int count) {
        for (int i = 0; i < count; ++i)
            scene.Step(0.02f);
    }
    glm::vec3 Facing() const { return body->rotation() * glm::vec3(0, 0, 1); }

    engine::Scene scene;
    // Member initialisers run before the constructor's body, so the world exists when the first
    // collider is added. It is also destroyed before the scene it refers to.
    engine::PhysicsWorld world{scene};
    engine::GameObject* hero = nullptr;
    engine::Rigidbody* body = nullptr;
    ForceBasedCharacterController* controller = nullptr;
};

TEST(ForceBasedCharacterControllerTest, TheMoveDirectionReachesItsVelocityInOneStepForMassOne) {
    struct Case {
        glm::vec3 direction;
        glm::vec3 velocity;
    };
    // The default speed is 10 and the direction is not normalized: (2, 0, 0) gives 20. The
    // vertical part is dropped without rescaling the rest, so (0.6, 0.5, -0.8) gives (6, 0, -8).
    const Case cases[] = {{{1, 0, 0}, {10, 0, 0}},
                          {{2, 0, 0}, {20, 0, 0}},
                          {{0, 1, 0}, {0, 0, 0}},
                          {{0.6f, 0.5f, -0.8f}, {6, 0, -8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.velocity.x + c.velocity.z);
        Character s;
        // Lets the body settle first, because steering works only on the ground.
        s.Steps(10);
        ASSERT_TRUE(s.controller->OnGround());
        s.controller->SetMoveDirection(c.direction);
        s.Steps(1);
        const glm::vec3 v = s.body->velocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-3f);
        EXPECT_NEAR(v.z, c.velocity.z, 1e-3f);
        EXPECT_EQ(s.controller->targetXZVelocity.y, 0.0f);
    }
}

TEST(ForceBasedCharacterControllerTest, AHalfTurnTakesHalfASecondAtTheDefaultSpeed) {
    Character s;
    s.Steps(5);
    s.controller->SetMoveDirection({0, 0, -0.02f}); // turns the body while hardly moving it
    // The body starts facing +z and turns 7.2 degrees per step, so 24 steps make 172.8 of the 180
    // degrees and leave 7.2. The next step closes the gap without overshooting, after 25 x 0.02 =
    // 0.5 seconds.
    s.Steps(24);
    // The clamp matters because rounding can push the dot product of two unit vectors just past 1,
    // where acos returns NaN.
    const float left =
        glm::degrees(std::acos(std::clamp(glm::dot(s.Facing(), glm::vec3(0, 0, -1)), -1.0f, 1.0f)));
    EXPECT_NEAR(left, 7.2f, 0.05f);
    s.Steps(1);
    EXPECT_NEAR(glm::dot(s.Facing(), glm::vec3(0, 0, -1)), 1.0f, 1e-5f);
    s.controller->SetMoveDirection({0, 0, 0});
    s.Steps(10);
    EXPECT_NEAR(glm::dot(s.Facing(), glm::vec3(0, 0, -1)), 1.0f, 1e-5f); // stopping keeps the facing
}

TEST(ForceBasedCharacterControllerTest, InTheAirItTurnsButIsNotSteered) {
    Character s({0, 5, 0}, false);
    // With no gravity and no floor nothing else changes the velocity, so it can be compared with
    // zero exactly.
    s.body->SetUseGravity(false);
    s.Steps(2);
    EXPECT_FALSE(s.controller->OnGround());
    // This spin must be gone after one step, so that the turn measured below is the controller's
    // own 7.2 degrees and nothing more.
    s.body->SetAngularVelocity({0, 3, 0});
    s.controller->SetMoveDirection({1, 0, 0});
    s.Steps(1);
    EXPECT_EQ(s.body->velocity(), glm::vec3(0.0f));
    EXPECT_EQ(s.body->angularVelocity(), glm::vec3(0.0f));
    EXPECT_NEAR(glm::degrees(std::acos(glm::dot(s.Facing(), glm::vec3(0, 0, 1)))), 7.2f, 0.05f);
}

TEST(ForceBasedCharacterControllerTest, TheBodyIsDetachedAndTheCharacterFollowsItInTheSameFrame) {
    Character s({1, 0, 2});
    EXPECT_EQ(s.body->transform().parent(), s.hero->transform().parent());
    EXPECT_EQ(s.body->gameObject().name(), "Hero_Body");
    auto* link = s.body->gameObject().GetComponent<ForceBasedCharacterController::Link>();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Controller.Get(), s.controller);
    ASSERT_NE(s.controller->constraint.Get(), nullptr);

    s.controller->SetMoveDirection({0, 0, 1});
    s.Steps(20);
    // At speed 10, 20 steps cover about 4 units from z = 2. The bound of 4 leaves room for a slow
    // start.
    EXPECT_GT(s.body->position().z, 4.0f);
    EXPECT_EQ(s.hero->transform().position(), s.body->transform().position());

    s.controller->SetEnabled(false);
    EXPECT_TRUE(s.body->isKinematic());
    EXPECT_FALSE(s.body->gameObject().GetComponent<engine::CapsuleCollider>()->isInWorld());
    const glm::vec3 stopped = s.hero->transform().position();
    // Moving the body by hand shows that a disabled controller no longer pulls the character after
    // it.
    s.body->transform().SetPosition({9, 0, 9});
    s.Steps(3);
    EXPECT_EQ(s.hero->transform().position(), stopped);
    s.controller->SetEnabled(true);
    EXPECT_FALSE(s.body->isKinematic());
}

TEST(ForceBasedCharacterControllerTest, SetRotationFacesTheHorizontalForwardAndIgnoresAVerticalOne) {
    Character s;
    s.Steps(2);
    // The forward of this rotation is about (0.87, -0.5, 0). Flattened and normalized it becomes
    // +x, and the body faces there at once, without a step.
    s.controller->SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) *
                              glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)));
    EXPECT_NEAR(s.Facing().x, 1.0f, 1e-5f);
    // Pitched by 90 degrees the forward is (0, -1, 0), which has no horizontal part, so the
    // earlier facing must stay.
    s.controller->SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
    EXPECT_NEAR(s.Facing().x, 1.0f, 1e-5f);
}

TEST(DragdollControllerTest, ForceFallsOffWithDistance) {
    struct Case {
        float distance, falloff, weight;
    };
    // The weight is 1 - distance / falloff, held at 0 beyond the falloff. A falloff of zero gives
    // 1 at the centre and 0 elsewhere, and a negative one gives 0, where the plain formula would
    // give 2 for (1, -1).
    const Case cases[] = {{0, 2, 1},       {1, 2, 0.5f}, {2, 2, 0}, {3, 2, 0},
                          {0.5f, 1, 0.5f}, {0, 0, 1},    {1, 0, 0}, {1, -1, 0}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Tessmark::DragdollController::FalloffWeight(c.distance, c.falloff), c.weight)
            << c.distance << " / " << c.falloff;

    engine::Scene scene;
    engine::PhysicsWorld world(scene);
    auto& doll = scene.CreateGameObject("doll").AddComponent<Tessmark::DragdollController>();
    engine::Ref<engine::Rigidbody>* slots[] = {&doll.pelvis, &doll.lHip, &doll.lKnee};
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& part = scene.CreateGameObject("part" + std::to_string(i));
        // The bodies stand at x = 0, 1 and 2. Spheres of radius 0.1 do not touch at that spacing,
        // so no contact changes their velocities.
        part.transform().SetPosition({static_cast<float>(i), 0, 0});
        part.AddComponent<engine::SphereCollider>().SetRadius(0.1f);
        auto& body = part.AddComponent<engine::Rigidbody>();
        body.SetUseGravity(false);
        *slots[i] = body;
    }
    // Three slots are filled but all 11 are counted, so AddForce below also has to cope with empty
    // ones.
    EXPECT_EQ(doll.rigidbodies().size(), 11u);
    EXPECT_EQ(doll.RootRb(), doll.pelvis.Get());
    // With a falloff of 2 the weights are 1, 0.5 and 0, so the push of 4 becomes 4, 2 and 0.
    // VelocityChange leaves mass out of it.
    doll.AddForce({4, 0, 0}, {0, 0, 0}, 2.0f, engine::ForceMode::VelocityChange);
    scene.Step(0.02f);
    EXPECT_NEAR(doll.pelvis->velocity().x, 4.0f, 1e-4f);
    EXPECT_NEAR(doll.lHip->velocity().x, 2.0f, 1e-4f);
    EXPECT_NEAR(doll.lKnee->velocity().x, 0.0f, 1e-6f);
    doll.SetEnabled(false);
    EXPECT_TRUE(doll.pelvis->isKinematic());
    EXPECT_FALSE(doll.pelvis->gameObject().GetComponent<engine::SphereCollider>()->enabled());
}

} // namespace
