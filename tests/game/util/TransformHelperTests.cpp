/*
 * Checks the transform helpers by building small hierarchies in a Scene, calling a helper and
 * comparing the outcome with other transforms or with values worked out beforehand. Parents get
 * differing positions, turns or scales so that local and world results cannot be mistaken for each
 * other. Helpers that change the hierarchy are also checked for the parents, constraints and child
 * counts they leave. Constrained objects follow, and destroyed children disappear, during
 * Scene::Step, so those tests look both before and after a step.
 */
#include "TransformTestSupport.h"
#include "engine/core/Scene.h"
#include "engine/physics/Constraints.h"
#include "util/TransformExt.h"
#include "util/TransformHelper.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::ParentConstraint;
using engine::Scene;
using engine::Transform;
using Orvelle::Helpers::Space;
using Orvelle::Helpers::TransformHelper;
using Tessmark::Utils::TransformExt;

const glm::quat kQuarterTurnY = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
const glm::quat kEighthTurnX = glm::angleAxis(glm::radians(45.0f), glm::vec3(1, 0, 0));

void Pose(Transform& t, glm::vec3 position, glm::quat rotation, glm::vec3 scale) {
    t.SetLocalPose(position, rotation, scale);
}

TEST(TransformHelperTest, ResetTransformGivesTheIdentityLocalPose) {
    Scene scene;
    // Both functions have the same signature, so one loop holds them to the same result.
    for (auto reset : {&TransformHelper::ResetTransform, &TransformExt::ResetTransform}) {
        Transform& t = scene.CreateGameObject("t").transform();
        Pose(t, {1, 2, 3}, kQuarterTurnY, {2, 2, 2});
        reset(t);
        EXPECT_EQ(t.localPosition(), glm::vec3(0.0f));
        EXPECT_EQ(t.localRotation(), glm::quat(1, 0, 0, 0));
        EXPECT_EQ(t.localScale(), glm::vec3(1.0f));
    }
}

TEST(TransformHelperTest, CloneTransformCopiesWhatTheConstraintNamesInTheGivenSpace) {
    struct Case {
        TransformationConstraint constraint;
        Space space;
        bool position, rotation, scale;
    };
    const Case cases[] = {
        {TransformationConstraint::None, Space::World, false, false, false},
        {TransformationConstraint::Position, Space::World, true, false, false},
        {TransformationConstraint::Rotation | TransformationConstraint::Scale, Space::Self, false, true,
         true},
        {TransformationConstraint::All, Space::World, true, true, true},
        {TransformationConstraint::PositionRotation, Space::Self, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.constraint) * 10 + static_cast<int>(c.space));
        Scene scene;
        Transform& parentA = scene.CreateGameObject("a").transform();
        Transform& parentB = scene.CreateGameObject("b").transform();
        // The two parents differ in position and rotation, so copying local values when world ones
        // were asked for, or the reverse, gives a visibly different pose.
        Pose(parentA, {10, 0, 0}, kQuarterTurnY, glm::vec3(1.0f));
        Pose(parentB, {0, 5, 0}, kEighthTurnX, glm::vec3(1.0f));
        Transform& t = scene.CreateGameObject("t", &parentA).transform();
        Transform& target = scene.CreateGameObject("target", &parentB).transform();
        Pose(target, {1, 2, 3}, kQuarterTurnY, {3, 3, 3});
        // t keeps its identity local pose until the call, so it starts at its parent's place, (10,
        // 0, 0).
        const glm::vec3 before = t.position();

        TransformHelper::CloneTransform(t, target, c.constraint, c.space);

        // A part the constraint leaves out must keep its starting value: the identity in local
        // terms, and in world terms the position saved above or the rotation of parentA.
        const bool world = c.space == Space::World;
        test::ExpectNear(world ? t.position() : t.localPosition(),
                         c.position ? (world ? target.position() : target.localPosition())
                                    : (world ? before : glm::vec3(0.0f)));
        test::ExpectSameRotation(world ? t.rotation() : t.localRotation(),
                                 c.rotation ? (world ? target.rotation() : target.localRotation())
                                            : (world ? parentA.rotation() : glm::quat(1, 0, 0, 0)));
        // Scale is compared locally in both spaces.
        EXPECT_EQ(t.localScale(), c.scale ? target.localScale() : glm::vec3(1.0f));
    }
}

