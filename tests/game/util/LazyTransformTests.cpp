/*
 * Drives a follower object under a parent, one fixed frame at a time, and checks how it chases
 * position, rotation and scale targets. A test sets a target, steps the scene and reads the
 * transform, while the dirty flags tell when a channel has arrived. The parent is at identity
 * unless a test moves it, so world and local values agree by default. Other tests cover immediate
 * placement, stopping midway and a zero delay.
 */
#include "TransformTestSupport.h"
#include "engine/core/Scene.h"
#include "util/LazyTransform.h"

#include <gtest/gtest.h>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
const glm::quat kQuarterTurnY = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));

class LazyTransformTest : public ::testing::Test {
protected:
    // Steps until the channel stops chasing; the number of frames it took, or -1 past the limit.
    int FramesUntil(bool (LazyTransform::*chasing)() const, int limit = 1000) {
        for (int frame = 1; frame <= limit; ++frame) {
            scene.Step(kFrame);
            // The flag is read after the step, so arriving in the very first frame counts as 1 and
            // a result of 0 cannot occur.
            if (!(lazy.*chasing)())
                return frame;
        }
        return -1;
    }

    // Members are initialised in the order they are declared, and each one below needs an earlier
    // one: the scene makes the objects, and the follower supplies the component and the transform.
    engine::Scene scene;
    engine::GameObject& parent = scene.CreateGameObject("parent");
    engine::GameObject& object = scene.CreateGameObject("follower", &parent.transform());
    LazyTransform& lazy = object.AddComponent<LazyTransform>();
    engine::Transform& t = object.transform();
};

TEST_F(LazyTransformTest, PositionChaseCoversAThirtiethPerFrameInShrinkingStepsAndArrives) {
    lazy.SetPosition({10, 0, 0});
    scene.Step(kFrame);
    // With the default delay, one frame covers a thirtieth of the distance: 10 / 30 = 0.333.
    EXPECT_NEAR(t.position().x, 10.0f / 30.0f, 1e-4f);
    EXPECT_EQ(lazy.Position(), glm::vec3(10, 0, 0)) << "the getter returns the target";

    float previousStep = t.position().x;
    float smallestStep = previousStep;
    int frames = 1;
    // The frame cap keeps a chase that never arrives from hanging the test.
    while (lazy.isPositionDirty() && frames < 1000) {
        const float before = t.position().x;
        scene.Step(kFrame);
        ++frames;
        const float step = t.position().x - before;
        EXPECT_LE(step, previousStep + 1e-6f);
        previousStep = step;
        smallestStep = std::min(smallestStep, step);
    }
    EXPECT_FALSE(lazy.isPositionDirty());
    EXPECT_EQ(t.position(), glm::vec3(10, 0, 0));
    EXPECT_GT(smallestStep, 0.0f);
    // A purely proportional approach would still be about 0.002 short after 249 frames, as 10 *
    // (29/30)^249 shows, and would never land exactly.
    EXPECT_LT(frames, 250) << "the minimum step finishes the approach instead of an endless slowdown";
}

TEST_F(LazyTransformTest, LaterLocalTargetWinsOverAnEarlierWorldTarget) {
    parent.transform().SetLocalPosition({0, 5, 0});
    lazy.SetPosition({10, 0, 0});
    lazy.SetLocalPosition({1, 0, 0});
    ASSERT_GT(FramesUntil(&LazyTransform::isPositionDirty), 0);
    EXPECT_EQ(t.localPosition(), glm::vec3(1, 0, 0));
    // The parent's height of 5 is added to the local target, so the world position is (1, 5, 0).
    test::ExpectNear(t.position(), {1, 5, 0});
}

TEST_F(LazyTransformTest, ImmediatePositionPlacesAtOnceAndCancelsTheChase) {
    lazy.SetPosition({10, 0, 0});
    scene.Step(kFrame);
    lazy.updateMode = LazyTransform::UpdateMode::Immediately;
    lazy.SetPosition({2, 0, 0});
    EXPECT_EQ(t.position(), glm::vec3(2, 0, 0));
    EXPECT_FALSE(lazy.isPositionDirty());
    // One more frame shows that the abandoned target at x = 10 no longer pulls the object.
    scene.Step(kFrame);
    EXPECT_EQ(t.position(), glm::vec3(2, 0, 0));
}

TEST_F(LazyTransformTest, StopHoldsTheObjectButAWorldScaleChaseGoesOn) {
    lazy.SetPosition({10, 0, 0});
    lazy.SetRotation(kQuarterTurnY);
    lazy.SetScale({3, 3, 3});
    // Five frames leave all three channels partway, so the held pose is neither the start nor the
    // target.
    for (int i = 0; i < 5; ++i)
        scene.Step(kFrame);
    const glm::vec3 heldPosition = t.position();
    const glm::quat heldRotation = t.rotation();

    lazy.Stop();
    EXPECT_EQ(lazy.updateMode, LazyTransform::UpdateMode::Lazy);
    EXPECT_FALSE(lazy.isPositionDirty());
    EXPECT_FALSE(lazy.isRotationDirty());
    EXPECT_TRUE(lazy.isScaleDirty());
    ASSERT_GT(FramesUntil(&LazyTransform::isScaleDirty), 0);

    test::ExpectNear(t.position(), heldPosition, 1e-5f);
    test::ExpectSameRotation(t.rotation(), heldRotation, 1e-6f);
    // The parent has unit scale, so the world target of 3 is also the local scale.
    test::ExpectNear(t.localScale(), {3, 3, 3}, 1e-5f);
}

TEST_F(LazyTransformTest, RotationChaseTurnsAThirtiethFirstAndArrives) {
    lazy.SetRotation(kQuarterTurnY);
    scene.Step(kFrame);
    // A thirtieth of the 90 degree turn is 3 degrees.
    EXPECT_NEAR(glm::degrees(glm::angle(t.rotation())), 3.0f, 0.01f);
    ASSERT_GT(FramesUntil(&LazyTransform::isRotationDirty), 0);
    test::ExpectSameRotation(t.rotation(), kQuarterTurnY, 1e-6f);
}

TEST_F(LazyTransformTest, LocalTargetsAreCarriedIntoWorldTermsThroughTheParent) {
    parent.transform().SetLocalPose({0, 5, 0}, kQuarterTurnY, {2, 2, 2});
    lazy.SetLocalPosition({1, 0, 0});
    lazy.SetLocalRotation(kQuarterTurnY);
    // The getters return world targets without a frame being stepped. Local (1, 0, 0) is doubled,
    // turned to (0, 0, -2) and lifted to (0, 5, -2), and the two quarter turns add up to a half
    // turn.
    test::ExpectNear(lazy.Position(), parent.transform().TransformPoint({1, 0, 0}));
    test::ExpectSameRotation(lazy.Rotation(), kQuarterTurnY * kQuarterTurnY);

    lazy.updateMode = LazyTransform::UpdateMode::Immediately;
    lazy.SetScale({4, 4, 4});
    // SetScale takes a world scale, so 4 under a parent scaled by 2 is stored as a local 2.
    test::ExpectNear(t.localScale(), {2, 2, 2});
}

TEST_F(LazyTransformTest, NoDelayArrivesInOneFrame) {
    lazy.delayTime = 0.0f;
    lazy.SetPosition({10, 0, 0});
    EXPECT_EQ(FramesUntil(&LazyTransform::isPositionDirty), 1);
    EXPECT_EQ(t.position(), glm::vec3(10, 0, 0));
}

} // namespace
