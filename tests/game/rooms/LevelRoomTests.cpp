#include <algorithm>

#include "game/LevelFixture.h"
#include "rooms/ToiletRoom.h"

namespace {

using LevelRoomTest = LevelFixture;

ToiletRoom* RoomNamed(const std::vector<ToiletRoom*>& rooms, const std::string& name) {
    auto it = std::find_if(rooms.begin(), rooms.end(), [&](ToiletRoom* r) { return r->gameObject().name() == name; });
    return it == rooms.end() ? nullptr : *it;
}

TEST_F(LevelRoomTest, EveryRoomStartsLockedWithADistinctSaveFile) {
    Frames(1);
    std::vector<ToiletRoom*> rooms = All<ToiletRoom>();
    ASSERT_EQ(rooms.size(), 4u);
    std::vector<std::string> paths;
    for (ToiletRoom* room : rooms) {
        EXPECT_FALSE(room->isUnlocked());
        EXPECT_EQ(room->roomPrice()->Value(), 50);
        paths.push_back(room->FilePath());
    }
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(std::unique(paths.begin(), paths.end()), paths.end()) << "each room saves to its own file";
}

TEST_F(LevelRoomTest, BoughtRoomIsSavedOnPauseAndRevealedAgainAfterARestart) {
    Frames(1);
    ToiletRoom* room = RoomNamed(All<ToiletRoom>(), "ToiletRoom 2");
    ASSERT_NE(room, nullptr);
    room->UnlockRoom();
    room->SetToiletPaper(3);
    room->SetTotalToiletFee(25);
    scene->SendApplicationPause(true);

    StartGame();
    room = RoomNamed(All<ToiletRoom>(), "ToiletRoom 2");
    ASSERT_NE(room, nullptr);
    std::vector<std::string> order;
    auto* journal = &order;
    room->onLoadCompleted().Subscribe(engine::Delegate<void()>::Lambda(journal, [journal] { journal->push_back("loaded"); }));
    room->OnUnlockRoom.AddListener(engine::Delegate<void()>::Lambda(journal, [journal] { journal->push_back("unlock"); }));
    room->OnUnlockRoomCompleted.AddListener(
        engine::Delegate<void()>::Lambda(journal, [journal] { journal->push_back("revealed"); }));
    Frames(1);

    EXPECT_EQ(order, (std::vector<std::string>{"loaded", "unlock", "revealed"}));
    EXPECT_TRUE(room->isUnlocked());
    EXPECT_EQ(room->toiletPaper(), 3);
    EXPECT_EQ(room->totalToiletFee(), 25);
    for (ToiletRoom* other : All<ToiletRoom>()) {
        if (other != room) {
            EXPECT_FALSE(other->isUnlocked()) << other->gameObject().name();
        }
    }
}

TEST_F(LevelRoomTest, ResumingTheAppDoesNotSave) {
    Frames(1);
    ToiletRoom* room = All<ToiletRoom>().front();
    room->UnlockRoom();
    scene->SendApplicationPause(false);
    StartGame();
    Frames(1);
    for (ToiletRoom* fresh : All<ToiletRoom>())
        EXPECT_FALSE(fresh->isUnlocked());
}

TEST_F(LevelRoomTest, QuittingSavesEveryRoom) {
    Frames(1);
    for (ToiletRoom* room : All<ToiletRoom>())
        room->SetPaidMoney(10);
    scene->SendApplicationQuit();
    StartGame();
    Frames(1);
    for (ToiletRoom* room : All<ToiletRoom>())
        EXPECT_EQ(room->paidMoney(), 10) << room->gameObject().name();
}

} // namespace
