// The real level as the game runs it, through the game's level runtime (content, physics world,
// storage written behind at the end of every frame, the renderer on the headless GraphicsDevice),
// stepped at the game's fixed headless delta as fast as it can while a scripted drag walks the
// player in circles. Reports simulated seconds per real second and frames per second, and the
// share of the frame spent in each stage.
//
// The stress levels are made from the level: its rooms replaced by N copies of the room template,
// in blocks of two facing rows of five across an aisle, every room open from its save; a janitor
// in the harness cleans each room the moment it is messy and collects its pile every ten seconds,
// and customers use no paper, so every room keeps its customers coming. The spawn delay is scaled
// so that each room is sent customers as often as in the eight-room level.
//
// The shares come from frame systems that take a timestamp at the stage boundaries: start marks are
// registered before any engine system, end marks after the level has loaded and played its first
// frames (when every lazily made service is registered), so each span between two marks belongs
// to one stage, or to the component updates and routines run between stages ("scripts").

#include "GameTypes.h"
#include "autoplay/AutoplayBot.h"
#include "cleaning/CleaningRoomController.h"
#include "customers/Customer.h"
#include "customers/CustomerManager.h"
#include "data/PreferenceAsset.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/core/Collider.h"
#include "engine/core/FrameSystem.h"
#include "engine/core/Scene.h"
#include "engine/host/LevelRuntime.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputState.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/detail/Gl.h"
#include "engine/services/AnalyticsSdk.h"
#include "engine/tween/TweenSystem.h"
#include "player/Player.h"
#include "rooms/ToiletRoom.h"
#include "support/AllocationCounter.h"
#include "support/BenchDirectory.h"
#include "support/Comparison.h"
#include "support/HeadlessDevice.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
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
// A stress level plays this long before it is measured, so that every room has its customers.
constexpr int kStressWarmUpFrames = 60 * 60;

constexpr int kRoomsPerRow = 5;
constexpr float kRoomSpacing = 4.0f;
constexpr float kBlockDepth = 20.0f;
constexpr float kRowOffset = 6.0f;
constexpr int kLevelRooms = 8;
constexpr double kJanitorCollectPeriod = 10.0;

std::string StressRoomId(int k) {
    char id[40];
    std::snprintf(id, sizeof id, "5e1f0000-0000-4000-8000-%012d", k);
    return id;
}

// The level with its rooms replaced by `rooms` copies of the room template (see the top).
nlohmann::json StressLevel(int rooms) {
    std::ifstream in(std::filesystem::path(PLUMBROOK_CONTENT_DIR) / "scenes/level.json");
    nlohmann::json level = nlohmann::json::parse(in, nullptr, false);
    if (!level.is_object())
        return level;
    const int blocks = (rooms + 2 * kRoomsPerRow - 1) / (2 * kRoomsPerRow);
    const float depth = static_cast<float>(blocks) * kBlockDepth;
    nlohmann::json& objects = level["objects"];
    for (auto it = objects.begin(); it != objects.end();) {
        const std::string id = (*it)["id"];
        if (id == "outer_walls") {
            it = objects.erase(it);
            continue;
        }
        nlohmann::json& object = *it;
        if (id == "rooms") {
            nlohmann::json children = nlohmann::json::array();
            for (int k = 0; k < rooms; ++k) {
                const int block = k / (2 * kRoomsPerRow);
                const bool south = (k / kRoomsPerRow) % 2 == 1;
                const float x =
                    (static_cast<float>(k % kRoomsPerRow) - (kRoomsPerRow - 1) / 2.0f) * kRoomSpacing;
                const float z = static_cast<float>(block) * kBlockDepth + (south ? kRowOffset : -kRowOffset);
                nlohmann::json room = {{"id", "room_" + std::to_string(k + 1)},
                                       {"name", "ToiletRoom " + std::to_string(k + 1)},
                                       {"template", "toilet_room"},
                                       {"position", {x, 0.0f, z}},
                                       {"overrides",
                                        {{{"target", "room"},
                                          {"component", "ToiletRoom"},
                                          {"fields", {{"m_AssetID", StressRoomId(k)}}}}}}};
                if (south)
                    room["rotation"] = {0.0f, 180.0f, 0.0f};
                children.push_back(room);
            }
            object["children"] = children;
        } else if (id == "floor" || id == "ground") {
            // Over every block, from the first block's north wall on.
            object["position"] = {0.0f, object["position"][1], (depth - kBlockDepth) / 2.0f};
            for (nlohmann::json& component : object["components"]) {
                nlohmann::json& fields = component["fields"];
                for (const char* size : {"size", "m_Size"})
                    if (fields.contains(size))
                        fields[size][2] = depth + 2.0f;
            }
        } else if (id == "instructions") {
            for (nlohmann::json& component : object["components"])
                if (component["type"] == "InstructionManager")
                    component["fields"]["toiletRooms"] = nlohmann::json::array();
        }
        ++it;
    }
    return level;
}

