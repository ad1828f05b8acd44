// Hired workers on the real level, headless through real frames: the player is steered onto a hire
// spot by a drag and pays it bill by bill, then the workers clean and stock the rooms on their own
// while the player keeps its controls, its body and the camera; a room is cleaned by one worker at
// a time, and a player walking in first keeps it. With hiring switched off the staff block is gone.

#include "camera/VirtualCameraManager.h"
#include "cleaning/CleaningRoomController.h"
#include "core/GameData.h"
#include "core/GameReference.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputState.h"
#include "engine/render/VirtualCamera.h"
#include "events/EventCodes.h"
#include "events/LevelEventHandler.h"
#include "feedback/ActionFeedback.h"
#include "game/LevelFixture.h"
#include "game/PlayerSteering.h"
#include "game/rooms/FakeCustomer.h"
#include "logistics/PlayerToiletPaperStackManager.h"
#include "logistics/ToiletPaperDesk.h"
#include "player/ForceBasedCharacterController.h"
#include "player/Player.h"
#include "rooms/RoomParts.h"
#include "rooms/ToiletRoom.h"
#include "rooms/ToiletRoomPaperManager.h"
#include "staff/HireSpot.h"
#include "staff/StaffManager.h"
#include "staff/StaffMember.h"

#include <gtest/gtest.h>
#include <set>

