#pragma once
// The real level run the way the executable runs it headless, without drawing: a host whose
// platform takes its input from one source (the autoplay bot, a recording), the level scene with
// its physics world and its storage written behind at the end of every frame, on a data folder of
// its own, with the game's random draws seeded as every run seeds them.

#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Host.h"
#include "engine/core/Platform.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/InputState.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/storage/Storage.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

class AutoplayLevel {
public:
    static constexpr float kFrameDelta = 1.0f / 60.0f;

    AutoplayLevel() : m_storage(m_data.Path()) {
        engine::Random::Seed(1);
        m_assets.MakeCurrent();
        m_loaded = m_assets.LoadDirectory(PLUMBROOK_CONTENT_DIR).errors.empty();
        auto platform = std::make_unique<engine::HeadlessPlatform>(kFrameDelta);
        m_platform = platform.get();
        m_host = std::make_unique<engine::Host>(std::move(platform));
        m_scene = &m_host->AddLevel();
        m_scene->MakeCurrent();
        m_scene->CreateSystem<engine::PhysicsWorld>(*m_scene);
        m_scene->AddSystem(engine::FrameStage::FrameEnd, m_flush);
    }
    ~AutoplayLevel() { m_host.reset(); }
    AutoplayLevel(const AutoplayLevel&) = delete;
    AutoplayLevel& operator=(const AutoplayLevel&) = delete;

    // What plays; it outlives the frames.
    void PlayFrom(engine::InputSource& source) { m_platform->SetInputSource(&source); }
    // The level itself, once whatever reads the scene (the bot) has it.
    testing::AssertionResult Load() {
        engine::SceneLoader loader(*m_scene, m_assets);
        if (!m_loaded ||
            !loader.LoadFile(std::filesystem::path(PLUMBROOK_CONTENT_DIR) / "scenes/level.json",
                             "level.json") ||
            !loader.errors().empty())
            return testing::AssertionFailure() << "the content or the level did not load";
        return testing::AssertionSuccess();
    }
    void Frame() { m_host->Step(kFrameDelta); }

    engine::AssetDatabase& assets() { return m_assets; }
    engine::Scene& scene() { return *m_scene; }

private:
    test::TempDir m_data{"autoplay-level"};
    engine::ScopedStorage m_storage;
    engine::ScopedInput m_input;
    engine::AssetDatabase m_assets;
    engine::StorageFlushSystem m_flush;
    engine::HeadlessPlatform* m_platform = nullptr;
    std::unique_ptr<engine::Host> m_host;
    engine::Scene* m_scene = nullptr;
    bool m_loaded = false;
};