// Cleans every messy room at once, and collects every pile now and then, through the player's
// collecting as walking onto the pile does.
class Janitor {
public:
    void Bind(engine::Scene& scene) {
        scene.FindObjectsOfType(m_cleaning, true);
        std::vector<engine::Collider*> colliders;
        scene.FindObjectsOfType(colliders, true);
        for (engine::Collider* collider : colliders)
            if (collider->gameObject().CompareTag("ToiletCollectingMoneyArea"))
                m_piles.push_back(collider);
    }
    void Tend(double now) {
        for (CleaningRoomController* room : m_cleaning)
            if (room->isMessy() && !room->isCleaning()) {
                room->MakeCleanRoomAll();
                room->SetIsMessy(false);
            }
        if (now < m_nextCollect || !Player::Instance())
            return;
        m_nextCollect = now + kJanitorCollectPeriod;
        for (engine::Collider* pile : m_piles)
            Player::Instance()->onEnterToiletCollectingMoneyArea().Invoke(*pile);
    }

private:
    std::vector<CleaningRoomController*> m_cleaning;
    std::vector<engine::Collider*> m_piles;
    double m_nextCollect = 0.0;
};

enum class Play { Circle, Autoplay, Stress };

// The level set up by the game's own level runtime, with the stage marks around every engine system.
// Played by the circling drag, by the autoplay bot (which plays on once everything is bought), or,
// for a stress level of `stressRooms` rooms, by nobody but the janitor.
class Level {
public:
    explicit Level(bool render, Play play = Play::Circle, int stressRooms = 0)
        : m_runtime(Options(m_data.Path(), render, play == Play::Stress ? stressRooms : 0)),
          m_bot(play == Play::Autoplay ? std::make_unique<autoplay::AutoplayBot>(m_runtime.assets())
                                       : nullptr),
          m_feed(engine::Input(), m_bot ? static_cast<engine::InputSource&>(*m_bot) : m_drag),
          m_scene(m_runtime.Open()) {
        m_loaded = m_runtime.contentReport().errors.empty();
        if (m_bot) {
            m_bot->Attach(m_scene);
            m_bot->PlayOnAfterLastPurchase();
            if (auto* money = m_runtime.assets().Find<PPrefInt>("player_money"))
                money->Set(kAutoplayMoney);
        }
        if (play == Play::Stress)
            PrepareStress(stressRooms);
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
        if (play == Play::Stress) {
            m_janitor.emplace();
            m_janitor->Bind(m_scene);
        }
        m_customers = m_scene.FindObjectOfType<CustomerManager>(true);
        for (int i = 0; i < kWarmUpFrames; ++i)
            Frame();
        for (int i = 0; m_bot && !AllRoomsBought() && i < kMostAutoplayWarmUpFrames; ++i)
            Frame();
        for (int i = 0; m_janitor && i < kStressWarmUpFrames; ++i)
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
    // Customers sent to a room and not yet gone in: it grows by one with each spawn.
    size_t customersOnTheirWay() const { return m_customers ? m_customers->customersInQueue() : 0; }
    // Every room's chain has started.
    int chains() const {
        std::vector<ToiletRoom*> rooms;
        m_scene.FindObjectsOfType(rooms, true);
        int started = 0;
        for (const ToiletRoom* room : rooms)
            started += m_customers && m_customers->HasChain(*room) ? 1 : 0;
        return started;
    }
    int customers() const {
        std::vector<Customer*> live;
        m_scene.FindObjectsOfType(live);
        return static_cast<int>(live.size());
    }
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
        if (m_janitor)
            m_janitor->Tend(m_scene.time().time);
        m_clock.Mark(Spent::Other);
        if (m_runtime.renderer()) {
            Device()->Present();
            glFinish();
            m_clock.Mark(Spent::Rendering);
        }
    }

private:
    static engine::LevelRuntimeOptions Options(const std::filesystem::path& data, bool render,
                                               int stressRooms) {
        engine::LevelRuntimeOptions options;
        options.content = PLUMBROOK_CONTENT_DIR;
        options.dataDirectory = data;
        options.headlessFrameDelta = kFrameDelta;
        if (stressRooms > 0) {
            options.scene = "stress level";
            options.sceneDocument = StressLevel(stressRooms);
        }
        if (render) {
            options.drawing = engine::LevelRuntimeOptions::Drawing::Headless;
            options.device = Device();
        }
        return options;
    }