namespace {

using Orvelle::Events::LevelEventHandler;

// Turns seconds into frame counts for the time limits below: 12 seconds are 768 frames.
constexpr int kFramesPerSecond = 64;
// At 64 frames a second this is 1.25 seconds.
constexpr int kRevealFrames = 80;
// The spots in the level: workers 1 and 3 clean, 2 and 4 carry paper.
constexpr int kCleanerSpot = 0;
// These are zero-based indices into spots, while content ids count from one: index 1 is
// "hire_spot_2".
constexpr int kRunnerSpot = 1;
constexpr int kSecondCleanerSpot = 2;

// Runs the level with a steered player whose drag is fed in as input each frame. Started binds the
// helpers to the current launch, so it has to run after every StartGame. Room and spot arguments
// are zero-based throughout. Waiting helpers step one frame at a time up to a limit and then
// assert, so a stuck player or an unpaid spot fails instead of hanging.
class LevelStaffTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        Started();
    }
    // Handlers are held statically and would otherwise reach into the next test.
    void TearDown() override { LevelEventHandler::RemoveAllAction(); }

    // Sets the purse while the level is being prepared, so a test that relaunches chooses its
    // money by changing startingMoney before StartGame.
    void PrepareAssets(engine::AssetDatabase& database) override {
        if (auto* money = database.Find<PPrefInt>("player_money"))
            money->Set(startingMoney);
    }

    // After every launch: the level's own customers stay away, the finger is on, the control lock
    // is followed.
    void Started() {
        KeepLevelCustomersAway();
        player = Player::Instance();
        ASSERT_NE(player, nullptr);
        // Rebuilt on each launch because it holds on to the player's transform, and the feed in
        // turn refers to the steering, so the steering is made first.
        steering.emplace(player->transform());
        feed.emplace(engine::Input(), *steering);
        // Running as an Input stage system lets the drag follow the player on every frame without
        // the tests sending any events.
        scene->AddSystem(engine::FrameStage::Input, *feed);
        Frames(2);
        manager = scene->FindObjectOfType<StaffManager>(true);
        ASSERT_NE(manager, nullptr);
        // Appends and does not clear, so a test that relaunches has to empty spots first;
        // otherwise the count below would be 8, with the old launch's pointers in front.
        for (const engine::Ref<HireSpot>& spot : manager->hireSpots())
            spots.push_back(spot.Get());
        ASSERT_EQ(spots.size(), 4u);
        rooms = {RoomByName("ToiletRoom 1"), RoomByName("ToiletRoom 2")};
        ASSERT_TRUE(rooms[0] && rooms[1]);
        FollowControlLock(locked);
    }

    CleaningRoomController& Cleaning(int room) const {
        return *rooms[static_cast<size_t>(room)]->gameObject().GetComponent<CleaningRoomController>();
    }
    // Area(1, "cleaning_area") is the object "room_2/cleaning_area".
    engine::Transform& Area(int room, const char* id) const {
        engine::GameObject* area = ContentObject("room_" + std::to_string(room + 1) + "/" + id);
        EXPECT_NE(area, nullptr) << id;
        return area->transform();
    }

    engine::GameObject& PadObject(int spot) const {
        engine::GameObject* pad = ContentObject("hire_spot_" + std::to_string(spot + 1) + "/pad");
        EXPECT_NE(pad, nullptr);
        return *pad;
    }
    engine::Transform& Pad(int spot) const { return PadObject(spot).transform(); }
    // Walks the player onto the spot's pad from in front of it, clear of the other pads, as a
    // player would, and waits for the bills to land.
    void WalkOntoPad(int spot) {
        // Along the aisle first: a straight line from the rooms would cross their purchase spots.
        WalkPlayerTo(glm::vec3(Pad(spot).position().x + 2.5f, 0.0f, player->transform().position().z));
        // The three legs make a detour of right angles. With the pad at (-4, 0, 6) and the player
        // at z = 9, they end at (-1.5, 0, 9), (-1.5, 0, 6) and (-4, 0, 6), so the pad is entered
        // along x only.
        WalkPlayerTo(Pad(spot).position() + glm::vec3(2.5f, 0.0f, 0.0f));
        WalkPlayerTo(Pad(spot).position());
    }
    // Stops on the very frame the spot becomes hired, or after 12 seconds. Callers rely on that
    // early stop to see what happens at the moment of the hire.
    void Hire(int spot) {
        WalkOntoPad(spot);
        for (int i = 0; i < 12 * kFramesPerSecond && !spots[static_cast<size_t>(spot)]->isHired(); ++i)
            Frames(1);
        ASSERT_TRUE(spots[static_cast<size_t>(spot)]->isHired()) << "spot " << spot;
    }
    // Each leg gets at most 8 seconds, 512 frames. The assertion keeps a blocked path from showing
    // up later as a puzzling failure elsewhere.
    void WalkPlayerTo(const glm::vec3& point) {
        steering->WalkTo(point, 0.3f);
        for (int i = 0; i < 8 * kFramesPerSecond && steering->walking(); ++i)
            Frames(1);
        ASSERT_FALSE(steering->walking()) << "the player never reached the point";
        Frames(1);
    }
    // Both rooms are unlocked first, so one wait covers both reveals. The paper is set only
    // afterwards, so the tests start from exactly this count.
    void OpenRooms(int32_t paper) {
        for (ToiletRoom* room : rooms)
            room->UnlockRoom();
        Frames(kRevealFrames);
        for (ToiletRoom* room : rooms)
            room->SetToiletPaper(paper);
    }
    // The worker object is there before the hire too, but inactive.
    StaffMember& Worker(int spot) const { return *spots[static_cast<size_t>(spot)]->staff(); }

    // No two workers of one trade are on the way to, or working in, one room.
    void ExpectOneWorkerPerRoom() {
        // Compares each pair of hired workers once. A worker without a room skips the inner loop,
        // since two idle workers both have a null room and would look like a clash.
        for (int i = 0; i < manager->hiredCount(); ++i) {
            const StaffMember* member = manager->hired(i);
            const ToiletRoom* room = manager->assignedRoom(*member);
            for (int j = i + 1; room && j < manager->hiredCount(); ++j) {
                // Only the same trade clashes: a cleaner and a paper runner may be in one room
                // together.
                if (manager->hired(j)->role() == member->role()) {
                    EXPECT_NE(manager->assignedRoom(*manager->hired(j)), room) << "two workers on one room";
                }
            }
        }
    }

    int32_t startingMoney = 2000;
    // Optional because it needs a player, who exists only once the level runs. It is declared
    // before the feed that refers to it, so it is destroyed after it.
    std::optional<PlayerSteering> steering;
    std::optional<engine::InputFeed> feed;
    engine::ScopedInput input;
    Player* player = nullptr;
    StaffManager* manager = nullptr;
    std::vector<HireSpot*> spots;
    std::vector<ToiletRoom*> rooms;
    bool locked = false;
};