TEST(TransformHelperTest, CopyTransfromMatchesTheWorldPoseUnderAScaledParent) {
    Scene scene;
    Transform& parent = scene.CreateGameObject("parent").transform();
    // With this parent, matching other takes a local position of (2, -0.5, 0) and a local scale of
    // 1.5: 2 * 2 = 4, 1 + 2 * -0.5 = 0 and 2 * 1.5 = 3. Copying the numbers straight into the
    // local pose would miss all of these.
    Pose(parent, {0, 1, 0}, glm::quat(1, 0, 0, 0), {2, 2, 2});
    Transform& t = scene.CreateGameObject("t", &parent).transform();
    Transform& other = scene.CreateGameObject("other").transform();
    Pose(other, {4, 0, 0}, kQuarterTurnY, {3, 3, 3});

    TransformExt::CopyTransfrom(t, other);

    test::ExpectNear(t.position(), other.position());
    test::ExpectSameRotation(t.rotation(), other.rotation());
    test::ExpectNear(t.lossyScale(), other.lossyScale());
}

TEST(TransformHelperTest, CopyTransfromRecursiveMatchesEveryPairedWorldPose) {
    Scene scene;
    Transform& t = scene.CreateGameObject("t").transform();
    Pose(t, {-3, 0, 0}, kEighthTurnX, glm::vec3(1.0f));
    Transform& tChild = scene.CreateGameObject("t0", &t).transform();
    Transform& other = scene.CreateGameObject("other").transform();
    Transform& otherChild = scene.CreateGameObject("o0", &other).transform();
    // A second child with no counterpart under t. The child count at the end shows that copying
    // pairs up existing children and creates none.
    Transform& otherExtra = scene.CreateGameObject("o1", &other).transform();
    Pose(other, {1, 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(1.0f));
    // Puts otherChild at (1, 2, 0) in the world, which tChild must reach although its own parent
    // starts elsewhere with another rotation.
    Pose(otherChild, {0, 2, 0}, kQuarterTurnY, glm::vec3(1.0f));
    Pose(otherExtra, {0, 9, 0}, glm::quat(1, 0, 0, 0), glm::vec3(1.0f));

    TransformExt::CopyTransfromRecursive(t, other);

    test::ExpectNear(t.position(), other.position());
    test::ExpectNear(tChild.position(), otherChild.position());
    test::ExpectSameRotation(tChild.rotation(), otherChild.rotation());
    EXPECT_EQ(t.childCount(), 1u);
}

TEST(TransformHelperTest, FlatternKeepsWorldPosesAndConstrainedObjectsFollowTheirFormerParents) {
    Scene scene;
    Transform& root = scene.CreateGameObject("root").transform();
    Transform& child = scene.CreateGameObject("child", &root).transform();
    Transform& grandchild = scene.CreateGameObject("grandchild", &child).transform();
    Pose(root, {1, 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(1.0f));
    Pose(child, {0, 1, 0}, kQuarterTurnY, glm::vec3(1.0f));
    Pose(grandchild, {0, 0, 2}, glm::quat(1, 0, 0, 0), glm::vec3(1.0f));
    // Local poses are saved first because Flattern detaches the objects, after which their local
    // values no longer relate to the former parents.
    const glm::vec3 childLocal = child.localPosition();
    const glm::vec3 grandchildLocal = grandchild.localPosition();
    // The child stands at (1, 1, 0), and its quarter turn about Y carries the local (0, 0, 2) to
    // (2, 0, 0), so this is (3, 1, 0).
    const glm::vec3 grandchildWorld = grandchild.position();

    TransformExt::Flattern(child, true);

    EXPECT_EQ(child.parent(), nullptr);
    EXPECT_EQ(grandchild.parent(), nullptr);
    test::ExpectNear(grandchild.position(), grandchildWorld);
    ASSERT_NE(child.gameObject().GetComponent<ParentConstraint>(), nullptr);
    EXPECT_EQ(child.gameObject().GetComponent<ParentConstraint>()->GetSource(0).sourceTransform.Get(), &root);
    // The source is the direct former parent, not the root, so the constraints form a chain from
    // root to child to grandchild.
    EXPECT_EQ(grandchild.gameObject().GetComponent<ParentConstraint>()->GetSource(0).sourceTransform.Get(),
              &child);

    Pose(root, {5, 0, 0}, kEighthTurnX, glm::vec3(1.0f));
    // One step has to carry the root's move through both links. A grandchild solved from the
    // child's old pose would lag a frame behind.
    scene.Step(1.0f / 60.0f);

    // Expected poses are built from the root and the saved local values, not from the child's
    // result. The root's eighth turn takes the child to about (5, 0.707, 0.707) and the grandchild
    // to about (7, 0.707, 0.707).
    const glm::vec3 childWorld = root.TransformPoint(childLocal);
    const glm::quat childRotation = root.rotation() * kQuarterTurnY;
    test::ExpectNear(child.position(), childWorld);
    test::ExpectSameRotation(child.rotation(), childRotation);
    test::ExpectNear(grandchild.position(), childWorld + childRotation * grandchildLocal);
}

TEST(TransformHelperTest, FlatternUnderAContainerWithoutConstraints) {
    Scene scene;
    Transform& container = scene.CreateGameObject("container").transform();
    Transform& root = scene.CreateGameObject("root").transform();
    Transform& child = scene.CreateGameObject("child", &root).transform();

    // The starting transform moves under the container as well, beside its former child, and
    // passing false leaves the child without a constraint.
    TransformExt::Flattern(root, false, &container);

    EXPECT_EQ(root.parent(), &container);
    EXPECT_EQ(child.parent(), &container);
    EXPECT_EQ(child.gameObject().GetComponent<ParentConstraint>(), nullptr);
}

// Where DestroyRecorder writes. OnDestroy dereferences it without a check, so it must point to a
// live vector whenever a recorder can be destroyed.
std::vector<std::string>* g_destroyed = nullptr;

class DestroyRecorder : public engine::Component {
public:
    void OnDestroy() override { g_destroyed->push_back(gameObject().name()); }
};

TEST(TransformHelperTest, DestroyChildrenLastFirstAtTheEndOfTheFrame) {
    std::vector<std::string> destroyed;
    g_destroyed = &destroyed;
    // Declared after the vector, so the scene is torn down first and the vector outlives it.
    Scene scene;
    Transform& parent = scene.CreateGameObject("parent").transform();
    for (const char* name : {"a", "b", "c"})
        scene.CreateGameObject(name, &parent).AddComponent<DestroyRecorder>();
    // Children are listed in creation order, which makes the c, b, a below a true reversal.
    EXPECT_EQ(TransformExt::GetChildren(parent).front()->gameObject().name(), "a");

    TransformExt::DestroyChildren(parent);
    EXPECT_EQ(parent.childCount(), 3u) << "destruction waits while the scene plays";
    // The child is marked dead at once but stays attached until the step, so code running in
    // between can still meet it through its parent.
    EXPECT_FALSE(parent.GetChild(0)->gameObject().IsAlive());
    scene.Step(1.0f / 60.0f);

    EXPECT_EQ(parent.childCount(), 0u);
    EXPECT_EQ(destroyed, (std::vector<std::string>{"c", "b", "a"}));
    g_destroyed = nullptr;
}

} // namespace

namespace {

TEST(CloneRectTransformTest, CopiesTheWholeRectangleAndTheDepth) {
    engine::Scene scene;
    auto& source = scene.CreateGameObject("source").AddComponent<engine::RectTransform>();
    // The values differ between axes and between the two anchors, so a swapped axis or a mixed-up
    // minimum and maximum would show.
    source.SetPivot({0.2f, 0.8f});
    source.SetAnchorMin({0.1f, 0.0f});
    source.SetAnchorMax({0.9f, 0.5f});
    source.SetSizeDelta({-20, 30});
    // The third component is the depth, which a copy of the two-dimensional anchored position
    // would lose.
    source.SetAnchoredPosition3D({5, -7, 3});
    auto& copy = scene.CreateGameObject("copy").AddComponent<engine::RectTransform>();
    Orvelle::Helpers::TransformHelper::CloneRectTransform(copy, source);
    EXPECT_EQ(copy.pivot(), source.pivot());
    EXPECT_EQ(copy.anchorMin(), source.anchorMin());
    EXPECT_EQ(copy.anchorMax(), source.anchorMax());
    EXPECT_EQ(copy.sizeDelta(), source.sizeDelta());
    EXPECT_EQ(copy.offsetMin(), source.offsetMin());
    EXPECT_EQ(copy.offsetMax(), source.offsetMax());
    EXPECT_EQ(copy.anchoredPosition3D(), source.anchoredPosition3D());
}

} // namespace
