/*
 * Checks ray casts, sphere casts and sphere overlaps against boxes placed so that each expected
 * distance follows from their sizes. The tests on Column query right after building it, without a
 * step, so a new collider has to be found at once. The last test moves objects instead and runs a
 * step before it asks again, so that the queries see the new places.
 */
#include "PhysicsTestScene.h"
#include "engine/core/Tags.h"

#include <gtest/gtest.h>

namespace {

using engine::QueryTriggerInteraction;
using engine::LayerMask::Of;
using test::PhysicsScene;

// Three boxes stacked below the origin of the casts: a trigger at y 3, a box on layer 9 at y 2 and
// one on "Ignore Raycast" at y 1, above a floor at y 0 on the default layer.
struct Column : PhysicsScene {
    // The boxes are 0.2 thick, so their tops lie at y 3.1, 2.1 and 1.1. A ray down from y 5 meets
    // them after 1.9, 2.9 and 3.9, and the floor after 5.
    Column() {
        Floor();
        Box(Object("trigger", {0, 3, 0}), {1, 0.2f, 1}, true);
        engine::GameObject& nine = Object("nine", {0, 2, 0});
        nine.SetLayer(9);
        Box(nine, {1, 0.2f, 1});
        engine::GameObject& ignored = Object("ignored", {0, 1, 0});
        ignored.SetLayer(static_cast<int>(engine::LayerMask::kIgnoreRaycastLayer));
        Box(ignored, {1, 0.2f, 1});
    }
};

TEST(PhysicsQueryTest, RayAndSphereCastsHonourTheLayerMaskAndTheTriggerChoice) {
    struct Case {
        uint32_t mask;
        QueryTriggerInteraction triggers;
        const char* first; // nullptr: nothing
        float distance;
    };
    const Case cases[] = {
        {engine::LayerMask::kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, "trigger", 1.9f},
        {engine::LayerMask::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, "nine", 2.9f},
        {Of(0), QueryTriggerInteraction::Ignore, "floor", 5.0f},
        {Of(2), QueryTriggerInteraction::Ignore, "ignored", 3.9f},
        {engine::LayerMask::kAllLayers & ~Of(9), QueryTriggerInteraction::Ignore, "ignored", 3.9f},
        {Of(20), QueryTriggerInteraction::Collide, nullptr, 0.0f},
    };
    Column s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first ? c.first : "none");
        engine::RaycastHit ray, sphere;
        const bool rayHit =
            s.world.Raycast({0, 5, 0}, {0, -1, 0}, ray, engine::PhysicsWorld::kUnlimited, c.mask, c.triggers);
        // The centre starts one radius higher than the ray, which puts the lowest point of the
        // sphere at y 5 as well; both casts then share one expected distance.
        const bool sphereHit =
            s.world.SphereCast({0, 5.2f, 0}, 0.2f, {0, -1, 0}, sphere, 100.0f, c.mask, c.triggers);
        // Stops here on a mismatch, because the collider pointers below are only usable after a
        // hit.
        ASSERT_EQ(rayHit, c.first != nullptr);
        ASSERT_EQ(sphereHit, c.first != nullptr);
        if (!c.first)
            continue;
        EXPECT_EQ(ray.collider->gameObject().name(), c.first);
        EXPECT_EQ(sphere.collider->gameObject().name(), c.first);
        EXPECT_NEAR(ray.distance, c.distance, 1e-3f);
        EXPECT_NEAR(sphere.distance, c.distance, 1e-2f);
        EXPECT_NEAR(ray.normal.y, 1.0f, 1e-4f);
        EXPECT_NEAR(ray.point.y, 5.0f - c.distance, 1e-3f);
    }
}

TEST(PhysicsQueryTest, BoundedCastsStopAtTheirDistanceAndZeroDirectionsHitNothing) {
    Column s;
    engine::RaycastHit hit;
    // A length of 1.5 ends at y 3.5, short of the trigger's top at 3.1, while 2.0 reaches y 3.
    EXPECT_FALSE(s.world.Raycast({0, 5, 0}, {0, -1, 0}, hit, 1.5f));
    EXPECT_TRUE(s.world.Raycast({0, 5, 0}, {0, -1, 0}, hit, 2.0f));
    EXPECT_FALSE(s.world.Raycast({0, 5, 0}, {0, 0, 0}, hit));
    // The sphere's lowest point goes from 4.8 to 3.8 and so stays above 3.1. The next cast has no
    // such limit and misses because of its negative radius.
    EXPECT_FALSE(s.world.SphereCast({0, 5, 0}, 0.2f, {0, -1, 0}, hit, 1.0f));
    EXPECT_FALSE(s.world.SphereCast({0, 5, 0}, -1.0f, {0, -1, 0}, hit));
}

TEST(PhysicsQueryTest, OverlapSphereListsEachColliderOnceWithinTheMask) {
    Column s;
    std::vector<engine::Collider*> found;
    // The sphere covers y 0.95 to 3.05 and touches all three boxes but not the floor. The default
    // mask leaves out "ignored", which gives 2; with all layers it is 3.
    EXPECT_EQ(s.world.OverlapSphere({0, 2, 0}, 1.05f, found), 2u);
    found.clear();
    EXPECT_EQ(s.world.OverlapSphere({0, 2, 0}, 1.05f, found, engine::LayerMask::kAllLayers), 3u);
    found.clear();
    EXPECT_EQ(s.world.OverlapSphere({0, 2, 0}, 1.05f, found, Of(9)), 1u);
    EXPECT_EQ(found[0]->gameObject().name(), "nine");
    found.clear();
    // From y 2.05 to 2.95 the sphere touches both "nine", whose top is at 2.1, and the trigger,
    // whose underside is at 2.9; ignoring triggers leaves one.
    EXPECT_EQ(s.world.OverlapSphere({0, 2.5f, 0}, 0.45f, found, engine::LayerMask::kAllLayers,
                                    QueryTriggerInteraction::Ignore),
              1u);
}

TEST(PhysicsQueryTest, CastsFindBodiesAndMovedStaticsAtTheirCurrentPlace) {
    PhysicsScene s;
    engine::Rigidbody& ball = s.Ball("ball", {3, 0, 0});
    ball.SetIsKinematic(true);
    engine::GameObject& wall = s.Object("wall", {0, 0, 3});
    s.Box(wall, {1, 1, 1});
    s.Steps(1);
    engine::RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast({-5, 0, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "ball");
    // From x -5 to the near side of the ball at 3 - 0.25 = 2.75.
    EXPECT_NEAR(hit.distance, 7.75f, 1e-3f);
    wall.transform().SetPosition({0, 0, -3});
    ball.transform().SetPosition({0, 10, 0});
    // Lets the world pick up both moves. The wall has no Rigidbody, so this also covers a static
    // collider moved through its transform.
    s.Steps(1);
    ASSERT_TRUE(s.world.Raycast({0, 0, -10}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "wall");
    // The near face of the wall is now at z -3.5, which is 6.5 from the start at -10.
    EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
    EXPECT_FALSE(s.world.Raycast({-5, 0, 0}, {1, 0, 0}, hit, 20.0f, engine::LayerMask::kAllLayers));
}

} // namespace