TEST_F(LevelStaffTest, AHireIsPaidBillByBillAndItsWorkerWaitsAtTheCornerInUniform) {
    auto* money = assets->Find<PPrefInt>("player_money");
    // Read before the hire because price() is what is still owed, and it falls to 0 once the spot
    // is paid.
    const int price = spots[kCleanerSpot]->price();
    ASSERT_GT(price, 0);
    EXPECT_FALSE(Worker(kCleanerSpot).gameObject().activeSelf()) << "nobody works before the hire";
    ActionFeedback* feedback = ActionFeedback::Instance();
    ASSERT_NE(feedback, nullptr);
    Hire(kCleanerSpot);
    // Checked straight after Hire, on the frame the hire completes, while the burst is still in
    // the air.
    EXPECT_GT(feedback->burst()->particleCount(), 0) << "a hire that starts bursts";
    EXPECT_EQ(money->Get(), startingMoney - price);
    EXPECT_EQ(spots[kCleanerSpot]->price(), 0);
    EXPECT_GT(spots[kSecondCleanerSpot]->price(), spots[kRunnerSpot]->price());
    EXPECT_GT(spots[kRunnerSpot]->price(), price) << "each hire costs more than the one before";
    StaffMember& worker = Worker(kCleanerSpot);
    ASSERT_TRUE(worker.gameObject().activeInHierarchy());
    EXPECT_FALSE(worker.gameObject().CompareTag("Player"));
    engine::GameObject* corner = ContentObject("staff_corner");
    ASSERT_NE(corner, nullptr);
    // One second is enough for the worker to walk from where it appears to the corner.
    Frames(kFramesPerSecond);
    EXPECT_TRUE(worker.IsAt(corner->transform().position(), 1.0f)) << "idle workers wait at the corner";
    EXPECT_EQ(manager->assignedRoom(worker), nullptr);
}

TEST_F(LevelStaffTest, AHiredCleanerCleansAMessyRoomAloneAtTheStaffDurationWhileThePlayerWalksOn) {
    Hire(kCleanerSpot);
    OpenRooms(3);
    CleaningRoomController& cleaning = Cleaning(0);
    cleaning.MakeMessyRoom();
    StaffMember& worker = Worker(kCleanerSpot);
    const float staffDuration = worker.cleaningDuration()->Get();
    // Guards the test itself: if both durations were equal, the timing below could not tell whose
    // was used.
    ASSERT_NE(staffDuration, player->cleaningDuration()->Get());
    // The player strolls between two points far from the room for the whole cleaning.
    const glm::vec3 stroll[] = {{6.0f, 0.0f, 8.0f}, {2.0f, 0.0f, 10.0f}};
    const glm::vec3 start = player->transform().position();
    int leg = 0;
    int workedFrames = 0;
    // Kept from frame to frame so that only frames in which the bar moves forward are counted.
    float lastProgress = 0.0f;
    bool servedByWorker = false;
    float travelled = 0.0f;
    glm::vec3 last = start;
    for (int frame = 0; frame < 20 * kFramesPerSecond && cleaning.isMessy(); ++frame) {
        // Picks the other point whenever a walk ends. The two points are about 4.5 units apart, so
        // the distance demanded at the end takes more than two full legs.
        if (!steering->walking())
            steering->WalkTo(stroll[leg++ % 2], 0.3f);
        Frames(1);
        travelled += glm::distance(player->transform().position(), last);
        last = player->transform().position();
        // Hiding the player, locking the controls and switching to the focus camera must not
        // happen for a worker's cleaning, not even for a single frame.
        ASSERT_TRUE(player->gameObject().activeSelf()) << "frame " << frame;
        ASSERT_FALSE(locked) << "frame " << frame;
        ASSERT_FALSE(FocusCameraLive()) << "frame " << frame;
        if (cleaning.isCleaning()) {
            ASSERT_EQ(cleaning.cleaningStaff(), &worker);
            servedByWorker = true;
            const float progress = cleaning.cleaningProgressReference()->value();
            // Counts the frames of actual work, leaving out the walk and any waiting. A duration
            // of 5 seconds would be 320 such frames, and the check below allows two frames either
            // way, about 0.03 seconds.
            workedFrames += progress > lastProgress ? 1 : 0;
            lastProgress = progress;
        }
    }
    EXPECT_TRUE(servedByWorker);
    EXPECT_FALSE(cleaning.isMessy());
    EXPECT_FALSE(rooms[0]->isMessed());
    EXPECT_EQ(cleaning.cleaningProgressReference()->maxValue(), staffDuration);
    // The bar fills over the staff duration.
    EXPECT_NEAR(static_cast<float>(workedFrames) / kFramesPerSecond, staffDuration, 2.0f / kFramesPerSecond);
    EXPECT_GT(travelled, 10.0f) << "the player walked all along";
    Frames(kFramesPerSecond);
    EXPECT_TRUE(worker.gameObject().activeSelf());
    EXPECT_FALSE(worker.isCleaning());
}

