/*
 * Tests rigid bodies and hinge joints by stepping a physics scene at 50 steps per second and
 * comparing poses and velocities with values worked out by hand or with wide bounds. Bodies are
 * configured first, then stepped, then read either through the body, which has the simulated pose,
 * or through its transform, which has the drawn one. The chain tests track extremes over many
 * steps, since a joint that fails may do so only for a moment. The last test repeats a whole run
 * and compares the raw bits.
 */
#include "PhysicsTestScene.h"
#include "engine/core/Log.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

using test::PhysicsScene;

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST(PhysicsBodyTest, ForceModesChangeVelocityAsTheirUnitsSay) {
    struct Case {
        engine::ForceMode mode;
        float expected; // velocity after one step of 0.02 s, for 10 units on a body of mass 2
    };
    // Force is divided by mass and scaled by the step: 10 / 2 * 0.02 = 0.1. Acceleration ignores
    // mass: 10 * 0.02 = 0.2. Impulse ignores the step: 10 / 2 = 5. VelocityChange ignores both and
    // gives 10.
    const Case cases[] = {{engine::ForceMode::Force, 0.1f},
                          {engine::ForceMode::Acceleration, 0.2f},
                          {engine::ForceMode::Impulse, 5.0f},
                          {engine::ForceMode::VelocityChange, 10.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // A new scene for each mode, so no velocity carries over from the case before.
        PhysicsScene s;
        engine::Rigidbody& body = s.Ball("ball", {0, 5, 0});
        body.SetMass(2.0f);
        body.SetUseGravity(false);
        body.AddForce({10, 0, 0}, c.mode);
        s.Steps(1);
        EXPECT_NEAR(body.velocity().x, c.expected, 1e-4f);
    }
}

TEST(PhysicsBodyTest, KinematicBodiesFollowTheirTransformAndFrozenAxesStayPut) {
    PhysicsScene s;
    s.Floor();
    engine::Rigidbody& pusher = s.Ball("pusher", {-2, 0.5f, 0}, 0.5f);
    pusher.SetIsKinematic(true);
    engine::Rigidbody& pushed = s.Ball("pushed", {0, 0.25f, 0});
    pushed.SetConstraints(engine::RigidbodyConstraints::FreezePositionZ |
                          engine::RigidbodyConstraints::FreezeRotation);
    // The last pass has i = 59 and puts the pusher at -2 + 0.05 * 59 = 0.95, the x checked below.
    // Its z of 0.1 makes the contact slightly oblique, so the pushed ball would leave z = 0 if
    // that axis were not frozen.
    for (int i = 0; i < 60; ++i) {
        pusher.transform().SetPosition({-2.0f + 0.05f * static_cast<float>(i), 0.5f, 0.1f});
        s.Steps(1);
    }
    EXPECT_NEAR(pusher.position().x, 0.95f, 1e-4f);
    EXPECT_GT(pushed.transform().position().x, 1.2f);
    EXPECT_NEAR(pushed.transform().position().z, 0.0f, 1e-6f);
}

TEST(PhysicsBodyTest, InterpolatedBodiesAreDrawnBetweenTheirLastTwoSteps) {
    PhysicsScene s;
    engine::Rigidbody& body = s.Ball("ball", {0, 0, 0});
    body.SetUseGravity(false);
    body.SetInterpolation(engine::RigidbodyInterpolation::Interpolate);
    body.SetVelocity({1, 0, 0});
    s.Steps(3);
    // A 60 Hz frame over the 50 Hz step: the drawn pose lags the body by the unspent part of a step.
    s.scene.Step(1.0f / 60.0f);
    // At speed 1 a step of 0.02 s covers 0.02, so the drawn x may trail the simulated x by less
    // than that.
    const float x = body.transform().position().x;
    EXPECT_LT(x, body.position().x);
    EXPECT_GT(x, body.position().x - 0.02f);
}

// Each bad value is reported once, naming the object, and the world goes on without NaN.
TEST(PhysicsBodyTest, BadContentIsOneLogLineAndASafeFallback) {
    struct Case {
        const char* name;
        const char* line;
    };
    const Case cases[] = {{"negative-mass", "'negative-mass': Rigidbody mass must be positive"},
                          {"flat-box", "'flat-box': box size must be positive"},
                          {"empty-mesh", "'empty-mesh': mesh collider has no triangles"},
                          {"orphan-joint", "'orphan-joint': hinge joint has no Rigidbody"}};
    // Set up before the scene, so messages logged while the content is being built are caught as
    // well.
    engine::LogCapture log;
    PhysicsScene s;
    s.Floor();
    s.Ball("negative-mass", {0, 1, 0}).SetMass(-3.0f);
    engine::GameObject& flat = s.Object("flat-box", {2, 1, 0});
    // A height of zero is the bad value here.
    s.Box(flat, {1, 0, 1});
    flat.AddComponent<engine::Rigidbody>();
    // The one triangle uses vertex 1 twice and so has no area, which leaves the mesh without a
    // usable triangle.
    s.Object("empty-mesh", {})
        .AddComponent<engine::MeshCollider>()
        .SetMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 1});
    s.Object("orphan-joint", {}).AddComponent<engine::HingeJoint>();
    // Two simulated seconds, in which a message repeated per step would show up as a count far
    // above one.
    s.Steps(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t lines = 0;
        // Adds one for each line that contains the text; other lines are ignored.
        for (const auto& line : log.Lines())
            lines += line.text.find(c.line) != std::string::npos;
        EXPECT_EQ(lines, 1u);
    }
    EXPECT_TRUE(Finite(s.scene.FindObjectOfType<engine::Rigidbody>()->transform().position()));
    EXPECT_TRUE(Finite(flat.transform().position()));
    // The flat box fell from y = 1 and came to rest near 0, so its fallback shape still collides
    // with the floor.
    EXPECT_NEAR(flat.transform().position().y, 0.0f, 0.05f);
}

