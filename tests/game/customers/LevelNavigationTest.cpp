/*
 * Runs the game's level frame by frame to check walking and animation. The first test puts an
 * agent on the navigation mesh, sends it into a room and samples its position after each frame.
 * The second drives animators through floats and triggers, then reads the state name of each layer
 * and the pose of the rig's child transforms.
 */
#include "engine/animation/Animator.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationMesh.h"
#include "game/LevelFixture.h"

#include <gtest/gtest.h>

namespace {

class LevelNavigationTest : public LevelFixture {};

TEST_F(LevelNavigationTest, AgentSentAcrossTheFloorArrivesAndRoomsAreWalledOff) {
    engine::NavigationMesh* mesh = engine::NavigationMesh::Find(*scene);
    ASSERT_NE(mesh, nullptr);
    engine::GameObject& walker = scene->CreateGameObject("Walker");
    walker.transform().SetPosition({-12, 0, -8});
    auto& agent = walker.AddComponent<engine::NavMeshAgent>();
    ASSERT_TRUE(agent.isOnNavMesh());
    EXPECT_GT(mesh->polygonCount(), 0);

    // Into the second room (across the aisle, facing the first row) from the far corner: in by its
    // open front, not through its walls.
    const glm::vec3 inside{-6, 0, 6.8f};
    engine::NavMeshPath path;
    ASSERT_TRUE(agent.CalculatePath(inside, path));
    EXPECT_EQ(path.status(), engine::NavMeshPathStatus::Complete);
    ASSERT_TRUE(agent.SetDestination(inside));
    bool throughAWall = false;
    // All 768 frames run with no early exit, so the distance check after the loop also requires
    // the walker to stay at its goal.
    for (int frame = 0; frame < 64 * 12; ++frame) {
        Frames(1);
        const glm::vec3 p = walker.transform().position();
        // The band 1.5 to 2.5 units either side of x = -6, past z = 4.8, stands for the side
        // walls: x = -8 gives 2 and counts, x = -6 gives 0 and passes. The flag is sticky, so one
        // bad frame fails the test.
        throughAWall =
            throughAWall || (p.z > 4.8f && std::fabs(p.x + 6.0f) > 1.5f && std::fabs(p.x + 6.0f) < 2.5f);
    }
    EXPECT_FALSE(throughAWall);
    EXPECT_LT(glm::distance(walker.transform().position(), inside), 0.1f);
}

TEST_F(LevelNavigationTest, CharacterRigPlaysTheContentControllers) {
    const engine::Template* rig = assets->FindTemplate("character_rig");
    ASSERT_NE(rig, nullptr);
    for (const char* controller : {"customer_animator", "player_animator", "cleaner_animator"}) {
        engine::GameObject* character = engine::Instantiate(*rig);
        ASSERT_NE(character, nullptr);
        auto* animator = character->GetComponent<engine::Animator>();
        animator->SetController(assets->Find<engine::AnimatorController>(controller));
        ASSERT_EQ(animator->layerCount(), 2) << controller;
        EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Locomotion") << controller;
    }
    // No controller is set on this instance, so the rig's own must supply the parameters and
    // states used below.
    engine::GameObject* guest = engine::Instantiate(*rig);
    auto* animator = guest->GetComponent<engine::Animator>();
    engine::Transform* legs = guest->transform().GetChild(0)->GetChild(3);
    animator->SetFloat("OriginalMovingBlendKey", 0.5f);
    animator->SetTrigger("WaitingToiletBegin");
    Frames(20);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(1).name, "Waiting");
    EXPECT_GT(glm::angle(legs->localRotation()), 0.01f); // walking
    // Both triggers are raised before the next frame, so the same 20 frames must move layer 0 to
    // Sit and layer 1 out of Waiting.
    animator->SetTrigger("WaitingToiletCompleted");
    animator->SetTrigger("PoopingBegin");
    Frames(20);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Sit");
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(1).name, "HandsFree");
    EXPECT_NEAR(guest->transform().GetChild(0)->localPosition().y, 0.55f, 1e-3f);
}

} // namespace