TEST_F(LevelStaffTest, TwoCleanersNeverShareARoomAndSplitTwoRooms) {
    Hire(kCleanerSpot);
    Hire(kSecondCleanerSpot);
    OpenRooms(3);
    // One messy room: one cleaner goes, the other stays at the corner.
    Cleaning(1).MakeMessyRoom();
    // Collects everyone seen cleaning the room over the whole run. A size of 1 means that one
    // worker started and finished it, with no change in between.
    std::set<const IStaff*> cleanersOfRoom2;
    for (int frame = 0; frame < 15 * kFramesPerSecond && Cleaning(1).isMessy(); ++frame) {
        Frames(1);
        ExpectOneWorkerPerRoom();
        // Null while nobody is cleaning, for instance while the worker is still on its way.
        if (const IStaff* staff = Cleaning(1).cleaningStaff())
            cleanersOfRoom2.insert(staff);
    }
    EXPECT_FALSE(Cleaning(1).isMessy());
    EXPECT_EQ(cleanersOfRoom2.size(), 1u);
    // Two messy rooms at once: each gets its own cleaner.
    Cleaning(0).MakeMessyRoom();
    // No frame runs between the two calls, so the manager meets both messy rooms at the same
    // moment.
    Cleaning(1).MakeMessyRoom();
    std::set<const IStaff*> cleaners[2];
    for (int frame = 0; frame < 15 * kFramesPerSecond && (Cleaning(0).isMessy() || Cleaning(1).isMessy());
         ++frame) {
        Frames(1);
        ExpectOneWorkerPerRoom();
        for (int room = 0; room < 2; ++room)
            if (const IStaff* staff = Cleaning(room).cleaningStaff())
                cleaners[room].insert(staff);
    }
    EXPECT_FALSE(Cleaning(0).isMessy());
    EXPECT_FALSE(Cleaning(1).isMessy());
    ASSERT_EQ(cleaners[0].size(), 1u);
    ASSERT_EQ(cleaners[1].size(), 1u);
    // Together with the sizes of 1, this means each room had one cleaner from start to finish and
    // the two were different workers.
    EXPECT_NE(*cleaners[0].begin(), *cleaners[1].begin()) << "the two rooms were cleaned side by side";
}

