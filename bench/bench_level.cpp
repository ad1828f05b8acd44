// The real level as the game runs it, through the game's level runtime (content, physics world,
// storage written behind at the end of every frame, the renderer on the headless GraphicsDevice), stepped at
// the game's fixed headless delta as fast as it can while a scripted drag walks the player in circles.
// Reports simulated seconds per real second and frames per second, and the share of the frame spent in each
// stage.
//
// The shares come from frame systems that take a timestamp at the stage boundaries: start marks are
// registered before any engine system, end marks after the level has loaded and played its first
// frames (when every lazily made service is registered), so each span between two marks belongs
// to one stage, or to the component updates and routines run between stages ("scripts").

#include "GameTypes.h"
#include "autoplay/AutoplayBot.h"
#include "data/PreferenceAsset.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/core/FrameSystem.h"
#include "engine/core/Scene.h"
#include "engine/host/LevelRuntime.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputState.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/detail/Gl.h"
#include "engine/services/AnalyticsSdk.h"
#include "engine/tween/TweenSystem.h"
#include "support/AllocationCounter.h"
#include "support/BenchDirectory.h"
#include "support/Comparison.h"
#include "support/HeadlessDevice.h"

#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#ifndef PLUMBROOK_CONTENT_DIR
#define PLUMBROOK_CONTENT_DIR "content"
#endif

namespace {

constexpr float kFrameDelta = 1.0f / 60.0f; // the game's headless step
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kWarmUpFrames = 120;

enum class Spent {
    Input,
    Physics,
    Scripts,
    Navigation,
    Tweens,
    Animation,
    CamerasAudio,
    Rendering,
    Storage,
    Other,
    Count
};
constexpr size_t kSpentCount = static_cast<size_t>(Spent::Count);
constexpr std::array<const char*, kSpentCount> kSpentNames = {
    "input%",     "physics%",       "scripts%",   "navigation%", "tweens%",
    "animation%", "cameras_audio%", "rendering%", "storage%",    "other%"};

class StageClock {
public:
    using Clock = std::chrono::steady_clock;
    // Charges the time since the previous mark to `spent`.
    void Mark(Spent spent) {
        const Clock::time_point now = Clock::now();
        m_spent[static_cast<size_t>(spent)] += now - m_last;
        m_last = now;
    }
    void Restart() {
        m_spent.fill(Clock::duration::zero());
        m_last = Clock::now();
    }
    void Report(benchmark::State& state) const {
        Clock::duration total = Clock::duration::zero();
        for (Clock::duration d : m_spent)
            total += d;
        if (total <= Clock::duration::zero())
            return;
        for (size_t i = 0; i < kSpentCount; ++i)
            state.counters[kSpentNames[i]] =
                100.0 * static_cast<double>(m_spent[i].count()) / static_cast<double>(total.count());
    }

private:
    std::array<Clock::duration, kSpentCount> m_spent{};
    Clock::time_point m_last = Clock::now();
};

class StageMark final : public engine::FrameSystem {
public:
    StageMark(StageClock& clock, Spent spent) : m_clock(clock), m_spent(spent) {}
    void RunStage(engine::FrameStage, engine::Scene&) override { m_clock.Mark(m_spent); }

private:
    StageClock& m_clock;
    Spent m_spent;
};

// A finger held down in the middle of the screen whose drag turns round once every four seconds:
// the player keeps running in a circle, so every frame is a playing frame.
class CircleDrag final : public engine::InputSource {
public:
    void Poll(uint64_t frame, std::vector<engine::InputEvent>& out) override {
        using engine::InputEvent;
        using engine::InputEventKind;
        const glm::vec2 centre(kWidth / 2.0f, kHeight / 2.0f);
        if (m_first) {
            m_first = false;
            out.push_back(InputEvent::Pointer(InputEventKind::PointerDown, 0, centre));
            return;
        }
        const float angle = static_cast<float>(frame % 240) * (6.2831853f / 240.0f);
        out.push_back(InputEvent::Pointer(InputEventKind::PointerMove, 0,
                                          centre + 120.0f * glm::vec2(std::cos(angle), std::sin(angle))));
    }

private:
    bool m_first = true;
};

engine::GraphicsDevice* Device() {
    return bench::HeadlessDevice(kWidth, kHeight);
}

// The frames an autoplay level plays before it is measured: long enough for the bot to buy every
// room with the money it is given, so that all eight rooms have customers.
constexpr int kMostAutoplayWarmUpFrames = 60 * 120;
constexpr int kAutoplayMoney = 100000;

// The level set up by the game's own level runtime, with the stage marks around every engine
// system. Played by the circling drag, or by the autoplay bot.
class Level {
public:
    explicit Level(bool render, bool autoplay = false)
        : m_runtime(Options(m_data.Path(), render)),
          m_bot(autoplay ? std::make_unique<autoplay::AutoplayBot>(m_runtime.assets()) : nullptr),
          m_feed(engine::Input(), m_bot ? static_cast<engine::InputSource&>(*m_bot) : m_drag),
          m_scene(m_runtime.Open()) {
        m_loaded = m_runtime.contentReport().errors.empty();
        if (m_bot) {
            m_bot->Attach(m_scene);
            if (auto* money = m_runtime.assets().Find<PPrefInt>("player_money"))
                money->Set(kAutoplayMoney);
        }
        // A mark charges the span that ends at it. Before each stage's first system that is what
        // the frame ran since the previous stage: component hooks and routines, or the loop itself.
        Mark(engine::FrameStage::Input, Spent::Other);
        Mark(engine::FrameStage::PhysicsStep, Spent::Scripts);
        Mark(engine::FrameStage::Navigation, Spent::Scripts);
        Mark(engine::FrameStage::Tween, Spent::Other);
        Mark(engine::FrameStage::Animation, Spent::Other);
        Mark(engine::FrameStage::PreRender, Spent::Scripts);
        Mark(engine::FrameStage::Render, Spent::Other);
        Mark(engine::FrameStage::FrameEnd, Spent::Scripts);

        m_scene.AddSystem(engine::FrameStage::Input, m_feed);
        m_loaded = m_loaded && m_runtime.Load([this](engine::Scene& scene) {
            Mark(engine::FrameStage::PreRender, Spent::Physics); // the world's interpolated write-back
            scene.Service<engine::TweenSystem>();
            scene.Service<engine::AnimationSystem>();
        }) && m_runtime.loadErrors().empty();
        if (!m_loaded)
            return;
        for (int i = 0; i < kWarmUpFrames; ++i)
            Frame();
        for (int i = 0; m_bot && !AllRoomsBought() && i < kMostAutoplayWarmUpFrames; ++i)
            Frame();
        m_loaded = !m_bot || AllRoomsBought();

        Mark(engine::FrameStage::Input, Spent::Input);
        Mark(engine::FrameStage::PhysicsStep, Spent::Physics);
        Mark(engine::FrameStage::Navigation, Spent::Navigation);
        Mark(engine::FrameStage::Tween, Spent::Tweens);
        Mark(engine::FrameStage::Animation, Spent::Animation);
        Mark(engine::FrameStage::PreRender, Spent::CamerasAudio);
        Mark(engine::FrameStage::Render, Spent::Rendering);
        Mark(engine::FrameStage::FrameEnd, Spent::Storage);
    }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    bool loaded() const { return m_loaded; }
    bool AllRoomsBought() const {
        for (double t : m_bot->roomTimes())
            if (t < 0.0)
                return false;
        return !m_bot->roomTimes().empty();
    }
    StageClock& clock() { return m_clock; }

