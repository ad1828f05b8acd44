#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace {

using engine::Transform;

constexpr float kTolerance = 1e-5f;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected) {
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, kTolerance);
}

glm::quat Yaw(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
}

class TransformTest : public ::testing::Test {
protected:
    TransformTest() {
        // Turned a quarter to the left about +Y and doubled: local +X points to world -Z.
        parent.SetLocalPose({1, 2, 3}, Yaw(90), glm::vec3(2));
    }

    engine::Scene scene;
    Transform& parent = scene.CreateGameObject("parent").transform();
    Transform& child = scene.CreateGameObject("child", &parent).transform();
};

TEST_F(TransformTest, ChildWorldPoseComposesItsParents) {
    child.SetLocalPose({1, 0, 0}, Yaw(90), glm::vec3(1, 3, 1));
    ExpectNear(child.position(), {1, 2, 1});
    ExpectSameRotation(child.rotation(), Yaw(180));
    ExpectNear(child.lossyScale(), {2, 6, 2});
    ExpectNear(child.forward(), {0, 0, -1});
    ExpectNear(child.right(), {-1, 0, 0});
    ExpectNear(child.up(), {0, 1, 0});

    ExpectNear(parent.TransformPoint({1, 0, 0}), {1, 2, 1});
    ExpectNear(parent.InverseTransformPoint({1, 2, 1}), {1, 0, 0});
    ExpectNear(parent.TransformDirection({1, 0, 0}), {0, 0, -1});
    ExpectNear(parent.TransformVector({1, 0, 0}), {0, 0, -2});
    ExpectNear(parent.InverseTransformVector({0, 0, -2}), {1, 0, 0});
    ExpectNear(parent.InverseTransformDirection({0, 0, -1}), {1, 0, 0});
}

TEST_F(TransformTest, MovingAnAncestorMovesItsDescendants) {
    child.SetLocalPosition({1, 0, 0});
    const uint32_t version = child.version();
    parent.SetPosition({0, 0, 0});
    ExpectNear(child.position(), {0, 0, -2});
    EXPECT_NE(child.version(), version);
}

TEST_F(TransformTest, WorldSettersGoThroughTheParent) {
    child.SetPosition({5, 2, 3});
    ExpectNear(child.localPosition(), {0, 0, 2});
    child.SetRotation(Yaw(0));
    ExpectSameRotation(child.localRotation(), Yaw(-90));
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseOrTheLocalPose) {
    Transform& item = scene.CreateGameObject("item").transform();
    item.SetLocalPose({1, 2, 1}, Yaw(180), glm::vec3(2, 6, 2));

    item.SetParent(&parent);
    ExpectNear(item.localPosition(), {1, 0, 0});
    ExpectSameRotation(item.localRotation(), Yaw(90));
    ExpectNear(item.localScale(), {1, 3, 1});
    ExpectNear(item.position(), {1, 2, 1});
    EXPECT_EQ(item.parent(), &parent);
    EXPECT_EQ(item.GetSiblingIndex(), 1u);

    item.SetParent(nullptr, /*worldPositionStays=*/false);
    ExpectNear(item.localPosition(), {1, 0, 0});
    ExpectNear(item.position(), {1, 0, 0});
    EXPECT_EQ(parent.childCount(), 1u);
}

TEST_F(TransformTest, ACycleOrAnotherScenesParentIsRefused) {
    parent.SetParent(&child);
    EXPECT_EQ(parent.parent(), nullptr);
    EXPECT_TRUE(child.IsChildOf(parent));

#ifdef NDEBUG // with assertions on, parenting across scenes is a programmer error (see ErrorPolicyTests)
    engine::Scene other;
    Transform& stranger = other.CreateGameObject("stranger").transform();
    engine::LogCapture log;
    child.SetParent(&stranger);
    EXPECT_EQ(child.parent(), &parent);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("'child' cannot be parented to 'stranger'"));
#endif
}

} // namespace
