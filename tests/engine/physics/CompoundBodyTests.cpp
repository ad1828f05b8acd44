#include "PhysicsTestScene.h"

#include <gtest/gtest.h>

namespace {

// A walker whose body is a capsule on its root (1 m above its feet' top) and a box foot on a child
// object 1.5 m below the root. On the floor the foot carries it at y 2; the capsule alone would
// rest at y 1. The body comes last, so it gathers colliders that were already in the world.
struct Walker : test::PhysicsScene {
    Walker() {
        floor.AddComponent<test::ContactRecorder>();
        capsule.SetHeight(2.0f);
        foot.transform().SetParent(&root.transform());
        foot.transform().SetLocalPosition({0, -1.5f, 0});
        box = &Box(foot, {1, 1, 1});
        body = &root.AddComponent<engine::Rigidbody>();
        body->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    }
    float height() const { return root.transform().position().y; }
    // The collider a ray along +x meets at the height y, or null.
    engine::Collider* HitAt(float y) {
        engine::RaycastHit hit;
        return world.Raycast({-5, y, 0}, {1, 0, 0}, hit) ? hit.collider : nullptr;
    }

    engine::GameObject& floor = Floor();
    engine::GameObject& root = Object("root", {0, 3, 0});
    engine::CapsuleCollider& capsule = root.AddComponent<engine::CapsuleCollider>();
    engine::GameObject& foot = Object("foot", {0, 0, 0});
    engine::BoxCollider* box = nullptr;
    engine::Rigidbody* body = nullptr;
};

TEST(PhysicsCompoundBodyTest, AChildColliderIsPartOfTheBodyAndReportsItself) {
    Walker s;
    s.Steps(100);
    EXPECT_NEAR(s.height(), 2.0f, 0.02f);
    EXPECT_EQ(s.box->attachedRigidbody(), s.body);
    EXPECT_EQ(s.capsule.attachedRigidbody(), s.body);
    EXPECT_EQ(s.HitAt(s.height() - 1.5f), s.box);
    EXPECT_EQ(s.HitAt(s.height()), &s.capsule);
    EXPECT_EQ(s.floor.GetComponent<test::ContactRecorder>()->log,
              std::vector<std::string>{"CollisionEnter foot"});
}

TEST(PhysicsCompoundBodyTest, MovingDisablingAndDetachingTheChildChangeTheBodysShape) {
    Walker s;
    s.Steps(100);

    s.foot.transform().SetLocalPosition({0, -1.2f, 0});
    s.Steps(50);
    EXPECT_NEAR(s.height(), 1.7f, 0.02f);
    EXPECT_EQ(s.HitAt(s.height() - 1.2f), s.box);

    s.box->SetEnabled(false);
    s.Steps(50);
    EXPECT_NEAR(s.height(), 1.0f, 0.02f);
    EXPECT_EQ(s.HitAt(0.3f), &s.capsule);

    s.root.transform().SetPosition({0, 4, 0});
    s.body->SetVelocity({0, 0, 0});
    s.box->SetEnabled(true);
    s.Steps(100);
    EXPECT_NEAR(s.height(), 1.7f, 0.02f);

    // Taken out from under the body, the foot stands on its own where it was put.
    s.foot.transform().SetParent(nullptr);
    s.foot.transform().SetPosition({5, 0.5f, 0});
    s.Steps(50);
    EXPECT_NEAR(s.height(), 1.0f, 0.02f);
    EXPECT_EQ(s.box->attachedRigidbody(), nullptr);
    engine::RaycastHit hit;
    ASSERT_TRUE(s.world.Raycast({3, 0.5f, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider, s.box);
    EXPECT_NEAR(hit.point.x, 4.5f, 1e-3f);
}

TEST(PhysicsCompoundBodyTest, ABodyGoneHandsItsChildCollidersToTheNextBodyUp) {
    Walker s;
    engine::GameObject& top = s.Object("top", {0, 3, 0});
    s.root.transform().SetParent(&top.transform());
    engine::Rigidbody& outer = top.AddComponent<engine::Rigidbody>();
    EXPECT_EQ(s.box->attachedRigidbody(), s.body);

    s.body->SetEnabled(false);
    EXPECT_EQ(s.box->attachedRigidbody(), &outer);
    EXPECT_EQ(s.capsule.attachedRigidbody(), &outer);
    s.Steps(100);
    EXPECT_NEAR(top.transform().position().y, 2.0f, 0.1f);

    outer.SetEnabled(false);
    EXPECT_EQ(s.box->attachedRigidbody(), nullptr);
    EXPECT_TRUE(s.box->isInWorld());
}

} // namespace