    // One frame as the game's loop runs it; the presented frame's GPU work is finished and counted
    // as rendering, since on the software rasteriser it runs on llvmpipe's own threads.
    void Frame() {
        engine::AppEventsSdk::Instance().Pump();
        m_runtime.host().Step(kFrameDelta);
        if (m_bot)
            m_bot->AfterFrame(++m_frame, std::numeric_limits<double>::max());
        m_clock.Mark(Spent::Other);
        if (m_runtime.renderer()) {
            Device()->Present();
            glFinish();
            m_clock.Mark(Spent::Rendering);
        }
    }

private:
    static engine::LevelRuntimeOptions Options(const std::filesystem::path& data, bool render) {
        engine::LevelRuntimeOptions options;
        options.content = PLUMBROOK_CONTENT_DIR;
        options.dataDirectory = data;
        options.headlessFrameDelta = kFrameDelta;
        if (render) {
            options.drawing = engine::LevelRuntimeOptions::Drawing::Headless;
            options.device = Device();
        }
        return options;
    }

    void Mark(engine::FrameStage stage, Spent spent) {
        m_scene.AddSystem(stage, *m_marks.emplace_back(std::make_unique<StageMark>(m_clock, spent)));
    }

    bench::BenchDirectory m_data;
    engine::ScopedInput m_input;
    StageClock m_clock;
    std::vector<std::unique_ptr<StageMark>> m_marks;
    engine::LevelRuntime m_runtime;
    CircleDrag m_drag;
    std::unique_ptr<autoplay::AutoplayBot> m_bot;
    engine::InputFeed m_feed;
    engine::Scene& m_scene;
    uint64_t m_frame = 0;
    bool m_loaded = false;
};

void BM_Level(benchmark::State& state, bool render, bool autoplay) {
    if (render && !Device()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Level level(render, autoplay);
    if (!level.loaded()) {
        state.SkipWithError("the level did not load");
        return;
    }
    level.clock().Restart();
    bench::AllocationMeter allocations;
    for (auto _ : state)
        level.Frame();
    allocations.Report(state);
    level.clock().Report(state);
    bench::SetItemsPerIteration(state, 1);
    const auto frames = static_cast<double>(state.iterations());
    state.counters["sim_s_per_s"] = benchmark::Counter(frames * kFrameDelta, benchmark::Counter::kIsRate);
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv) {
    RegisterGameTypes(engine::TypeRegistry::Global());
    benchmark::RegisterBenchmark("Level/rendered_1280x720", BM_Level, true, false)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Level/no_rendering", BM_Level, false, false)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    // The bot playing all eight rooms with their customers, as an autoplay run does (no drawing).
    benchmark::RegisterBenchmark("Level/autoplay_eight_rooms", BM_Level, false, true)
        ->UseRealTime()
        ->Iterations(9700)
        ->Unit(benchmark::kMillisecond);
    return bench::RunBenchmarks(argc, argv, {});
}
