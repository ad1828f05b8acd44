#pragma once
// The real level run the way the executable runs it headless, without drawing, through the game's
// level runtime: a host whose platform takes its input from one source (the autoplay bot, a
// recording), on a data folder of its own, with the game's random draws seeded as every run seeds
// them.

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/host/LevelRuntime.h"
#include "engine/host/Platform.h"
#include "engine/input/InputState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>

class AutoplayLevel {
public:
    static constexpr float kFrameDelta = 1.0f / 60.0f;

    AutoplayLevel() : m_runtime(Options(m_data.Path())) {
        engine::Random::Seed(1);
        auto platform = std::make_unique<engine::HeadlessPlatform>(kFrameDelta);
        m_platform = platform.get();
        m_runtime.Open(std::move(platform));
    }
    AutoplayLevel(const AutoplayLevel&) = delete;
    AutoplayLevel& operator=(const AutoplayLevel&) = delete;

    // What plays; it outlives the frames.
    void PlayFrom(engine::InputSource& source) { m_platform->SetInputSource(&source); }
    // The level itself, once whatever reads the scene (the bot) has it.
    testing::AssertionResult Load() {
        if (!m_runtime.contentReport().errors.empty() || !m_runtime.Load() || !m_runtime.loadErrors().empty())
            return testing::AssertionFailure() << "the content or the level did not load";
        return testing::AssertionSuccess();
    }
    void Frame() { m_runtime.host().Step(kFrameDelta); }

    engine::AssetDatabase& assets() { return m_runtime.assets(); }
    engine::Scene& scene() { return m_runtime.scene(); }

private:
    static engine::LevelRuntimeOptions Options(const std::filesystem::path& data) {
        engine::LevelRuntimeOptions options;
        options.content = PLUMBROOK_CONTENT_DIR;
        options.dataDirectory = data;
        options.headlessFrameDelta = kFrameDelta;
        return options;
    }

    test::TempDir m_data{"autoplay-level"};
    engine::ScopedInput m_input;
    engine::LevelRuntime m_runtime;
    engine::HeadlessPlatform* m_platform = nullptr;
};