TEST_F(LevelStaffTest, ThePlayerWalkingInFirstCleansTheRoomAndTheCleanerTurnsToAnother) {
    Hire(kCleanerSpot);
    OpenRooms(3);
    StaffMember& worker = Worker(kCleanerSpot);
    // The player waits at the door of room 2, the room nearest the staff corner; the cleaner is at the
    // corner, farther away.
    auto* mover = player->gameObject().GetComponent<Tessmark::ForceBasedCharacterController>();
    ASSERT_NE(mover, nullptr);
    const glm::vec3 door = Area(1, "cleaning_area").position() + glm::vec3(0.0f, 0.0f, 2.5f);
    // Placed directly instead of walked, and before any room is messy, so the cleaner gets no head
    // start.
    mover->PlaceAt(door, player->transform().rotation());
    Frames(2);
    Cleaning(1).MakeMessyRoom();
    Cleaning(0).MakeMessyRoom();
    Frames(2);
    // The premise of the test: the cleaner must already be heading for room 2, or there would be
    // nothing for the player to take from it.
    ASSERT_EQ(manager->assignedRoom(worker), rooms[1]) << "the nearest messy room is room 2";
    steering->WalkTo(Area(1, "cleaning_area").position(), 0.2f);
    // Ends on the frame someone starts cleaning, so the next lines see who got there first.
    for (int frame = 0; frame < 4 * kFramesPerSecond && !Cleaning(1).isCleaning(); ++frame)
        Frames(1);
    ASSERT_TRUE(Cleaning(1).isCleaning());
    EXPECT_EQ(Cleaning(1).cleaningStaff(), player) << "the player got there first";
    // Gives the manager time to notice that the room is taken and to send the cleaner elsewhere.
    Frames(2);
    EXPECT_EQ(manager->assignedRoom(worker), rooms[0]) << "the cleaner turned to the other messy room";
    for (int frame = 0; frame < 15 * kFramesPerSecond && (Cleaning(1).isMessy() || Cleaning(0).isMessy());
         ++frame) {
        Frames(1);
        // The cleaner is compared only while work is under way, since a room has no cleaning staff
        // at other times.
        if (Cleaning(0).isCleaning()) {
            EXPECT_EQ(Cleaning(0).cleaningStaff(), &worker);
        }
        if (Cleaning(1).isCleaning()) {
            EXPECT_EQ(Cleaning(1).cleaningStaff(), player);
        }
    }
    EXPECT_FALSE(Cleaning(1).isMessy());
    EXPECT_FALSE(Cleaning(0).isMessy());
    // Any lock from the player's own cleaning must have been released by the end.
    EXPECT_FALSE(locked);
}

TEST_F(LevelStaffTest, APaperRunnerKeepsTwoRoomsStockedAloneAndTheDeskBarStaysThePlayers) {
    Hire(kRunnerSpot);
    // The player goes to stand far from the desk and the rooms, carrying nothing.
    WalkPlayerTo({6.0f, 0.0f, 9.0f});
    OpenRooms(0);
    auto* stack = scene->FindObjectOfType<PlayerToiletPaperStackManager>(true);
    auto* desk = scene->FindObjectOfType<ToiletPaperDesk>(true);
    ASSERT_TRUE(stack && desk);
    // Taken from the first room but used as the target for both.
    const int32_t capacity = rooms[0]->paperCapacity();
    ASSERT_GT(capacity, 0);
    FakeCustomer& customer = scene->CreateGameObject("customer").AddComponent<FakeCustomer>();
    customer.paper = 1;
    auto use = [&](int room) {
        // Paper is used up through the interface a room offers its customers, so the stock falls
        // the way it does in play.
        auto* paper = dynamic_cast<IRoomPaperSupply*>(
            rooms[static_cast<size_t>(room)]->gameObject().GetComponent<ToiletRoomPaperManager>());
        ASSERT_NE(paper, nullptr);
        paper->ConsumeToiletPaper(customer);
    };
    // Asks for exactly the capacity, so a room filled past it would count as not stocked and let
    // the run time out.
    auto stocked = [&] { return rooms[0]->toiletPaper() == capacity && rooms[1]->toiletPaper() == capacity; };
    // Stays true once set, so a bar that shows for a single frame in either run is caught at the
    // end.
    bool deskBarShown = false;
    // Stops as soon as both rooms are full; the seconds are only an upper limit. A failed ASSERT
    // inside leaves the lambda, not the test.
    auto run = [&](int seconds) {
        for (int frame = 0; frame < seconds * kFramesPerSecond && !stocked(); ++frame) {
            Frames(1);
            ExpectOneWorkerPerRoom();
            deskBarShown |= desk->progressBar()->gameObject().activeSelf();
            ASSERT_EQ(stack->count(), 0) << "the player carries nothing";
        }
    };
    run(40);
    EXPECT_TRUE(stocked()) << rooms[0]->toiletPaper() << " and " << rooms[1]->toiletPaper() << " of "
                           << capacity;
    // Customers use both rooms; the runner tops them up again, the emptier first.
    for (int i = 0; i < 3; ++i)
        use(1);
    // Room 2 has been used three times and room 1 once, so room 2 is the emptier of the two.
    use(0);
    ASSERT_FALSE(stocked());
    // Half a second, 32 frames: long enough for the runner to be sent off, and checked while it is
    // still assigned.
    Frames(kFramesPerSecond / 2);
    EXPECT_EQ(manager->assignedRoom(Worker(kRunnerSpot)), rooms[1]) << "room 2 runs out first";
    run(40);
    EXPECT_TRUE(stocked());
    EXPECT_FALSE(deskBarShown) << "the desk bar shows only the player's wait";
}

