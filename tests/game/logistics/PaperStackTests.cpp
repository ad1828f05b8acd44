// The carried stack and the rooms' paper on the real level, driven through their handlers where a
// walk would only add time: the hinge limits, a long run with a tall stack, and the faults a
// careless stack or room would have.

#include "engine/core/Log.h"
#include "game/logistics/PaperLevelSupport.h"
#include "game/rooms/FakeCustomer.h"

#include <cmath>

namespace {

class PaperStackTest : public PaperLevelTest {
protected:
    // Hands n rolls from the desk's pool to the player, one a frame, and lets them land.
    void GiveRolls(int n) {
        for (int i = 0; i < n; ++i) {
            player->OnAddToiletPaper(desk->toiletPaperPool()->Get().Get());
            Frame();
        }
        IdleFor(1.0); // landed, and the chain settled
    }
    float Taking() const { return 0.3f; } // the authored jump onto the stack
};

struct HingeCase {
    int rolls;
    std::vector<float> limits; // the upper limit, bottom to top; the lower is its negative
};

TEST_F(PaperStackTest, EachRollAboveSwingsThroughASmallerShareOfTheRange) {
    const std::vector<HingeCase> cases = {
        {4, {20.0f, 15.0f, 10.0f, 5.0f}},
        {20, {20.0f, 19.0f, 18.0f, 17.0f, 16.0f, 15.0f, 14.0f, 13.0f, 12.0f, 11.0f,
              10.0f, 9.0f,  8.0f,  7.0f,  6.0f,  5.0f,  4.0f,  3.0f,  2.0f,  1.0f}},
    };
    for (const HingeCase& c : cases) {
        GiveRolls(c.rolls - stack->count());
        ASSERT_EQ(stack->count(), c.rolls);
        engine::Rigidbody* below = stack->anchoredBody();
        for (int k = 0; k < c.rolls; ++k) {
            const engine::HingeJoint* joint = stack->rollAt(k)->hingeJoint();
            EXPECT_NEAR(joint->limits().max, c.limits[static_cast<size_t>(k)], 1e-4f)
                << c.rolls << " rolls, roll " << k;
            EXPECT_NEAR(joint->limits().min, -c.limits[static_cast<size_t>(k)], 1e-4f)
                << c.rolls << " rolls, roll " << k;
            EXPECT_EQ(joint->connectedBody(), below);
            EXPECT_EQ(joint->connectedAnchor(),
                      k == 0 ? glm::vec3(0.0f, -0.1f, 0.0f) : glm::vec3(0.0f, 0.2f, 0.0f));
            below = stack->rollAt(k)->rigidbody();
        }
    }
}

// A minute at full speed with 20 rolls, turning at the level's corners: each roll stays within
// one spacing of its resting place on the roll below (the joints give under hard turns, they do
// not come apart), and nothing turns NaN.
TEST_F(PaperStackTest, TwentyRollsHoldTogetherThroughAMinuteOfRunning) {
    GiveRolls(20);
    // On the open floor past the rooms, clear of the desk's volume, so the stack stays at 20.
    const std::vector<glm::vec3> corners = {{9, 0, -8}, {15, 0, -8}, {15, 0, 8}, {9, 0, 8}};
    const float spacing = glm::length(stack->spacing());
    WalkTo(corners[0]); // onto the loop, which then turns by right angles
    size_t next = 1;
    const int frames = static_cast<int>(60.0f / kFrame);
    for (int i = 0; i < frames; ++i) {
        if (Near(corners[next]))
            next = (next + 1) % corners.size();
        Frame(&corners[next]);
        const engine::Transform* below = &stack->anchoredBody()->transform();
        for (int k = 0; k < stack->count(); ++k) {
            const engine::Transform& roll = stack->rollAt(k)->transform();
            const glm::vec3 at = roll.position();
            ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << "roll " << k;
            const glm::vec3 rest = below->TransformPoint(stack->rollAt(k)->hingeJoint()->connectedAnchor());
            ASSERT_LE(glm::distance(at, rest), spacing) << "roll " << k << " at frame " << i;
            below = &roll;
        }
    }
    EXPECT_EQ(stack->count(), 20);
}

TEST_F(PaperStackTest, ALoadedCountOutsideTheSlotsIsConfinedOnceAndWrittenBack) {
    struct Case {
        int saved, kept;
    };
    for (const Case c : {Case{9, 5}, Case{-2, 0}}) {
        LaunchWithRoom(3, c.saved);
        engine::LogCapture log;
        Idle(kRevealFrames);
        ToiletRoom* room = Room(3);
        EXPECT_EQ(Paper(room)->shownCount(), c.kept) << c.saved;
        EXPECT_EQ(room->toiletPaper(), c.kept) << c.saved;
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u) << c.saved;
        EXPECT_TRUE(log.Contains(std::to_string(c.saved) + " paper rolls saved for 5 slots")) << c.saved;
        FakeCustomer& guest = scene->CreateGameObject("Guest").AddComponent<FakeCustomer>();
        guest.paper = 7;
        Paper(room)->ConsumeToiletPaper(guest);
        Frame();
        EXPECT_EQ(Paper(room)->shownCount(), 0) << "never more than shown";
        EXPECT_EQ(room->toiletPaper(), 0);
    }
}