    // Every room open from its save, no guidance, customers using no paper and sent to each room as
    // often as to a room of the level.
    void PrepareStress(int rooms) {
        engine::Storage& storage = m_runtime.storage();
        for (int k = 0; k < rooms; ++k)
            storage.SaveFiles().Open("ToiletRoom/" + StressRoomId(k)).SetBool("IsUnlocked", true);
        if (auto* firstTime = m_runtime.assets().Find<PPrefBool>("ftue_is_first_time_user"))
            firstTime->Set(false);
        for (const char* paper : {"guest_paper_consume_count", "vip_paper_consume_count"})
            if (auto* use = m_runtime.assets().Find<IntVariable>(paper))
                use->SetValue(0);
        if (auto* delay = m_runtime.assets().Find<FloatVariable>("guest_spawn_delay_time"))
            delay->SetValue(delay->Value() * kLevelRooms / static_cast<float>(rooms));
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
    std::optional<Janitor> m_janitor;
    CustomerManager* m_customers = nullptr;
    bool m_loaded = false;
};

void BM_Level(benchmark::State& state, bool render, Play play, int stressRooms) {
    if (render && !Device()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    Level level(render, play, stressRooms);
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
    if (play != Play::Circle) {
        state.counters["customers"] = level.customers();
        state.counters["chains"] = level.chains();
    }
}

// Counts the heap allocations made between its opening and its closing stage marks.
class AllocationSpan {
public:
    class Mark final : public engine::FrameSystem {
    public:
        Mark(AllocationSpan& span, bool opens) : m_span(span), m_opens(opens) {}
        void RunStage(engine::FrameStage, engine::Scene&) override {
            if (m_opens)
                m_span.m_openedAt = bench::AllocationCount();
            else
                m_span.m_made += bench::AllocationCount() - m_span.m_openedAt;
        }

    private:
        AllocationSpan& m_span;
        bool m_opens;
    };
    Mark& opening() { return m_opening; }
    Mark& closing() { return m_closing; }
    uint64_t TakeMade() { return std::exchange(m_made, 0); }

private:
    Mark m_opening{*this, true}, m_closing{*this, false};
    uint64_t m_openedAt = 0, m_made = 0;
};

// The autoplay run from an empty save, frames 300 to 10,000 (about the first two and a half
// simulated minutes, rooms bought as the bot earns them): the heap allocations of each frame, those
// of frames where a customer was spawned, and those of the storage sealing the saves that changed
// in a frame (a fee paid, a pile collected, a roll filled), apart from the others.
void BM_AutoplayAllocations(benchmark::State& state) {
    constexpr int kFirstFrame = 300;
    constexpr int kLastFrame = 10000;
    for (auto _ : state) {
        state.PauseTiming();
        bench::BenchDirectory data;
        engine::ScopedInput input;
        engine::LevelRuntimeOptions options;
        options.content = PLUMBROOK_CONTENT_DIR;
        options.dataDirectory = data.Path();
        options.headlessFrameDelta = kFrameDelta;
        engine::LevelRuntime runtime(std::move(options));
        if (!runtime.contentReport().errors.empty()) {
            state.SkipWithError("the content did not load");
            return;
        }
        autoplay::AutoplayBot bot(runtime.assets());
        engine::InputFeed feed(engine::Input(), bot);
        AllocationSpan saving;
        engine::Scene& scene = runtime.Open();
        bot.Attach(scene);
        scene.AddSystem(engine::FrameStage::Input, feed);
        // Around the storage's own flush, which the runtime adds at the end of the frame.
        scene.AddSystem(engine::FrameStage::FrameEnd, saving.opening());
        if (!runtime.Load([&](engine::Scene& level) {
                level.AddSystem(engine::FrameStage::FrameEnd, saving.closing());
            })) {
            state.SkipWithError("the level did not load");
            return;
        }
        auto* customers = scene.FindObjectOfType<CustomerManager>(true);
        state.ResumeTiming();
        uint64_t steady = 0, spawning = 0, spawnFrames = 0, allocatingFrames = 0, saved = 0, savingFrames = 0;
        for (int frame = 1; frame <= kLastFrame && bot.state() == autoplay::RunState::Playing; ++frame) {
            const size_t before = customers ? customers->customersInQueue() : 0;
            const uint64_t count = bench::AllocationCount();
            runtime.host().Step(kFrameDelta);
            bot.AfterFrame(static_cast<uint64_t>(frame), std::numeric_limits<double>::max());
            const uint64_t sealing = saving.TakeMade();
            const uint64_t made = bench::AllocationCount() - count - sealing;
            if (frame < kFirstFrame)
                continue;
            saved += sealing;
            savingFrames += sealing > 0 ? 1 : 0;
            if (customers && customers->customersInQueue() > before) {
                spawning += made;
                ++spawnFrames;
            } else {
                steady += made;
                allocatingFrames += made > 0 ? 1 : 0;
            }
        }
        const double frames = kLastFrame - kFirstFrame + 1;
        state.counters["allocs_per_frame_without_spawns"] =
            static_cast<double>(steady) / (frames - spawnFrames);
        state.counters["frames_allocating_without_spawns"] = static_cast<double>(allocatingFrames);
        state.counters["allocs_per_spawn_frame"] =
            spawnFrames ? static_cast<double>(spawning) / spawnFrames : 0.0;
        state.counters["spawn_frames"] = static_cast<double>(spawnFrames);
        state.counters["allocs_per_saving_frame"] =
            savingFrames ? static_cast<double>(saved) / savingFrames : 0.0;
        state.counters["saving_frames"] = static_cast<double>(savingFrames);
        state.counters["rooms_bought"] = static_cast<double>(
            std::count_if(bot.roomTimes().begin(), bot.roomTimes().end(), [](double t) { return t >= 0.0; }));
    }
}

} // namespace

int main(int argc, char** argv) {
    RegisterGameTypes(engine::TypeRegistry::Global());
    benchmark::RegisterBenchmark("Level/rendered_1280x720", BM_Level, true, Play::Circle, 0)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Level/no_rendering", BM_Level, false, Play::Circle, 0)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    // The bot playing all eight rooms with their customers, as an autoplay run does (no drawing).
    benchmark::RegisterBenchmark("Level/autoplay_eight_rooms", BM_Level, false, Play::Autoplay, 0)
        ->UseRealTime()
        ->Iterations(9700)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Level/autoplay_allocations", BM_AutoplayAllocations)
        ->UseRealTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    // The cost of a frame grows with the rooms open, and no faster.
    for (const int rooms : {10, 100})
        benchmark::RegisterBenchmark(("Level/stress_" + std::to_string(rooms) + "_rooms").c_str(), BM_Level,
                                     false, Play::Stress, rooms)
            ->UseRealTime()
            ->Iterations(3000)
            ->Unit(benchmark::kMillisecond);
    return bench::RunBenchmarks(argc, argv, {{"Level/stress_100_rooms", "Level/stress_10_rooms", 11.0}});
}