TEST_F(LevelStaffTest, HiresAndAHalfPaidSpotSurviveARelaunch) {
    Hire(kCleanerSpot);
    auto* money = assets->Find<PPrefInt>("player_money");
    // Only part of the runner's price is left to pay with.
    money->Set(spots[kRunnerSpot]->price() / 2);
    // The halving is a whole-number division. A price of 301 leaves 150 in the purse, all of which
    // goes into the spot, and 151 still owed.
    const int expectedPaid = money->Get();
    // Uses WalkOntoPad and not Hire, which would insist on a completed hire that this purse cannot
    // pay for.
    WalkOntoPad(kRunnerSpot);
    Frames(2 * kFramesPerSecond);
    ASSERT_EQ(spots[kRunnerSpot]->paidMoney(), expectedPaid);
    ASSERT_FALSE(spots[kRunnerSpot]->isHired());
    const int left = spots[kRunnerSpot]->price();

    // Started appends to spots, and the old pointers belong to the launch that is about to end.
    spots.clear();
    // With an empty purse nothing can be added after the relaunch, so the amounts checked below
    // can come only from storage.
    startingMoney = 0;
    StartGame();
    Started();
    EXPECT_TRUE(spots[kCleanerSpot]->isHired());
    EXPECT_TRUE(Worker(kCleanerSpot).gameObject().activeInHierarchy());
    EXPECT_EQ(manager->hiredCount(), 1);
    EXPECT_FALSE(spots[kRunnerSpot]->isHired());
    EXPECT_EQ(spots[kRunnerSpot]->paidMoney(), expectedPaid);
    EXPECT_EQ(spots[kRunnerSpot]->price(), left);
    EXPECT_FALSE(Worker(kRunnerSpot).gameObject().activeSelf());
    EXPECT_FALSE(PadObject(kCleanerSpot).activeSelf()) << "a hired spot shows no pad";
    EXPECT_TRUE(PadObject(kRunnerSpot).activeInHierarchy()) << "a half-paid spot is still offered";
    // The worker hired before the relaunch is back at work.
    OpenRooms(3);
    Cleaning(1).MakeMessyRoom();
    for (int frame = 0; frame < 15 * kFramesPerSecond && Cleaning(1).isMessy(); ++frame)
        Frames(1);
    EXPECT_FALSE(Cleaning(1).isMessy()) << "the cleaner cleaned after the relaunch";
    EXPECT_FALSE(locked);
}

// Reuses the steering and hiring helpers, but the level starts for a first-time user, so its
// guidance is running and the spots are still held back.
class LevelStaffFirstTimeTest : public LevelStaffTest {
protected:
    bool FirstTimeUser() const override { return true; }
};

