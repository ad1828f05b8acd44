/*
 * Walks agents over a small navigation mesh and checks where they end up, what path status they
 * report, and how they react to walls, to one another and to being stopped, moved or disabled.
 * Tests with walls place them before the agents, then set destinations and run fixed frames of
 * 1/60 s, so a frame count is a length of time: 600 frames are 10 seconds.
 */
#include "engine/navigation/NavigationTestScene.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using engine::NavMeshPathStatus;
using navigation_test::Horizontal;
using navigation_test::TestScene;

TEST(NavMeshAgentTest, WalksAroundAWallToItsDestinationAndFacesItsWay) {
    TestScene world;
    world.Wall({0, 1, 0}, {8, 2, 0.2f});
    auto& agent = world.Agent({0, 0, -3});
    const glm::vec3 target{0, 0, 3};
    ASSERT_TRUE(agent.SetDestination(target));
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::Complete);
    world.Frames(10);
    // Straight through would be 6 m. Round an end of the wall, at x 4 or -4, each half is at least
    // 5 m, so over 9 m must remain after 10 frames.
    EXPECT_GT(agent.remainingDistance(), 6.0f); // around the wall, not through it
    const glm::vec3 heading = agent.transform().forward();
    // Both vectors are flattened to x and z; above 0.9, heading and motion differ by less than
    // about 26 degrees.
    EXPECT_GT(glm::dot(glm::normalize(glm::vec2(heading.x, heading.z)),
                       glm::normalize(glm::vec2(agent.velocity().x, agent.velocity().z))),
              0.9f);
    bool crossedTheWall = false;
    for (int frame = 0; frame < 600; ++frame) {
        world.Frames(1);
        const glm::vec3 p = agent.transform().position();
        // This is the wall's footprint. At 3 m/s a frame covers 0.05 m, too little to skip its 0.2
        // m thickness between two samples.
        crossedTheWall = crossedTheWall || (std::fabs(p.z) < 0.1f && std::fabs(p.x) < 4.0f);
    }
    EXPECT_FALSE(crossedTheWall);
    EXPECT_LT(glm::distance(agent.transform().position(), target), 0.1f);
    EXPECT_LT(agent.remainingDistance(), 0.1f);
}

TEST(NavMeshAgentTest, TwoAgentsCrossingInACorridorPassWithoutOverlapping) {
    TestScene world({16, 8});
    // The inner faces are at z 1 and -1, leaving a lane 2 m wide from x -6 to 6 in which the two
    // must pass. The starts lie 0.05 m off the middle on opposite sides, so the agents are not
    // exactly head-on.
    world.Wall({0, 1, 1.1f}, {12, 2, 0.2f});
    world.Wall({0, 1, -1.1f}, {12, 2, 0.2f});
    auto& east = world.Agent({-7, 0, 0.05f});
    auto& west = world.Agent({7, 0, -0.05f});
    const glm::vec3 eastTarget{7, 0, 0}, westTarget{-7, 0, 0};
    ASSERT_TRUE(east.SetDestination(eastTarget));
    ASSERT_TRUE(west.SetDestination(westTarget));
    float closest = 100.0f;
    for (int frame = 0; frame < 900; ++frame) {
        world.Frames(1);
        closest = std::min(closest, Horizontal(east.transform().position(), west.transform().position()));
    }
    // Overlapping by at most one radius: centres at least one radius apart.
    EXPECT_GE(closest, east.m_Radius);
    EXPECT_LT(glm::distance(east.transform().position(), eastTarget), 0.1f);
    EXPECT_LT(glm::distance(west.transform().position(), westTarget), 0.1f);
}

TEST(NavMeshAgentTest, DisabledAgentStaysWhereItIsAndIsPlacedAgainWhenEnabled) {
    TestScene world;
    auto& agent = world.Agent({-5, 0, 0});
    ASSERT_TRUE(agent.SetDestination({5, 0, 0}));
    world.Frames(30);
    agent.SetEnabled(false);
    EXPECT_FALSE(agent.isOnNavMesh());
    const glm::vec3 stoppedAt = agent.transform().position();
    world.Frames(30);
    EXPECT_EQ(agent.transform().position(), stoppedAt);

    agent.transform().SetPosition({2, 0, 4});
    // Enabling places the agent at its transform's new position, not where it was disabled. The
    // old destination survives, so no new SetDestination is needed.
    agent.SetEnabled(true);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_LT(Horizontal(agent.nextPosition(), {2, 0, 4}), 0.01f);
    world.Frames(300);
    EXPECT_LT(Horizontal(agent.transform().position(), {5, 0, 0}), 0.1f); // walks on to its destination
}