TEST_F(PaperStackTest, ASecondRevealOnlyRebindsTheBar) {
    LaunchWithRoom(2, 2);
    Idle(kRevealFrames);
    ToiletRoom* room = Room(2);
    ToiletRoomPaperManager* paper = Paper(room);
    const int handlers = paper->toiletPaperProgress()->onValueChanged.Count();
    room->OnUnlockRoomCompleted.Invoke();
    Frame();
    EXPECT_EQ(paper->shownCount(), 2);
    EXPECT_EQ(paper->toiletPaperProgress()->onValueChanged.Count(), handlers);
    GiveRolls(1);
    paper->FillToiletPaper(*player);
    Frame();
    EXPECT_EQ(paper->shownCount(), 3);
    EXPECT_EQ(room->toiletPaper(), 3);
}

TEST_F(PaperStackTest, ALockedOrRevealingRoomTakesNoPaper) {
    GiveRolls(2);
    ToiletRoom* room = Room(4);
    room->FillToiletPaper(*player);
    Frame();
    EXPECT_EQ(stack->count(), 2) << "locked";
    EXPECT_FALSE(Child(room, "paper_filling_area")->gameObject().activeSelf()) << "no filling volume yet";
    room->UnlockRoom();
    Idle(10);
    room->FillToiletPaper(*player);
    Frame();
    EXPECT_EQ(stack->count(), 2) << "revealing";
    EXPECT_EQ(room->toiletPaper(), 0);
    Idle(kRevealFrames);
    EXPECT_TRUE(Child(room, "paper_filling_area")->gameObject().activeSelf());
    room->FillToiletPaper(*player);
    Frame();
    EXPECT_EQ(stack->count(), 1) << "open";
}

TEST_F(PaperStackTest, APlainRollInTheStackIsLoggedOnceAndTheRestStillHang) {
    GiveRolls(1);
    checkPools = false; // a plain roll rides in the hinged stack
    engine::LogCapture log;
    engine::Ref<engine::GameObject> plain = desk->toiletPaperWithoutHingeJointPool()->Get();
    player->OnAddToiletPaper(plain.Get());
    IdleFor(0.4);
    player->OnAddToiletPaper(desk->toiletPaperPool()->Get().Get());
    IdleFor(0.4);
    ASSERT_EQ(stack->count(), 3);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("has no hinge joint"));
    EXPECT_EQ(stack->rollAt(2)->hingeJoint()->connectedBody(), stack->rollAt(0)->rigidbody())
        << "the next hinged roll hangs on the last hinged one";
}

TEST_F(PaperStackTest, RollsInFlightLandOnTheirOwnPredecessors) {
    player->OnAddToiletPaper(desk->toiletPaperPool()->Get().Get());
    Frame();
    player->OnAddToiletPaper(desk->toiletPaperPool()->Get().Get());
    ToiletPaper* first = stack->rollAt(0);
    ToiletPaper* second = stack->rollAt(1);
    // The first lands while the second is still in the air.
    while (first->rigidbody()->isKinematic())
        Frame();
    EXPECT_TRUE(second->rigidbody()->isKinematic());
    EXPECT_LT(glm::distance(first->transform().position(), stack->anchoredBody()->transform().position()),
              0.05f)
        << "on the anchor, not on itself";
    while (second->rigidbody()->isKinematic())
        Frame();
    EXPECT_LT(
        glm::distance(second->transform().position(), first->transform().TransformPoint(stack->spacing())),
        0.05f);
}

TEST_F(PaperStackTest, ARollHandedOnInFlightNeverLandsOnTheStack) {
    GiveRolls(1);
    player->OnAddToiletPaper(desk->toiletPaperPool()->Get().Get());
    ToiletPaper* flying = stack->rollAt(1);
    Frame();
    engine::GameObject* handed = player->GetToiletPaper();
    ASSERT_NE(handed, nullptr);
    desk->toiletPaperWithoutHingeJointPool()->Release(engine::Ref<engine::GameObject>(handed));
    IdleFor(Taking() + 0.1f); // past the landing it would have had
    EXPECT_EQ(stack->count(), 1);
    EXPECT_FALSE(flying->gameObject().activeSelf());
    EXPECT_EQ(flying->hingeJoint()->connectedBody(), nullptr);
    EXPECT_NEAR(stack->rollAt(0)->hingeJoint()->limits().max, 20.0f, 1e-4f) << "a stack of one";
}

TEST_F(PaperStackTest, TheDeskSkipsThePlayerWhileItIsInactive) {
    WalkTo(DeskArea());
    const int before = stack->count();
    player->OnCleanToilet();
    IdleFor(2.0);
    EXPECT_EQ(stack->count(), before);
    player->OnCleanToiletCompleted();
    Frame();
    EXPECT_EQ(stack->count(), before) << "the wait starts again when the player is back";
    IdleFor(0.6);
    EXPECT_EQ(stack->count(), before + 1);
}

TEST_F(PaperStackTest, AShrinkCutShortByTheEndOfTheCleaningStillGrowsBack) {
    GiveRolls(3);
    player->OnCleanToilet();
    Idle(4);
    player->OnCleanToiletCompleted();
    EXPECT_EQ(engine::Tweens(*scene).CountTweensOf(*stack->temporaryHolder()), 1) << "one scale at a time";
    IdleFor(1.5);
    EXPECT_EQ(stack->temporaryHolder()->localScale(), glm::vec3(1.0f));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(stack->rollAt(k)->transform().parent(), stack->holder());
}

TEST_F(PaperStackTest, ThePaperPoolsAreBoundBeforeAnythingStarts) {
    Restart(); // loaded, not a single frame run
    EXPECT_TRUE(desk->toiletPaperPool()->isInitialized());
    EXPECT_TRUE(desk->toiletPaperWithoutHingeJointPool()->isInitialized());
    Frame();
}

} // namespace
