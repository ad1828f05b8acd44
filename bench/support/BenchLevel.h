#pragma once
// The real level for a benchmark, through the game's own level runtime without drawing (content,
// physics world, storage written behind at the end of every frame) on a fresh data folder. Made in
// two steps, so a benchmark can tune assets before the level loads:
//   bench::BenchLevel level(kFrameDelta);
//   level.assets().Find<PPrefBool>("ftue_is_first_time_user")->Set(false);
//   if (!level.Load()) ...

#include "engine/content/AssetDatabase.h"
#include "engine/core/Scene.h"
#include "engine/host/LevelRuntime.h"
#include "support/BenchDirectory.h"

#include <cstdint>

namespace bench {

class BenchLevel {
public:
    explicit BenchLevel(float frameDelta)
        : m_frameDelta(frameDelta), m_runtime(Options(m_data.Path(), frameDelta)) {
        m_runtime.Open();
    }
    BenchLevel(const BenchLevel&) = delete;
    BenchLevel& operator=(const BenchLevel&) = delete;

    // False when the content or the level had a problem.
    bool Load() {
        return m_runtime.contentReport().errors.empty() && m_runtime.Load() && m_runtime.loadErrors().empty();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            m_runtime.host().Step(m_frameDelta);
    }

    engine::AssetDatabase& assets() { return m_runtime.assets(); }
    engine::Scene& scene() { return m_runtime.scene(); }

private:
    static engine::LevelRuntimeOptions Options(const std::filesystem::path& data, float frameDelta) {
        engine::LevelRuntimeOptions options;
        options.content = PLUMBROOK_CONTENT_DIR;
        options.dataDirectory = data;
        options.headlessFrameDelta = frameDelta;
        return options;
    }

    float m_frameDelta;
    BenchDirectory m_data;
    engine::LevelRuntime m_runtime;
};

} // namespace bench
