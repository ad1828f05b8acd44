/*
 * Tests path planning on the mesh itself and how the mesh and its agents behave together when it
 * is missing, empty or rebuilt. The planning tests share a floor with a wall and read status,
 * return value and corners of the path they pass in. The later tests build scenes of their own,
 * count logged errors and step frames. A log capture has to be set up before the scene parts whose
 * messages it should catch.
 */
#include "engine/core/Log.h"
#include "engine/navigation/NavigationTestScene.h"

#include <gtest/gtest.h>

namespace {

using engine::NavMeshPath;
using engine::NavMeshPathStatus;
using navigation_test::Horizontal;
using navigation_test::TestScene;

// A wall across the middle of the floor, open at both ends.
struct WalledFloor : ::testing::Test {
    // The wall reaches from x = -4 to 4 on a floor that ends at 10, so each end leaves a gap of 6.
    WalledFloor() { world.Wall({0.0f, 1.0f, 0.0f}, {8.0f, 2.0f, 0.2f}); }
    TestScene world;
};

TEST_F(WalledFloor, RouteAroundTheWallTurnsAtItsEndAndReachesTheTarget) {
    const glm::vec3 target{0.0f, 0.0f, 3.0f};
    NavMeshPath path;
    ASSERT_TRUE(world.mesh->CalculatePath({0.0f, 0.0f, -3.0f}, target, path));
    EXPECT_EQ(path.status(), NavMeshPathStatus::Complete);
    // Start, target and at least one turn between them; the loop below skips the first and last.
    ASSERT_GE(path.corners().size(), 3u);
    EXPECT_LT(Horizontal(path.corners().back(), target), 0.01f);
    EXPECT_NEAR(path.corners().back().y, 0.0f, 0.05f);
    // Every turn lies beyond an end of the wall.
    for (size_t i = 1; i + 1 < path.corners().size(); ++i)
        EXPECT_GT(std::fabs(path.corners()[i].x), 4.0f) << "corner " << i;
}

TEST_F(WalledFloor, StatusTellsWhetherTheTargetIsReachable) {
    // A target inside the wall or 0.5 beside the floor still yields a partial path. The point high
    // above the floor lies over open ground in x and z, so its height alone makes it fail.
    struct Case {
        const char* what;
        glm::vec3 from, to;
        bool planned;
        NavMeshPathStatus status;
    } cases[] = {
        {"open floor", {-6, 0, -6}, {6, 0, -6}, true, NavMeshPathStatus::Complete},
        {"inside the wall", {0, 0, -3}, {0, 0, 0}, true, NavMeshPathStatus::Partial},
        {"beside the floor", {0, 0, -3}, {10.5f, 0, 0}, true, NavMeshPathStatus::Partial},
        {"far off the floor", {0, 0, -3}, {40, 0, 40}, false, NavMeshPathStatus::Invalid},
        {"start far off the floor", {40, 0, 40}, {0, 0, -3}, false, NavMeshPathStatus::Invalid},
        {"high above the floor", {0, 0, -3}, {0, 9, -3}, false, NavMeshPathStatus::Invalid},
    };
    // One path serves all cases, so a failed plan must also clear the corners that an earlier case
    // left in it.
    NavMeshPath path;
    for (const Case& c : cases) {
        EXPECT_EQ(world.mesh->CalculatePath(c.from, c.to, path), c.planned) << c.what;
        EXPECT_EQ(path.status(), c.status) << c.what;
        EXPECT_EQ(path.corners().empty(), !c.planned) << c.what;
    }
}

TEST_F(WalledFloor, PlanningIntoTheSamePathReusesItsStorage) {
    NavMeshPath path;
    ASSERT_TRUE(world.mesh->CalculatePath({0, 0, -3}, {0, 0, 3}, path));
    // An equal address afterwards shows that the corner buffer was not allocated anew; both routes
    // round the same wall.
    const glm::vec3* storage = path.corners().data();
    ASSERT_TRUE(world.mesh->CalculatePath({1, 0, -3}, {1, 0, 3}, path));
    EXPECT_EQ(path.corners().data(), storage);
}

TEST(NavigationMeshTest, SceneWithoutSurfacesLogsOnceAndKeepsAgentsOff) {
    engine::LogCapture log;
    engine::Scene scene;
    scene.MakeCurrent();
    auto& mesh = scene.CreateGameObject("Navigation").AddComponent<engine::NavigationMesh>();
    auto& agent = scene.CreateGameObject("Walker").AddComponent<engine::NavMeshAgent>();
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.SetDestination({1, 0, 1}));
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::Invalid);
    // Several frames pass, and the agent was queried before them, yet the error may be logged just
    // once.
    engine::HeadlessRunner(scene, navigation_test::kFrame).RunFrames(3);
    EXPECT_FALSE(mesh.isBuilt());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("NavigationMesh 'Navigation': no NavMeshSurface in the scene"));
}

TEST(NavigationMeshTest, AgentWithoutAMeshInTheSceneSaysSoOnce) {
    engine::LogCapture log;
    engine::Scene scene;
    scene.MakeCurrent();
    auto& agent = scene.CreateGameObject("Walker").AddComponent<engine::NavMeshAgent>();
    // Enabling again and the Warp below each need the mesh once more, and neither may repeat the
    // message.
    agent.SetEnabled(false);
    agent.SetEnabled(true);
    EXPECT_FALSE(agent.Warp({0, 0, 0}));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("NavMeshAgent on 'Walker': the scene has no NavigationMesh"));
}

TEST(NavigationMeshTest, RebuildKeepsAgentsWalkingToTheirDestinations) {
    TestScene world;
    auto& agent = world.Agent({-5, 0, 0});
    const glm::vec3 target{5, 0, 0};
    ASSERT_TRUE(agent.SetDestination(target));
    world.Frames(30);
    const float before = Horizontal(agent.transform().position(), target);
    // Stands at z = 3, beside the straight route along z = 0, so the mesh changes while the way
    // stays open.
    world.Wall({0, 1, 3}, {2, 2, 0.2f});
    // Rebuilt in mid-walk; the destination is not set again, so the agent has to carry it over to
    // the new mesh.
    ASSERT_TRUE(world.mesh->Build());
    EXPECT_TRUE(agent.isOnNavMesh());
    world.Frames(300);
    // The walk began 10 away, so this shows that the agent was moving before the rebuild.
    EXPECT_LT(before, 9.5f);
    EXPECT_LT(Horizontal(agent.transform().position(), target), 0.1f);
}

} // namespace
