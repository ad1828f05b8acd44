/*
 * Drives GoToTargetPosition and FollowPath with a recording actor and checks how PolyPath turns
 * its points into world positions. The steering writes directions into the actor, and Actor::Walk
 * turns the last of them into motion, so alternating Walk and Update closes the loop between
 * decision and position. Without a call to Navigation() there is no mesh and steering goes
 * straight at the target; with it, the agent plans a way around a wall.
 */
#include "customers/GoToTargetPosition.h"
#include "engine/core/Scene.h"
#include "engine/navigation/NavMeshSources.h"
#include "engine/navigation/NavigationMesh.h"
#include "flow/FollowPath.h"
#include "game/customers/PathTestSupport.h"

#include <gtest/gtest.h>

namespace {

using path_test::Actor;

// The raw pointers are borrowed from objects of the scene, so a test that destroys one of these
// objects must not use its pointer afterwards. The scene is made current before anything is
// created in it.
struct PathFixture : ::testing::Test {
    PathFixture() {
        scene.MakeCurrent();
        body = &scene.CreateGameObject("Walker").transform();
        pathObject = &scene.CreateGameObject("Path");
        path = &pathObject->AddComponent<PolyPath>();
        target = &scene.CreateGameObject("Target").transform();
    }

    // A floor with a wall, and a planning agent on the walker.
    engine::NavMeshAgent& Navigation() {
        scene.CreateGameObject("Navigation").AddComponent<engine::NavigationMesh>();
        engine::GameObject& floor = scene.CreateGameObject("Floor");
        floor.transform().SetPosition({0, -0.05f, 0});
        floor.AddComponent<engine::NavMeshSurface>().size = {20, 0.1f, 20};
        engine::GameObject& wall = scene.CreateGameObject("Wall");
        wall.transform().SetPosition({0, 1, 0});
        // The wall covers x from -4 to 4, while the floor reaches from -10 to 10, which leaves a
        // way around at both ends.
        wall.AddComponent<engine::NavMeshObstacle>().size = {8, 2, 0.2f};
        auto& agent = body->gameObject().AddComponent<engine::NavMeshAgent>();
        // The agent only plans. If it also moved the transform, it would compete with Actor::Walk,
        // which is meant to be the one source of motion.
        agent.SetUpdatePosition(false);
        return agent;
    }

    engine::Scene scene;
    engine::Transform* body = nullptr;
    engine::GameObject* pathObject = nullptr;
    PolyPath* path = nullptr;
    engine::Transform* target = nullptr;
};

TEST_F(PathFixture, NewPathHasTwoPointsAlongForwardAndFollowsItsObject) {
    EXPECT_EQ(path->GetWorldPosition(), (std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 1}}));
    pathObject->transform().SetPosition({2, 0, 3});
    // A quarter turn about y carries the forward offset (0, 0, 1) to (1, 0, 0), so the second
    // point lands at (2, 0, 3) + (1, 0, 0) = (3, 0, 3).
    pathObject->transform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    const std::vector<glm::vec3> moved = path->GetWorldPosition();
    EXPECT_NEAR(glm::distance(moved[0], {2, 0, 3}), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(moved[1], {3, 0, 3}), 0.0f, 1e-5f);
}

TEST_F(PathFixture, GoToTargetPositionSlowsNearTheTargetAndStopsOnDisable) {
    GoToTargetPosition go;
    Actor actor(*body);
    go.Init(&actor);
    go.targetPosition = target;
    struct Case {
        float distance;
        bool canRun;
        // Reaching and running have different thresholds: 0.3 counts as reached but still allows
        // running, 0.05 does not. The length of the direction is the distance capped at 1, so 0.3
        // slows the actor and 3.0 gives full speed.
        bool reached;
    } cases[] = {{0.3f, true, true}, {0.05f, false, true}, {3.0f, true, false}};
    for (const Case& c : cases) {
        target->SetPosition({c.distance, 0, 0});
        go.Update();
        EXPECT_NEAR(glm::length(actor.directions.back()), std::min(c.distance, 1.0f), 1e-5f) << c.distance;
        EXPECT_EQ(go.CanRun(), c.canRun) << c.distance;
        EXPECT_EQ(go.ReachTargetPosition(), c.reached) << c.distance;
        EXPECT_TRUE(go.PathFound()) << "off the mesh the target is taken as found";
    }
    const size_t before = actor.directions.size();
    // Disabling has to send exactly one more direction, a zero. The actor keeps the last one it
    // was told and would otherwise walk on.
    go.Disable();
    ASSERT_EQ(actor.directions.size(), before + 1);
    EXPECT_EQ(actor.directions.back(), glm::vec3(0.0f));
}

