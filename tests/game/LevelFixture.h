#pragma once
// Loads the real level headless through the game's own level runtime: every content asset, then
// the level scene, with save files and preferences in a temporary data folder that is written
// behind at the end of every frame.
//
// The player is a returning one unless a test says otherwise (FirstTimeUser): a first launch keeps
// every room but the first hidden behind the first-time guidance until the first room is bought.

#include "data/PreferenceAsset.h"
#include "data/Variable.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/host/HeadlessRunner.h"
#include "engine/host/LevelRuntime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/VirtualCamera.h"
#include "engine/storage/Storage.h"
#include "events/EventCodes.h"
#include "events/LevelEventHandler.h"
#include "rooms/ToiletRoom.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct LevelTuning {
    int roomPrice = 50;
    int startingMoney = 60;
    float cleaningSeconds = 3.0f;
};

class LevelFixture : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 64.0f;

    void SetUp() override { StartGame(); }

    // A fresh launch on the same data folder: new storage, new assets, new scene.
    void StartGame() {
        StopGame();
        engine::LevelRuntimeOptions options;
        options.content = PLUMBROOK_CONTENT_DIR;
        options.dataDirectory = dataDir.Path();
        options.headlessFrameDelta = kFrame;
        runner = std::make_unique<engine::LevelRuntime>(std::move(options));
        assets = &runner->assets();
        const engine::ContentReport& report = runner->contentReport();
        ASSERT_TRUE(report.errors.empty()) << report.errors.front();
        if (!FirstTimeUser())
            if (auto* firstTime = assets->Find<PPrefBool>("ftue_is_first_time_user"))
                firstTime->Set(false);
        PrepareAssets(*assets);
        scene = &runner->Open();
        ASSERT_TRUE(runner->Load());
        ASSERT_TRUE(runner->loadErrors().empty()) << runner->loadErrors().front();
    }

    // The game closed: its level, assets and storage gone (what it saved is on disk).
    void StopGame() {
        scene = nullptr;
        assets = nullptr;
        runner.reset();
    }

    virtual bool FirstTimeUser() const { return false; }
    // Tuning a test needs, set after the assets loaded and before the level does.
    virtual void PrepareAssets(engine::AssetDatabase&) {}

    // The numbers a test's arithmetic was written for, in place of the level's tuning, for tests of
    // how payments, cleanings and the guidance work rather than of how long the game takes.
    static void UseTuning(engine::AssetDatabase& database, const LevelTuning& tuning = LevelTuning()) {
        database.Find<IntVariable>("room_price")->SetValue(tuning.roomPrice);
        database.Find<PPrefInt>("player_money")->Set(tuning.startingMoney);
        database.Find<PPrefFloat>("player_cleaning_duration")->Set(tuning.cleaningSeconds);
    }

    void Frames(int count) { runner->RunFrames(static_cast<uint64_t>(count)); }

    template <class T> std::vector<T*> All() {
        std::vector<T*> found;
        scene->FindObjectsOfType(found, true);
        return found;
    }

    // The level's object with this content id ("room_1/cleaning_area"); null when there is none.
    engine::GameObject* ContentObject(const std::string& id) const {
        return dynamic_cast<engine::GameObject*>(scene->FindByContentId(id));
    }
    // The room whose object has this name ("ToiletRoom 1"), shown or not; null when there is none.
    ToiletRoom* RoomByName(std::string_view name) {
        for (ToiletRoom* room : All<ToiletRoom>())
            if (room->gameObject().name() == name)
                return room;
        return nullptr;
    }
    // The level's own customers stay away, for tests that bring their own or need none.
    void KeepLevelCustomersAway() {
        engine::GameObject* customers = ContentObject("customers");
        ASSERT_NE(customers, nullptr);
        customers->SetActive(false);
    }
    // From now on `locked` follows the player events that lock and open the controls. The handlers
    // stay on the event bus until LevelEventHandler::RemoveAllAction.
    static void FollowControlLock(bool& locked) {
        locked = false;
        using Orvelle::Events::LevelEventHandler;
        using Orvelle::Events::PlayerEventCode;
        LevelEventHandler::AddNewActionEvent(
            PlayerEventCode::OnLockControl,
            engine::Delegate<void()>::Lambda(&locked, [&locked] { locked = true; }));
        LevelEventHandler::AddNewActionEvent(
            PlayerEventCode::OnOpenControl,
            engine::Delegate<void()>::Lambda(&locked, [&locked] { locked = false; }));
    }
    // The camera shows the focus shot (a cleaning or the guidance), not the shot that follows the
    // player.
    bool FocusCameraLive() const {
        auto* brain = dynamic_cast<engine::CameraBrain*>(scene->FindByContentId("main_camera:CameraBrain"));
        return brain && brain->activeVirtualCamera() &&
               brain->activeVirtualCamera()->gameObject().contentId() == "focus_virtual_camera";
    }

    test::TempDir dataDir{"level"};
    // The runtime as the game's; runs headless frames as a HeadlessRunner does.
    std::unique_ptr<engine::LevelRuntime> runner;
    engine::AssetDatabase* assets = nullptr;
    engine::Scene* scene = nullptr;
};