TEST(PhysicsJointTest, HingeLimitsHoldAndAJointToTheWorldKeepsItsAnchor) {
    PhysicsScene s;
    engine::Rigidbody& arm = s.Ball("arm", {0, 1, 0});
    // No connected body is set, so the hinge ties the arm to the world. The anchor is local to the
    // arm: from (0, 1, 0) it lies at (0, 2, 0) in the world, which makes a pendulum of length 1.
    auto& hinge = arm.gameObject().AddComponent<engine::HingeJoint>();
    hinge.SetAxis({0, 0, 1});
    hinge.SetAnchor({0, 1, 0});
    hinge.SetLimits({-30.0f, 30.0f});
    hinge.SetUseLimits(true);
    // With gravity near 9.8, a speed of 3 at length 1 would swing to about 57 degrees, so the 30
    // degree limits have to act.
    arm.SetVelocity({3, 0, 0});
    float widest = 0.0f;
    for (int i = 0; i < 200; ++i) {
        s.Steps(1);
        widest = std::max(widest, std::abs(hinge.angle()));
    }
    // The lower bound proves that the arm really swung; the upper one allows 3 degrees of
    // overshoot at the limit.
    EXPECT_GT(widest, 20.0f);
    EXPECT_LT(widest, 33.0f);
    EXPECT_NEAR(glm::distance(arm.position(), glm::vec3(0, 2, 0)), 1.0f, 0.01f);
}

// Thirty rolls hinged one on the other below an anchor that runs to and fro: over ten simulated
// minutes the chain neither explodes nor drifts from its anchor.
TEST(PhysicsJointTest, AChainOfThirtyHangingFromAMovingAnchorStaysBounded) {
    PhysicsScene s;
    engine::Rigidbody& anchor = s.Ball("anchor", {0, 10, 0}, 0.1f);
    anchor.SetIsKinematic(true);
    std::vector<engine::Rigidbody*> rolls;
    engine::Rigidbody* previous = &anchor;
    for (int i = 0; i < 30; ++i) {
        // Roll i hangs 0.2 * (i + 1) below the anchor, so roll 0 starts at y = 9.8 and roll 29 at
        // 4.0.
        engine::GameObject& roll =
            s.Object("roll" + std::to_string(i), {0, 10.0f - 0.2f * static_cast<float>(i + 1), 0});
        // A height of 0.18 at a spacing of 0.2 leaves a gap of 0.02 between neighbours.
        s.Box(roll, {0.3f, 0.18f, 0.3f});
        auto& body = roll.AddComponent<engine::Rigidbody>();
        body.SetMass(0.2f);
        body.SetDrag(0.5f);
        body.SetAngularDrag(0.5f);
        auto& hinge = roll.AddComponent<engine::HingeJoint>();
        hinge.SetConnectedBody(previous);
        // Half a spacing above the roll's centre, midway to the previous one: for roll 0 at y =
        // 9.8 the hinge sits at 9.9.
        hinge.SetAnchor({0, 0.1f, 0});
        // Turning about x lets the chain swing in the plane of y and z, the same in which the
        // anchor moves.
        hinge.SetAxis({1, 0, 0});
        hinge.SetLimits({-20.0f, 20.0f});
        hinge.SetUseLimits(true);
        rolls.push_back(&body);
        previous = &body;
    }
    // Ten minutes of 60 seconds at 50 steps each, 30000 steps in all.
    constexpr int kSteps = 10 * 60 * 50;
    float farthest = 0.0f, fastest = 0.0f;
    for (int i = 0; i < kSteps; ++i) {
        const float t = static_cast<float>(i) * 0.02f;
        // The anchor swings 2 to either side, with a top speed of 2 * 1.5 = 3.
        anchor.transform().SetPosition({0, 10, 2.0f * std::sin(t * 1.5f)});
        s.Steps(1);
        // Samples the chain once per simulated second.
        if (i % 50 != 0)
            continue;
        for (size_t k = 0; k < rolls.size(); ++k) {
            const glm::vec3 p = rolls[k]->position();
            // Checked before the maxima, because std::max keeps its first argument when the second
            // is NaN and would hide it.
            ASSERT_TRUE(Finite(p)) << "roll " << k << " at step " << i;
            farthest = std::max(farthest, glm::distance(p, anchor.position()));
            fastest = std::max(fastest, glm::length(rolls[k]->velocity()));
        }
    }
    // Thirty links of 0.2: the whipping tail stretches the chain a little, never apart.
    EXPECT_LT(farthest, 6.0f * 1.35f);
    EXPECT_LT(fastest, 20.0f);
    // Once the anchor stops, the chain settles back to its length right below it.
    s.Steps(1000);
    // The last roll started at y = 4 with the anchor at 10, so at rest it should be 6 away again.
    const glm::vec3 bottom = rolls.back()->position();
    EXPECT_NEAR(glm::distance(bottom, anchor.position()), 6.0f, 0.3f);
    EXPECT_LT(
        glm::length(glm::vec2(bottom.x, bottom.z) - glm::vec2(anchor.position().x, anchor.position().z)),
        0.05f);
}