TEST_F(PathFixture, GoToTargetPositionStandsStillWhenItsTargetIsDestroyed) {
    GoToTargetPosition go;
    Actor actor(*body);
    go.Init(&actor);
    go.targetPosition = target;
    target->SetPosition({5, 0, 5});
    // The component still has its target assigned, so Update itself has to notice the loss and
    // stop the actor.
    scene.Destroy(target->gameObject());
    go.Update();
    EXPECT_EQ(actor.directions.back(), glm::vec3(0.0f));
    EXPECT_FALSE(go.CanRun());
    EXPECT_FALSE(go.ReachTargetPosition());
}

TEST_F(PathFixture, GoToTargetPositionSteersAroundTheWallByTheMesh) {
    engine::NavMeshAgent& agent = Navigation();
    body->SetPosition({0, 0, -3});
    target->SetPosition({0, 0, 3});
    GoToTargetPosition go;
    Actor actor(*body);
    go.Init(&actor);
    go.targetPosition = target;
    go.navigationAgent = &agent;
    go.Update();
    EXPECT_TRUE(go.PathFound());
    // An end of the wall lies about 4 to the side and 3 ahead, which gives a unit direction with x
    // near 0.8; straight on would give 0.
    EXPECT_GT(std::fabs(actor.directions.back().x), 0.5f); // towards an end of the wall, not straight on
    EXPECT_TRUE(go.IsClearPathFound());
    EXPECT_LT(glm::distance(go.GetNavigationEndPoint(), {0, 0, 3}), 0.02f);
    // 2000 steps of 0.05 allow about 100 units of travel for a detour of roughly 10, so the limit
    // only ends a walk that never arrives.
    for (int step = 0; step < 2000 && !go.ReachTargetPosition(); ++step) {
        actor.Walk(0.05f);
        go.Update();
    }
    EXPECT_TRUE(go.ReachTargetPosition()) << body->position().x << " " << body->position().z;

    target->SetPosition({0, 0, 0.05f}); // inside the wall
    go.Update();
    EXPECT_FALSE(go.PathFound());
    EXPECT_FALSE(go.IsClearPathFound());
}

// A square path of four points one apart, the last at the actor's start.
struct FollowPathFixture : PathFixture {
    // The base constructor has already set body and path, which the actor and the follower need
    // here.
    FollowPathFixture() : actor(*body) {
        path->points = {{{0, 0, 0}, {}}, {{1, 0, 0}, {}}, {{1, 0, 1}, {}}, {{0, 0, 1}, {}}};
        follow.movingPath = path;
        follow.Init(&actor);
    }
    Actor actor;
    Tessmark::StateMachine::FollowPath follow;
};

TEST_F(FollowPathFixture, AtTheLastPointLoopingTargetsTheFirstAndOtherwiseStays) {
    struct Case {
        bool loop;
        glm::vec3 expected;
    } cases[] = {{true, {0, 0, 0}}, {false, {0, 0, 1}}};
    for (const Case& c : cases) {
        body->SetPosition({0.1f, 0, 0.9f}); // within 0.4 of point 3
        follow.loop = c.loop;
        // The target is chosen on enabling, before any Update, so each case has to enable anew
        // after changing loop and position.
        follow.Enable();
        EXPECT_EQ(follow.TargetPosition(), c.expected) << "loop " << c.loop;
        follow.Disable();
    }
}

TEST_F(FollowPathFixture, OffTheMeshItSteersStraightAtThePointAndWalksTheLoop) {
    body->SetPosition({0, 0, -2});
    follow.loop = true;
    follow.Enable();
    follow.Update();
    EXPECT_TRUE(follow.FoundPath());
    EXPECT_EQ(follow.TargetPosition(), glm::vec3(0, 0, 0));
    EXPECT_NEAR(glm::distance(actor.directions.back(), {0, 0, 1}), 0.0f, 1e-5f);
    std::vector<glm::vec3> visited;
    for (int step = 0; step < 400; ++step) {
        actor.Walk(0.05f);
        follow.Update();
        // Nothing is recorded while the first target is still current. After that, repeats are
        // dropped, so each entry is one change of target, and the later return to (0, 0, 0) is
        // kept.
        if (follow.TargetPosition() != glm::vec3(0, 0, 0) || !visited.empty())
            if (visited.empty() || visited.back() != follow.TargetPosition())
                visited.push_back(follow.TargetPosition());
    }
    // A fifth entry shows that the walk goes on after it has wrapped to the first point.
    ASSERT_GE(visited.size(), 5u);
    const glm::vec3 loopOrder[] = {{1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(visited[i], loopOrder[i]) << i;
}

TEST_F(FollowPathFixture, PathWithoutPointsKeepsTheActorStill) {
    path->points.clear();
    follow.Enable();
    follow.Update();
    EXPECT_EQ(actor.directions.back(), glm::vec3(0.0f));
    EXPECT_FALSE(follow.CanRun());
}

} // namespace