// The guidance shows one thing to do: no spot shows, or takes money, until the first room is bought;
// then every spot appears with the other rooms.
TEST_F(LevelStaffFirstTimeTest, HireSpotsAppearOnlyOnceTheGuidanceIsOver) {
    auto* money = assets->Find<PPrefInt>("player_money");
    for (int spot = 0; spot < 4; ++spot) {
        // Asks about the whole hierarchy, as the pad may be hidden through a parent and not by its
        // own flag.
        EXPECT_FALSE(PadObject(spot).activeInHierarchy()) << "spot " << spot;
        EXPECT_FALSE(spots[static_cast<size_t>(spot)]->isOffered()) << "spot " << spot;
    }
    // A hidden pad still has its position, so the player can be walked onto it.
    WalkOntoPad(kCleanerSpot);
    Frames(2 * kFramesPerSecond);
    EXPECT_EQ(money->Get(), startingMoney) << "a hidden spot takes no money";
    EXPECT_EQ(spots[kCleanerSpot]->paidMoney(), 0);
    EXPECT_FALSE(spots[kCleanerSpot]->isHired());

    // Unlocks the room directly, standing in for the purchase that ends the guidance.
    rooms[0]->UnlockRoom();
    Frames(2);
    for (int spot = 0; spot < 4; ++spot)
        EXPECT_TRUE(PadObject(spot).activeInHierarchy()) << "spot " << spot;
    EXPECT_TRUE(rooms[1]->gameObject().activeInHierarchy()) << "the other rooms appear at the same time";
    // Standing on the pad since before it appeared: stepping off and on again buys.
    WalkPlayerTo(Pad(kCleanerSpot).position() + glm::vec3(2.5f, 0.0f, 0.0f));
    Hire(kCleanerSpot);
}

// Builds on LevelFixture itself, since Started expects a working staff block with its spots; the
// test therefore sets up its own steering.
class LevelStaffOffTest : public LevelFixture {
protected:
    void PrepareAssets(engine::AssetDatabase& database) override {
        auto* data = database.Find<Orvelle::GameData::GameData>("game_data");
        ASSERT_NE(data, nullptr);
        // Set while the assets are being prepared, before the level starts and acts on it.
        data->isStaffHiringOn = false;
        if (auto* money = database.Find<PPrefInt>("player_money"))
            money->Set(500);
    }
};

TEST_F(LevelStaffOffTest, WithHiringOffNoSpotShowsLoadsOrTakesMoney) {
    engine::GameObject* block = ContentObject("staff");
    ASSERT_NE(block, nullptr);
    Player* player = Player::Instance();
    PlayerSteering steering(player->transform());
    engine::ScopedInput input;
    engine::InputFeed feed(engine::Input(), steering);
    scene->AddSystem(engine::FrameStage::Input, feed);
    Frames(2);
    EXPECT_FALSE(block->activeInHierarchy());
    engine::GameObject* pad = ContentObject("hire_spot_1/pad");
    ASSERT_NE(pad, nullptr);
    // The same three legs as WalkOntoPad, so the player reaches the place where a spot would take
    // money.
    const glm::vec3 aisle(pad->transform().position().x + 2.5f, 0.0f, player->transform().position().z);
    for (const glm::vec3& point :
         {aisle, pad->transform().position() + glm::vec3(2.5f, 0.0f, 0.0f), pad->transform().position()}) {
        steering.WalkTo(point, 0.3f);
        for (int i = 0; i < 8 * kFramesPerSecond && steering.walking(); ++i)
            Frames(1);
    }
    // A full second on the pad, so that a payment would have had time to begin.
    Frames(kFramesPerSecond);
    EXPECT_EQ(assets->Find<PPrefInt>("player_money")->Get(), 500);
    // The purse alone would not show a spot that loads or saves without charging, so the data
    // folder is checked as well.
    EXPECT_FALSE(std::filesystem::exists(dataDir.Path() / "HireSpot")) << "no hire is read or saved";
    for (StaffMember* member : All<StaffMember>())
        EXPECT_FALSE(member->gameObject().activeInHierarchy());
}

} // namespace