TEST(PhysicsJointTest, RelinkingAtRunTimeKeepsTheChainCalm) {
    PhysicsScene s;
    engine::Rigidbody& anchor = s.Ball("anchor", {0, 5, 0}, 0.1f);
    // Kinematic, so the weight of the rolls cannot pull it down.
    anchor.SetIsKinematic(true);
    std::vector<engine::HingeJoint*> joints;
    std::vector<engine::Rigidbody*> bodies;
    engine::Rigidbody* previous = &anchor;
    for (int i = 0; i < 6; ++i) {
        engine::GameObject& roll =
            s.Object("roll" + std::to_string(i), {0, 5.0f - 0.2f * static_cast<float>(i + 1), 0});
        s.Box(roll, {0.3f, 0.18f, 0.3f});
        bodies.push_back(&roll.AddComponent<engine::Rigidbody>());
        auto& hinge = roll.AddComponent<engine::HingeJoint>();
        hinge.SetConnectedBody(previous);
        hinge.SetAnchor({0, 0.1f, 0});
        joints.push_back(&hinge);
        previous = bodies.back();
    }
    s.Steps(50);
    // Each round connects the chain just as it was: joint 0 to the anchor and joint k to body k -
    // 1. Since the geometry does not change, relinking should add no energy to the chain.
    for (int round = 0; round < 20; ++round) {
        engine::Rigidbody* below = &anchor;
        for (size_t k = 0; k < joints.size(); ++k) {
            joints[k]->SetConnectedAnchor({0, k == 0 ? -0.1f : -0.1f, 0});
            joints[k]->SetConnectedBody(below);
            below = bodies[k];
        }
        // A few steps after each relink let a jolt from it turn into motion that the next rounds
        // would build on.
        s.Steps(5);
    }
    // A chain at rest should hardly move, so a speed of 1 or more points to energy added by
    // relinking.
    for (engine::Rigidbody* body : bodies)
        EXPECT_LT(glm::length(body->velocity()), 1.0f);
    // Six links of 0.2 make 1.2.
    EXPECT_NEAR(glm::distance(bodies.back()->position(), anchor.position()), 1.2f, 0.05f);
}

// The same scene and input, built twice, give bit-identical poses.
TEST(PhysicsDeterminismTest, TwoRunsGiveBitIdenticalTransforms) {
    // Builds the whole scene afresh on each call and hands back plain floats, so no bodies or
    // scene are shared between the runs.
    auto run = [] {
        PhysicsScene s;
        s.Floor();
        std::vector<engine::Rigidbody*> bodies;
        for (int i = 0; i < 12; ++i) {
            // Positions and velocities vary with the index: ball 5 starts at (0.2, 3.6, 0.25) with
            // velocity (0.3, 0, -0.2).
            bodies.push_back(&s.Ball("ball" + std::to_string(i),
                                     {0.1f * static_cast<float>(i % 3), 0.6f * static_cast<float>(i + 1),
                                      0.05f * static_cast<float>(i)}));
            bodies.back()->SetVelocity({0.3f * static_cast<float>(i % 4), 0, -0.2f});
        }
        engine::GameObject& zone = s.Object("zone", {0, 1, 0});
        s.Box(zone, {2, 2, 2}, true);
        for (int step = 0; step < 300; ++step) {
            // The push goes round the balls, so in 300 steps each of the 12 gets 25 of them.
            bodies[static_cast<size_t>(step % 12)]->AddForce({1, 0, 0.5f});
            s.Steps(1);
        }
        std::vector<float> poses;
        for (engine::Rigidbody* body : bodies) {
            const glm::vec3 p = body->transform().position();
            const glm::quat q = body->transform().rotation();
            // Seven floats for each ball, 84 in all.
            poses.insert(poses.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
        }
        return poses;
    };
    const std::vector<float> first = run();
    const std::vector<float> second = run();
    // Must hold before memcmp, which reads as many floats from the second vector as the first one
    // has.
    ASSERT_EQ(first.size(), second.size());
    // Compares bits and not values, so even 0.0 against -0.0 counts as a difference.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

} // namespace