TEST(NavMeshAgentTest, OffMeshPlacementsAndDestinationsFailClearly) {
    TestScene world;
    auto& stranded = world.Agent({30, 0, 30});
    EXPECT_FALSE(stranded.isOnNavMesh());
    EXPECT_FALSE(stranded.SetDestination({0, 0, 0}));
    EXPECT_EQ(stranded.pathStatus(), NavMeshPathStatus::Invalid);
    world.Frames(10);
    EXPECT_EQ(stranded.transform().position(), glm::vec3(30, 0, 30));

    auto& walker = world.Agent({0, 0, 0});
    // The floor ends at x 10. A target 0.4 m past it is accepted as partial, one 40 m past it is
    // refused. One walker takes all three, so the refusal must also replace the partial status
    // before it.
    struct Case {
        glm::vec3 target;
        bool accepted;
        NavMeshPathStatus status;
    } cases[] = {
        {{3, 0, 3}, true, NavMeshPathStatus::Complete},
        {{10.4f, 0, 0}, true, NavMeshPathStatus::Partial},
        {{50, 0, 0}, false, NavMeshPathStatus::Invalid},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(walker.SetDestination(c.target), c.accepted) << c.target.x;
        EXPECT_EQ(walker.pathStatus(), c.status) << c.target.x;
    }
}

TEST(NavMeshAgentTest, WarpMovesAtOnceAndStopHoldsTheAgent) {
    TestScene world;
    auto& agent = world.Agent({0, 0, 0});
    ASSERT_TRUE(agent.Warp({4, 0, -4}));
    EXPECT_LT(Horizontal(agent.transform().position(), {4, 0, -4}), 0.01f);
    EXPECT_FALSE(agent.Warp({40, 0, 40}));

    ASSERT_TRUE(agent.SetDestination({-4, 0, -4}));
    world.Frames(20);
    agent.Stop();
    // Two seconds let any remaining speed die down before the position is sampled.
    world.Frames(120);
    const glm::vec3 held = agent.transform().position();
    world.Frames(30);
    EXPECT_LT(glm::distance(agent.transform().position(), held), 0.01f);
    EXPECT_GT(Horizontal(held, {-4, 0, -4}), 1.0f);
    // The destination outlives Stop, so Resume alone finishes the 8 m walk.
    agent.Resume();
    world.Frames(300);
    EXPECT_LT(Horizontal(agent.transform().position(), {-4, 0, -4}), 0.1f);
}

TEST(NavMeshAgentTest, StoppingDistanceEndsTheWalkShortOfTheTarget) {
    TestScene world;
    auto& agent = world.Agent({-4, 0, 0});
    agent.SetStoppingDistance(1.0f);
    ASSERT_TRUE(agent.SetDestination({4, 0, 0}));
    world.Frames(400);
    const float left = Horizontal(agent.transform().position(), {4, 0, 0});
    // A band around the 1 m asked for, since the agent need not halt exactly on it.
    EXPECT_GT(left, 0.7f);
    EXPECT_LT(left, 1.2f);
}

} // namespace

// A target on floor fenced in by walls lies on the mesh, but no route reaches it: the agent walks
// to the nearest point it can reach and says the route is partial, before and after it stopped
// there, as planning the same route says. Opening the fence makes its route complete.
TEST(NavMeshAgentTest, ATargetInsideAClosedPenIsPartialUntilThePenOpens) {
    TestScene world;
    const glm::vec3 target{5, 0, 5};
    // Each wall is 3.4 m long, so they overlap at the corners and leave no gap. The inner faces
    // are 1.4 m from the target and the outer ones 1.6 m, which the distance checks below build
    // on.
    world.Wall({5, 1, 3.5f}, {3.4f, 2, 0.2f});
    world.Wall({5, 1, 6.5f}, {3.4f, 2, 0.2f});
    world.Wall({3.5f, 1, 5}, {0.2f, 2, 3.4f});
    engine::NavMeshObstacle& gate = world.Wall({6.5f, 1, 5}, {0.2f, 2, 3.4f});
    auto& agent = world.Agent({-5, 0, -5});
    ASSERT_TRUE(agent.SetDestination(target));
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::Partial) << "as soon as it is asked";
    engine::NavMeshPath planned;
    ASSERT_TRUE(agent.CalculatePath(target, planned));
    EXPECT_EQ(planned.status(), NavMeshPathStatus::Partial) << "the target is inside the pen";
    world.Frames(1);
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::Partial) << "once the crowd has planned";
    world.Frames(600);
    const float fromTarget = Horizontal(agent.transform().position(), target);
    EXPECT_GT(fromTarget, 1.4f) << "outside the fence";
    EXPECT_LT(fromTarget, 2.5f) << "at the fence";
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::Partial);

    // The fence opens in the scene first, and Build then renews the mesh from it. The agent keeps
    // its destination, so the same request must turn from partial to complete.
    world.scene.Destroy(gate.gameObject());
    world.Frames(1);
    ASSERT_TRUE(world.mesh->Build());
    world.Frames(1);
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::Complete);
    world.Frames(600);
    EXPECT_LT(Horizontal(agent.transform().position(), target), 0.1f);
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::Complete);
}
