/*
 * Checks that local and world poses agree through a parent, that reparenting and sibling moves
 * keep the hierarchy consistent, and that an object has a single Transform. The pose tests share a
 * fixture with one posed parent and one child, so their expected vectors follow from the same
 * scale, turn and offset. The hierarchy tests build their own scenes and count notifications or
 * capture log lines, the last of them going through the scene loader.
 */
#include "engine/EngineTypes.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::Transform;

constexpr float kTolerance = 1e-5f;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// A quaternion and its negation are the same rotation, so the sign of the dot product is dropped.
// For unit quaternions the value is the cosine of half the angle between them, so this tolerance
// lets about half a degree through.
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
    // Members are initialised in declaration order: the scene must come first, then the parent,
    // whose address is needed to create the child. The constructor body poses the parent once both
    // exist.
    Transform& parent = scene.CreateGameObject("parent").transform();
    Transform& child = scene.CreateGameObject("child", &parent).transform();
};

TEST_F(TransformTest, ChildWorldPoseComposesItsParents) {
    // The parent scales, turns, then offsets: (1, 0, 0) doubles to (2, 0, 0), turns to (0, 0, -2)
    // and lands at (1, 2, 1). The quarter turns add up to 180 degrees, and the scales multiply per
    // axis, 2 * 3 giving 6 in y.
    child.SetLocalPose({1, 0, 0}, Yaw(90), glm::vec3(1, 3, 1));
    ExpectNear(child.position(), {1, 2, 1});
    ExpectSameRotation(child.rotation(), Yaw(180));
    ExpectNear(child.lossyScale(), {2, 6, 2});
    ExpectNear(child.forward(), {0, 0, -1});
    ExpectNear(child.right(), {-1, 0, 0});
    ExpectNear(child.up(), {0, 1, 0});

    // Points take scale, rotation and offset, vectors scale and rotation, directions rotation
    // alone, so the same (1, 0, 0) gives three results. The inverse calls must lead back to it.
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
    // World (5, 2, 3) is (4, 0, 0) away from the parent; undoing the quarter turn gives (0, 0, 4),
    // and halving that gives (0, 0, 2).
    child.SetPosition({5, 2, 3});
    ExpectNear(child.localPosition(), {0, 0, 2});
    child.SetRotation(Yaw(0));
    ExpectSameRotation(child.localRotation(), Yaw(-90));
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseOrTheLocalPose) {
    Transform& item = scene.CreateGameObject("item").transform();
    // This is the world pose the child reached in the first test, so under the same parent it must
    // resolve to that child's local pose.
    item.SetLocalPose({1, 2, 1}, Yaw(180), glm::vec3(2, 6, 2));

    item.SetParent(&parent);
    ExpectNear(item.localPosition(), {1, 0, 0});
    ExpectSameRotation(item.localRotation(), Yaw(90));
    ExpectNear(item.localScale(), {1, 3, 1});
    ExpectNear(item.position(), {1, 2, 1});
    EXPECT_EQ(item.parent(), &parent);
    EXPECT_EQ(item.GetSiblingIndex(), 1u);

    // With the flag false the local values are kept and read against no parent, so the item jumps
    // from (1, 2, 1) to (1, 0, 0) in the world.
    item.SetParent(nullptr, /*worldPositionStays=*/false);
    ExpectNear(item.localPosition(), {1, 0, 0});
    ExpectNear(item.position(), {1, 0, 0});
    EXPECT_EQ(parent.childCount(), 1u);
}

TEST_F(TransformTest, ACycleOrAnotherScenesParentIsRefused) {
    // The child already hangs below the parent, so accepting this would close a loop with no root.
    parent.SetParent(&child);
    EXPECT_EQ(parent.parent(), nullptr);
    EXPECT_TRUE(child.IsChildOf(parent));
#ifdef NDEBUG // with assertions on, mixing scenes stops the program (see the death tests)
    engine::Scene other;
    Transform& stranger = other.CreateGameObject("stranger").transform();
    engine::LogCapture log;
    child.SetParent(&stranger);
    EXPECT_EQ(child.parent(), &parent);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("'child' cannot be parented to 'stranger'"));
#endif
}

TEST_F(TransformTest, WorldRotationAndScaleFollowTheirAncestorsFromTheCache) {
    // These reads come before the parent's change, so that a world value kept from them would show
    // up as stale in the checks below.
    ExpectSameRotation(child.rotation(), Yaw(90));
    ExpectNear(child.lossyScale(), glm::vec3(2));
    parent.SetLocalPose({0, 0, 0}, Yaw(-90), glm::vec3(3));
    ExpectSameRotation(child.rotation(), Yaw(-90));
    ExpectNear(child.lossyScale(), glm::vec3(3));

    child.SetPositionAndRotation({4, 5, 6}, Yaw(30));
    ExpectNear(child.position(), {4, 5, 6});
    ExpectSameRotation(child.rotation(), Yaw(30));
}

TEST_F(TransformTest, ChangedSinceTellsASystemWhichTransformsMoved) {
    Transform& still = scene.CreateGameObject("still").transform();
    // Taken after the objects exist, so creating them does not count as a change.
    const uint64_t synced = scene.transformStamp();
    EXPECT_FALSE(child.ChangedSince(synced));
    EXPECT_FALSE(still.ChangedSince(synced));

    parent.SetPosition({0, 1, 0});
    EXPECT_TRUE(parent.ChangedSince(synced));
    EXPECT_TRUE(child.ChangedSince(synced)) << "a moved ancestor moves the child";
    EXPECT_FALSE(still.ChangedSince(synced));
    // A change made at the stamp itself does not count, so a system that stores the current stamp
    // is not told of the same move again.
    EXPECT_FALSE(child.ChangedSince(scene.transformStamp()));
}

