/*
 * Runs the real level and follows its rooms across launches: they are opened or partly paid, reach
 * the disk on a pause, on quitting or at the end of a frame, and come back after the next
 * StartGame on the same data directory. StartGame builds a new scene, so rooms must be looked up
 * and listeners added again after it. Rooms load during the first frame; tests therefore run one
 * frame before changing a room, and subscribe ahead of that frame when they want to watch the
 * load. The reveal of a bought room is measured in frames.
 */
#include "game/LevelFixture.h"
#include "rooms/ToiletRoom.h"

#include <algorithm>

namespace {

using LevelRoomTest = LevelFixture;

// The authored reveal: the purchase bar's hide (0.3 s), the walls' show (0.45 s), then the
// furnishing's (0.5 s), at 64 frames a second.
constexpr int kRevealFrames = 80;

// Matches the whole object name and returns the first hit, or null when there is none, so callers
// assert on the result before using it.
ToiletRoom* RoomNamed(const std::vector<ToiletRoom*>& rooms, const std::string& name) {
    auto it = std::find_if(rooms.begin(), rooms.end(),
                           [&](ToiletRoom* r) { return r->gameObject().name() == name; });
    return it == rooms.end() ? nullptr : *it;
}

TEST_F(LevelRoomTest, EveryRoomStartsLockedWithADistinctSaveFile) {
    Frames(1);
    std::vector<ToiletRoom*> rooms = All<ToiletRoom>();
    ASSERT_EQ(rooms.size(), 8u);
    std::vector<std::string> paths;
    for (ToiletRoom* room : rooms) {
        EXPECT_FALSE(room->isUnlocked());
        // Compares pointers and not amounts: the rooms must share the one price asset, so that a
        // change to it reaches them together.
        EXPECT_EQ(room->roomPrice(), assets->Find<IntVariable>("room_price"))
            << "every room costs the game's price";
        paths.push_back(room->FilePath());
    }
    // std::unique drops only neighbouring duplicates, so the paths are sorted first. It returns
    // the end of the range exactly when no two are equal.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(std::unique(paths.begin(), paths.end()), paths.end()) << "each room saves to its own file";
}

TEST_F(LevelRoomTest, BoughtRoomIsSavedOnPauseAndRevealedAgainAfterARestart) {
    Frames(1);
    ToiletRoom* room = RoomNamed(All<ToiletRoom>(), "ToiletRoom 2");
    ASSERT_NE(room, nullptr);
    // The room counts as unlocked from the moment of this call, so the pause below can save it
    // without waiting for the reveal to play.
    room->UnlockRoom();
    room->SetToiletPaper(3);
    room->SetTotalToiletFee(25);
    scene->SendApplicationPause(true);

    StartGame();
    room = RoomNamed(All<ToiletRoom>(), "ToiletRoom 2");
    ASSERT_NE(room, nullptr);
    std::vector<std::string> order;
    auto* journal = &order;
    // The listeners go in between StartGame and the first frame, because loading happens in that
    // frame and a later subscriber would miss it.
    room->onLoadCompleted().Subscribe(
        engine::Delegate<void()>::Lambda(journal, [journal] { journal->push_back("loaded"); }));
    room->OnUnlockRoom.AddListener(
        engine::Delegate<void()>::Lambda(journal, [journal] { journal->push_back("unlock"); }));
    room->OnUnlockRoomCompleted.AddListener(
        engine::Delegate<void()>::Lambda(journal, [journal] { journal->push_back("revealed"); }));
    Frames(1);
    // The load is reported before the room reopens, so a load listener sees the restored values
    // ahead of the unlock event. The reveal is still playing at this point.
    EXPECT_EQ(order, (std::vector<std::string>{"loaded", "unlock"}));
    // 0.3 + 0.45 + 0.5 = 1.25 s, which at 64 frames a second is the 80 frames run here.
    Frames(kRevealFrames);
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

// A kill while the last bills of a purchase fly leaves a room paid in full but still locked: the
// purchase side opens it when the room's load completes, and the room's own load must not open it
// a second time.
TEST_F(LevelRoomTest, ARoomSavedPaidInFullButLockedIsRevealedOnce) {
    Frames(1);
    ToiletRoom* room = RoomNamed(All<ToiletRoom>(), "ToiletRoom 3");
    ASSERT_NE(room, nullptr);
    // Writes the full price straight into the room, past the purchase side. Paying this way does
    // not unlock it, which gives the save its mix of paid and locked.
    room->SetPaidMoney(room->roomPrice()->Value());
    scene->SendApplicationPause(true);

    StartGame();
    room = RoomNamed(All<ToiletRoom>(), "ToiletRoom 3");
    ASSERT_NE(room, nullptr);
    std::vector<std::string> order;
    auto* journal = &order;
    room->OnUnlockRoom.AddListener(
        engine::Delegate<void()>::Lambda(journal, [journal] { journal->push_back("unlock"); }));
    room->OnUnlockRoomCompleted.AddListener(
        engine::Delegate<void()>::Lambda(journal, [journal] { journal->push_back("revealed"); }));
    engine::LogCapture log;
    // Ten frames more than the reveal needs, so that a second reveal event arriving shortly after
    // the first would still be recorded.
    Frames(kRevealFrames + 10);
    EXPECT_EQ(order, (std::vector<std::string>{"unlock", "revealed"}));
    EXPECT_TRUE(room->isUnlocked());
    // The single warning shows that the second attempt to open the room really takes place and is
    // turned away; the event list alone could not tell that from an attempt never made.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("'ToiletRoom 3': UnlockRoom was called again"));
}

TEST_F(LevelRoomTest, ResumingTheAppDoesNotSave) {
    Frames(1);
    ToiletRoom* room = All<ToiletRoom>().front();
    int saves = 0;
    room->onSaveCompleted().Subscribe(engine::Delegate<void()>::Lambda(&saves, [&saves] { ++saves; }));
    scene->SendApplicationPause(false);
    EXPECT_EQ(saves, 0);
    // The real pause with the same listener proves that the zero above came from the resume and
    // not from a listener that is never called.
    scene->SendApplicationPause(true);
    EXPECT_EQ(saves, 1);
}

// A kill at any frame keeps what the rooms held at the end of the last whole frame, although no
// pause or quit saved them; writing behind is no save and raises nothing.
TEST_F(LevelRoomTest, ChangedRoomsReachTheDiskAtTheEndOfTheFrame) {
    Frames(1);
    std::vector<ToiletRoom*> rooms = All<ToiletRoom>();
    int saves = 0;
    for (ToiletRoom* room : rooms)
        room->onSaveCompleted().Subscribe(engine::Delegate<void()>::Lambda(&saves, [&saves] { ++saves; }));
    // Two rooms and two different values are changed, so the check covers more than one save file
    // and more than one key.
    rooms[0]->SetPaidMoney(20);
    rooms[1]->SetTotalToiletFee(35);
    Frames(1);
    EXPECT_EQ(saves, 0);
    engine::CurrentStorage().WaitForWrites(); // the frame's commit is written behind it

    // The copy stands for the disk as a kill would leave it. The running game keeps its own
    // directory, and nothing it saves later while shutting down can reach the copy.
    test::TempDir killed{"level-killed"};
    std::filesystem::copy(dataDir.Path(), killed.Path() / "data", std::filesystem::copy_options::recursive);
    engine::Storage afterKill(killed.Path() / "data");
    // The fallback of 0 differs from the expected 20, so a value that never reached the disk fails
    // here.
    EXPECT_EQ(afterKill.SaveFiles().Open(rooms[0]->FilePath()).GetInt(ToiletRoom::PaidMoney_Key, 0), 20);
    EXPECT_EQ(afterKill.SaveFiles().Open(rooms[1]->FilePath()).GetInt(ToiletRoom::TotalToiletFee_Key, 0), 35);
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

// A launch stopped before its first frame has not loaded its rooms yet: what they hold is no
// progress of theirs, and the save on disk must come through to the launch after.
TEST_F(LevelRoomTest, ASaveWithRoomsBoughtSurvivesALaunchStoppedBeforeItsFirstFrame) {
    // The ways a launch can end before its first frame. The lambdas capture nothing, so they
    // convert to plain function pointers.
    const struct {
        const char* stop;
        void (*send)(engine::Scene&);
    } stops[] = {
        {"quit", [](engine::Scene& s) { s.SendApplicationQuit(); }},
        {"pause", [](engine::Scene& s) { s.SendApplicationPause(true); }},
        {"pause, resume, quit",
         [](engine::Scene& s) {
             s.SendApplicationPause(true);
             s.SendApplicationPause(false);
             s.SendApplicationQuit();
         }},
    };
    // Prepares a save worth losing: room 2 bought, with paper and fees in it, and room 3 partly
    // paid and still locked.
    Frames(1);
    ToiletRoom* bought = RoomNamed(All<ToiletRoom>(), "ToiletRoom 2");
    ASSERT_NE(bought, nullptr);
    bought->UnlockRoom();
    bought->SetToiletPaper(3);
    bought->SetTotalToiletFee(25);
    ToiletRoom* paying = RoomNamed(All<ToiletRoom>(), "ToiletRoom 3");
    ASSERT_NE(paying, nullptr);
    paying->SetPaidMoney(20);
    scene->SendApplicationQuit();

    // No frame runs in this loop, so the rooms of these launches keep their unloaded defaults. The
    // launches share one data directory, so a single wrong save in any of them would overwrite the
    // prepared one and show up in the checks at the end.
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.stop);
        StartGame();
        int saves = 0;
        for (ToiletRoom* room : All<ToiletRoom>())
            room->onSaveCompleted().Subscribe(
                engine::Delegate<void()>::Lambda(&saves, [&saves] { ++saves; }));
        stop.send(*scene);
        EXPECT_EQ(saves, 0) << "a room not loaded yet has nothing to save";
    }

    StartGame();
    Frames(1);
    bought = RoomNamed(All<ToiletRoom>(), "ToiletRoom 2");
    paying = RoomNamed(All<ToiletRoom>(), "ToiletRoom 3");
    ASSERT_NE(bought, nullptr);
    ASSERT_NE(paying, nullptr);
    EXPECT_TRUE(bought->isUnlocked());
    EXPECT_EQ(bought->toiletPaper(), 3);
    EXPECT_EQ(bought->totalToiletFee(), 25);
    EXPECT_EQ(paying->paidMoney(), 20);
    EXPECT_FALSE(paying->isUnlocked());
}

// A bought room, reloaded, plays its reveal: walls first, all together, then the furnishing, and
// only when the last piece of furnishing has finished does it raise OnUnlockRoomCompleted.
TEST_F(LevelRoomTest, ABoughtRoomReloadedRevealsWallsThenFurnishingAndCompletesAfterTheFurnishing) {
    Frames(1);
    RoomNamed(All<ToiletRoom>(), "ToiletRoom 1")->UnlockRoom();
    scene->SendApplicationPause(true);

    StartGame();
    ToiletRoom* room = RoomNamed(All<ToiletRoom>(), "ToiletRoom 1");
    ASSERT_NE(room, nullptr);
    // Finds a direct child by the end of its content id, since the ids of a room's parts carry the
    // room's own prefix, as in "room_1/". A missing part is recorded as a failure, and the room's
    // transform is returned so that the reference stays valid for the rest of the test.
    auto child = [&](const char* name) -> engine::Transform& {
        for (engine::Transform* t : room->transform().children())
            if (t->gameObject().contentId().ends_with(name))
                return *t;
        ADD_FAILURE() << "no " << name;
        return room->transform();
    };
    engine::Transform& wall = child("wall_back");
    engine::Transform& toilet = child("toilet");
    engine::Transform& sink = child("sink");
    engine::Transform& mirror = child("mirror");
    const glm::vec3 wallShown(0.0f, 1.2f, -1.5f);
    EXPECT_FALSE(toilet.gameObject().activeSelf()) << "authored hidden";

    // The listener copies the current loop frame into revealedAtFrame. The value -1 means the
    // event has not come yet and keeps the loop running.
    int revealedAtFrame = -1;
    int frame = 0;
    auto* revealed = &revealedAtFrame;
    auto* frameNumber = &frame;
    room->OnUnlockRoomCompleted.AddListener(
        engine::Delegate<void()>::Lambda(revealed, [revealed, frameNumber] { *revealed = *frameNumber; }));
    int wallsDoneAt = -1;
    int furnishingStartedAt = -1;
    bool furnishingDoneBeforeEvent = false;
    // Ends on the frame that raises the event, or ten frames after the expected one, so a reveal
    // that never completes fails instead of hanging.
    for (frame = 1; frame <= kRevealFrames + 10 && revealedAtFrame < 0; ++frame) {
        const bool furnishingDone =
            toilet.localScale() == glm::vec3(1.0f) && sink.localScale() == glm::vec3(1.0f) &&
            mirror.localScale() == glm::vec3(0.6f, 0.8f, 0.05f) && toilet.gameObject().activeSelf();
        // Taken before the frame runs, so after the loop it describes the furnishing one frame
        // ahead of the event. For an event in frame 80 it is the state after frame 79, when the
        // last piece must still be moving.
        furnishingDoneBeforeEvent = furnishingDone;
        Frames(1);
        // Exact comparison works because the finished move sets the end value itself. By the
        // authored times this is due after 0.3 + 0.45 = 0.75 s, or 48 frames.
        if (wallsDoneAt < 0 && wall.localPosition() == wallShown)
            wallsDoneAt = frame;
        if (furnishingStartedAt < 0 && toilet.localScale().x > 0.0f)
            furnishingStartedAt = frame;
        if (wallsDoneAt < 0) {
            EXPECT_EQ(toilet.localScale(), glm::vec3(0.0f))
                << "furnishing waits for the walls, frame " << frame;
        }
    }
    EXPECT_TRUE(room->isUnlocked());
    // More than one frame means that the walls were seen moving and did not simply appear in
    // place.
    EXPECT_GT(wallsDoneAt, 1);
    // Equality is allowed: the furnishing may begin in the same frame in which the walls arrive.
    EXPECT_GE(furnishingStartedAt, wallsDoneAt);
    EXPECT_EQ(revealedAtFrame, kRevealFrames);
    EXPECT_FALSE(furnishingDoneBeforeEvent) << "one frame earlier the furnishing was still moving";
    EXPECT_EQ(toilet.localScale(), glm::vec3(1.0f));
    EXPECT_EQ(sink.localScale(), glm::vec3(1.0f)) << "the punch ends on its start";
    EXPECT_EQ(wall.localPosition(), wallShown);
    for (ToiletRoom* other : All<ToiletRoom>())
        if (other != room) {
            EXPECT_FALSE(other->isUnlocked());
        }
}

} // namespace
