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
#include "engine/storage/Storage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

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

    test::TempDir dataDir{"level"};
    // The runtime as the game's; runs headless frames as a HeadlessRunner does.
    std::unique_ptr<engine::LevelRuntime> runner;
    engine::AssetDatabase* assets = nullptr;
    engine::Scene* scene = nullptr;
};