// Notes the hierarchy notifications it receives.
class HierarchyWatcher : public engine::Component {
public:
    void OnTransformParentChanged() override { ++parentChanges; }
    void OnTransformChildrenChanged() override { ++childrenChanges; }
    int parentChanges = 0, childrenChanges = 0;
};

std::vector<std::string> ChildNames(const Transform& t) {
    std::vector<std::string> names;
    for (Transform* child : t.children())
        names.push_back(child->gameObject().name());
    return names;
}

TEST(Hierarchy, SiblingOrderSettersAndHierarchyNotifications) {
    engine::Scene scene;
    engine::GameObject& panel = scene.CreateGameObject("panel");
    HierarchyWatcher& panelWatcher = panel.AddComponent<HierarchyWatcher>();
    for (const char* name : {"a", "b", "c", "d"})
        scene.CreateGameObject(name, &panel.transform());
    EXPECT_EQ(panelWatcher.childrenChanges, 4);
    // References taken before the reordering keep naming the same objects, whatever index they
    // move to.
    Transform& a = *panel.transform().GetChild(0);
    Transform& d = *panel.transform().GetChild(3);

    struct Move {
        const char* what;
        std::function<void()> move;
        std::vector<std::string> order;
    };
    // The rows build on each other: each starts from the order the row before it left. Index 99 is
    // clamped to the last place, which brings back a, b, c, d.
    const Move moves[] = {
        {"a last", [&] { a.SetAsLastSibling(); }, {"b", "c", "d", "a"}},
        {"d first", [&] { d.SetAsFirstSibling(); }, {"d", "b", "c", "a"}},
        {"a to 1", [&] { a.SetSiblingIndex(1); }, {"d", "a", "b", "c"}},
        {"past the end", [&] { d.SetSiblingIndex(99); }, {"a", "b", "c", "d"}},
    };
    int expectedChanges = panelWatcher.childrenChanges;
    for (const Move& m : moves) {
        m.move();
        EXPECT_EQ(ChildNames(panel.transform()), m.order) << m.what;
        EXPECT_EQ(panelWatcher.childrenChanges, ++expectedChanges) << m.what;
    }
    EXPECT_EQ(d.GetSiblingIndex(), 3u);

    HierarchyWatcher& moved = a.gameObject().AddComponent<HierarchyWatcher>();
    // The panel loses a direct child and hears of it once. d is itself under the panel, but its
    // gaining a child adds nothing to the panel's count.
    a.SetParent(&d);
    EXPECT_EQ(moved.parentChanges, 1);
    EXPECT_EQ(panelWatcher.childrenChanges, expectedChanges + 1);
}

// Authored angles turn about Y, then X, then Z, whichever of them are zero.
TEST(Transform, EulerAnglesComposeYawPitchRoll) {
    const glm::vec3 cases[] = {{0, 0, 0},   {30, 0, 0},       {0, -45, 0},  {0, 0, 90},
                               {10, 20, 0}, {0, 200, -15.5f}, {-80, 0, 33}, {12, -170, 359}};
    for (const glm::vec3& degrees : cases) {
        // Read from the left, these are turns about the object's own axes, Y first; read from the
        // right, about fixed axes, Z first.
        const glm::quat expected = glm::angleAxis(glm::radians(degrees.y), glm::vec3(0, 1, 0)) *
                                   glm::angleAxis(glm::radians(degrees.x), glm::vec3(1, 0, 0)) *
                                   glm::angleAxis(glm::radians(degrees.z), glm::vec3(0, 0, 1));
        const glm::quat actual = engine::RotationFromEulerDegrees(degrees);
        // Components are compared with their signs, so unlike in ExpectSameRotation the negated
        // quaternion would fail.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(actual[i], expected[i], kTolerance)
                << "component " << i << " of " << degrees.x << ", " << degrees.y << ", " << degrees.z;
    }
}

TEST(Hierarchy, AnObjectKeepsOneTransform) {
    engine::Scene scene;
    engine::GameObject& plain = scene.CreateGameObject("plain");
    engine::LogCapture log;
    Transform& same = plain.AddComponent<Transform>();
    EXPECT_EQ(&same, &plain.transform());
    EXPECT_TRUE(log.Contains("'plain' already has a Transform"));
    size_t transforms = 0;
    for (const auto& c : plain.components())
        transforms += dynamic_cast<Transform*>(c.get()) != nullptr;
    EXPECT_EQ(transforms, 1u);
}

TEST(Hierarchy, ContentCannotAddASecondTransform) {
    engine::TypeRegistry registry;
    engine::RegisterEngineTypes(registry);
    engine::AssetDatabase assets(registry);
    engine::Scene scene;
    engine::SceneLoader loader(scene, assets);
    engine::LogCapture log;
    // The node sets a position and also lists a Transform component; the position must still
    // arrive although the component is turned down.
    const engine::Json node = {
        {"id", "panel"}, {"position", {1, 2, 3}}, {"components", {{{"type", "Transform"}}}}};
    loader.LoadDocument({{"format", "plumbrook.scene"}, {"version", 1}, {"objects", {node}}}, "ui.json");

    std::vector<engine::GameObject*> roots;
    scene.GetRootObjects(roots);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->components().size(), 1u);
    ExpectNear(roots[0]->transform().position(), {1, 2, 3});
    EXPECT_TRUE(log.Contains("'panel' already has a Transform"));
}

} // namespace
