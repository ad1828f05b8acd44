// Two runs of the real level in one process, each on a host and data folder of its own, stepped in
// turn: what one player does (walking onto a locked room's purchase spot and paying for it) shows
// in that run alone, in its level, its money, its save files and its singletons.

#include "GameTypes.h"
#include "data/PreferenceAsset.h"
#include "data/Variable.h"
#include "engine/core/Scene.h"
#include "engine/host/LevelRuntime.h"
#include "engine/host/Platform.h"
#include "game/PlayerSteering.h"
#include "player/Player.h"
#include "rooms/ToiletRoom.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 64.0f;
constexpr int kRoomPrice = 50;
constexpr int kStartingMoney = 60;

// A finger on a run's joystick once its player is known; the run's host polls it.
struct Finger final : engine::InputSource {
    void Poll(uint64_t frame, std::vector<engine::InputEvent>& out) override {
        if (steering)
            steering->Poll(frame, out);
    }
    std::optional<PlayerSteering> steering;
};

// One run: its runtime, on a data folder; a first launch starts with the test's money.
struct LevelRun {
    LevelRun(const std::filesystem::path& data, bool firstLaunch) {
        engine::LevelRuntimeOptions options;
        options.content = PLUMBROOK_CONTENT_DIR;
        options.dataDirectory = data;
        options.headlessFrameDelta = kFrame;
        runtime = std::make_unique<engine::LevelRuntime>(std::move(options));
        engine::AssetDatabase& assets = runtime->assets();
        assets.Find<PPrefBool>("ftue_is_first_time_user")->Set(false);
        assets.Find<IntVariable>("room_price")->SetValue(kRoomPrice);
        if (firstLaunch)
            assets.Find<PPrefInt>("player_money")->Set(kStartingMoney);
        auto platform = std::make_unique<engine::HeadlessPlatform>(kFrame);
        platform->SetInputSource(&finger);
        scene = &runtime->Open(std::move(platform));
        loaded = runtime->Load() && runtime->loadErrors().empty();
        player = Player::Instance();
        if (!player)
            return;
        finger.steering.emplace(player->transform());
        start = player->transform().position();
        runtime->RunFrames(1); // the rooms load their saves
    }

    // Read as the run's objects read: from its own storage, assets and scene.
    int32_t Money() {
        runtime->host().MakeActive();
        return runtime->assets().Find<PPrefInt>("player_money")->Get();
    }
    std::vector<ToiletRoom*> LockedRooms() const {
        std::vector<ToiletRoom*> rooms;
        scene->FindObjectsOfType(rooms, true);
        std::erase_if(rooms, [](const ToiletRoom* room) { return room->isUnlocked(); });
        return rooms;
    }
    void Step() { runtime->host().Step(kFrame); }

    Finger finger;
    std::unique_ptr<engine::LevelRuntime> runtime;
    engine::Scene* scene = nullptr;
    Player* player = nullptr;
    glm::vec3 start{0.0f};
    bool loaded = false;
};

TEST(TwoHosts, EachLevelKeepsItsOwnMoneyRoomsAndSavesWhileSteppedInTurn) {
    RegisterGameTypes(engine::TypeRegistry::Global());
    test::TempDir dataA{"host-a"};
    test::TempDir dataB{"host-b"};
    auto a = std::make_unique<LevelRun>(dataA.Path(), true);
    auto b = std::make_unique<LevelRun>(dataB.Path(), true);
    ASSERT_TRUE(a->loaded && b->loaded);
    ASSERT_TRUE(a->player && b->player);
    EXPECT_NE(a->player, b->player) << "each run finds the player of its own level";
    EXPECT_EQ(&a->player->scene(), a->scene);
    EXPECT_EQ(&b->player->scene(), b->scene);
    const size_t locked = a->LockedRooms().size();
    ASSERT_GT(locked, 0u);
    ASSERT_EQ(b->LockedRooms().size(), locked);

    auto* first = dynamic_cast<ToiletRoom*>(a->scene->FindByContentId("room_1/room:ToiletRoom"));
    auto* spot = dynamic_cast<engine::GameObject*>(a->scene->FindByContentId("room_1/purchase_spot"));
    ASSERT_TRUE(first && spot);
    ToiletRoom& room = *first;
    a->finger.steering->WalkTo(spot->transform().position());
    for (int frame = 0; frame < 900 && !room.isUnlocked(); ++frame) {
        a->Step();
        b->Step();
    }
    // More frames in turn, for whatever the purchase sets off.
    for (int frame = 0; frame < 60; ++frame) {
        a->Step();
        b->Step();
    }

    EXPECT_TRUE(room.isUnlocked()) << "the first run's player paid for the room";
    EXPECT_EQ(a->LockedRooms().size(), locked - 1);
    EXPECT_EQ(a->Money(), kStartingMoney - kRoomPrice);
    EXPECT_EQ(b->LockedRooms().size(), locked) << "the second run's rooms stay locked";
    EXPECT_EQ(b->Money(), kStartingMoney);
    EXPECT_GT(glm::length(a->player->transform().position() - a->start), 1.0f);
    EXPECT_LT(glm::length(b->player->transform().position() - b->start), 0.01f)
        << "the first run's finger moves only its own player";

    // Each data folder holds its own run: the later launches find what each run saved.
    b.reset();
    a.reset();
    for (const auto& [folder, money, rooms] :
         {std::tuple{dataA.Path(), kStartingMoney - kRoomPrice, locked - 1},
          std::tuple{dataB.Path(), kStartingMoney, locked}}) {
        LevelRun again(folder, false);
        ASSERT_TRUE(again.loaded);
        EXPECT_EQ(again.Money(), money) << folder;
        EXPECT_EQ(again.LockedRooms().size(), rooms) << folder;
    }
}

} // namespace
