#include "app/Game.h"

#include "GameTypes.h"
#include "app/AutoQuality.h"
#include "app/FrameLimiter.h"
#include "app/SavingNotice.h"
#include "autoplay/AutoplayBot.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/host/Host.h"
#include "engine/host/LevelRuntime.h"
#include "engine/input/InputFeed.h"
#include "engine/input/SdlInputSource.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/AnalyticsSdk.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/Storage.h"
#include "settings/GameSettings.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#ifndef PLUMBROOK_DEFAULT_CONTENT_DIR
#define PLUMBROOK_DEFAULT_CONTENT_DIR "content"
#endif

namespace app {

namespace {

constexpr float kHeadlessFrameDelta = 1.0f / 60.0f;
constexpr const char* kLevelScene = "scenes/level.json";
// A browser calls each frame when the display is ready for one; sleeping to a cap would only stall it.
#ifdef __EMSCRIPTEN__
constexpr bool kPacedByPage = true;
#else
constexpr bool kPacedByPage = false;
#endif

// An autoplay run without --seconds gives up after this much simulated time.
constexpr double kAutoplayTimeBound = 3600.0;

std::atomic<bool> g_quitRequested{false};
std::atomic<bool> g_dumpRequested{false};

// A source for runs without a window and without a recording: nothing happens.
class NoInput final : public engine::InputSource {
public:
    void Poll(uint64_t, std::vector<engine::InputEvent>&) override {}
};

// The machine as the game sees it: the window (when there is one) with its events, or a recording
// being replayed; the frame clock (real time between windowed frames, a fixed step headless, as fast
// as possible); the switch to the background; and the recording of this run's input.
class GamePlatform final : public engine::Platform {
public:
    // Both pointers may be null, but a window comes only with a device: PollEvents uses m_device
    // unchecked once m_window is set.
    GamePlatform(engine::GraphicsDevice* device, engine::SdlInputSource* window, engine::InputSource& source)
        : m_device(device), m_window(window), m_source(source) {}

    bool PollEvents(uint64_t frame, std::vector<engine::InputEvent>& events) override {
        const size_t first = events.size();
        m_source.Poll(frame, events);
        if (m_recording)
            for (size_t i = first; i < events.size(); ++i)
                m_record.Add(frame, events[i]);
        if (m_window) {
            if (m_window->TakeWindowResized()) {
                m_device->RefreshDrawableSize();
                m_window->SetScreenSize({m_device->width(), m_device->height()});
            }
            m_inBackground = !m_window->windowShown();
            if (m_window->quitRequested())
                return false;
        }
        return !g_quitRequested;
    }
    bool deliversInput() const override { return true; }
    void Present() override {
        if (m_device)
            m_device->Present();
        m_limiter.Wait();
    }
    float FrameDelta() override {
        if (!m_window)
            return kHeadlessFrameDelta;
        const Clock::time_point now = Clock::now();
        const float delta = std::chrono::duration<float>(now - m_last).count();
        m_last = now;
        return delta;
    }
    bool hasWindow() const override { return m_window != nullptr; }
    bool isInBackground() const override { return m_inBackground; }

    void StartRecording() { m_recording = true; }
    void SetFrameCap(int framesPerSecond) { m_limiter.SetCap(framesPerSecond); }
    const FrameLimiter& limiter() const { return m_limiter; }
    const engine::InputRecording& recording() const { return m_record; }

private:
    using Clock = std::chrono::steady_clock;
    engine::GraphicsDevice* m_device;
    engine::SdlInputSource* m_window;
    engine::InputSource& m_source;
    engine::InputRecording m_record;
    FrameLimiter m_limiter;
    Clock::time_point m_last = Clock::now();
    bool m_recording = false;
    bool m_inBackground = false;
};

bool HasDisplay() {
#ifdef __EMSCRIPTEN__
    return true; // the page's canvas
#else
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
#endif
}

// An explicit folder wins even if it holds no level; RunGame reports that. Next comes "content"
// under the working directory, then the default fixed at build time.
std::filesystem::path ContentDirectory(const Options& options) {
    if (options.contentDir)
        return *options.contentDir;
    if (std::filesystem::exists(std::filesystem::path("content") / kLevelScene))
        return "content";
    return PLUMBROOK_DEFAULT_CONTENT_DIR;
}

// --fresh plays on an empty data folder of its own, so saved progress is neither read nor touched.
class DataFolder {
public:
    explicit DataFolder(const Options& options) {
        if (!options.fresh) {
            m_path = engine::ResolveDataDirectory(options.dataDir);
            return;
        }
        m_fresh.emplace("plumbrook-fresh");
        m_path = m_fresh->path();
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::optional<engine::TemporaryDataDirectory> m_fresh;
    std::filesystem::path m_path;
};

// The state dump goes to a file, or to standard output for "-"; the run's CSV and chart of an
// autoplay run go beside the dump's file (into the working folder for "-"), and nowhere without a
// dump.
void WriteStateDump(const std::string& target, const nlohmann::json& dump) {
    if (target == "-") {
        std::fputs((dump.dump(2) + "\n").c_str(), stdout);
        std::fflush(stdout);
        return;
    }
    std::ofstream out(target);
    out << dump.dump(2) << "\n";
    if (!out)
        engine::Log::Error(target + ": cannot write the state dump");
}

std::optional<std::filesystem::path> RunChartBase(const std::optional<std::string>& dump) {
    if (!dump)
        return std::nullopt;
    if (*dump == "-")
        return std::filesystem::path("autoplay-run");
    std::filesystem::path base(*dump);
    return base.replace_extension().string() + "-run";
}

} // namespace

void RequestQuit() {
    g_quitRequested = true;
}

void RequestStateDump() {
    g_dumpRequested = true;
}

// The locals of one run, kept between frames so that a page's frame callback can step it too. The
// members are declared in the order they are made, so they go in the reverse: the level runtime
// (and with it the host and the level) before the data folder it saves into, and after what plays
// in its level.
struct GameRun::Session final : engine::FrameSystem {
    explicit Session(const Options& runOptions) : options(runOptions) {}
    std::optional<RunResult> Start();
    // The game's part of each frame: before the level's systems at Input, after the storage's
    // write-behind at FrameEnd.
    void RunStage(engine::FrameStage stage, engine::Scene& scene) override;
    void BeforeFrame();
    void AfterFrame(engine::Scene& scene);
    RunResult Finish();
    void DumpState();
    void End(std::optional<RunResult> result = std::nullopt);

    const Options options;
    std::filesystem::path content;
    std::optional<engine::InputRecording> replay;
    std::optional<DataFolder> dataFolder;
    engine::SdlInputSource windowInput;
    NoInput noInput;
    std::unique_ptr<engine::RecordedInputSource> replayInput;
    std::optional<engine::LevelRuntime> runtime;
    // The bot also reads the state for a dump of a run that a person or a recording plays.
    std::optional<autoplay::AutoplayBot> bot;
    GamePlatform* platform = nullptr;
    engine::Host* host = nullptr;
    std::optional<SavingNotice> notice;
    const GameSettings* settings = nullptr;
    QualityDriver qualityDriver;
    bool windowed = false;
    bool wasInBackground = false;
    double runSeconds = 0.0;
    uint64_t frame = 0;
    std::optional<RunResult> ended; // set when the run stopped before its frames or in one
};

void GameRun::Session::DumpState() {
    if (options.dumpState && bot->Bind())
        WriteStateDump(*options.dumpState, bot->DumpState(frame));
}

std::optional<RunResult> GameRun::Session::Start() {
    g_quitRequested = false;
    g_dumpRequested = false;
    content = ContentDirectory(options);
    if (!std::filesystem::exists(content / kLevelScene))
        return RunResult{1, "no game content at " + content.string() + " (give its folder with --content)"};

    if (options.replay) {
        replay = engine::InputRecording::Load(*options.replay);
        if (!replay)
            return RunResult{1, "cannot replay " + options.replay->string() + " (see the line above)"};
    }

    dataFolder.emplace(options);
    if (dataFolder->path().empty())
        return RunResult{1, "cannot make a fresh data folder"};

    RegisterGameTypes(engine::TypeRegistry::Global());
    const bool headless = options.headless || options.autoplay || !HasDisplay();
    // Every run starts its draws alike, so a recorded run replays as it was played.
    engine::Random::Seed(options.autoplaySeed);
    using Drawing = engine::LevelRuntimeOptions::Drawing;
    engine::LevelRuntimeOptions runtimeOptions;
    runtimeOptions.content = content;
    runtimeOptions.dataDirectory = dataFolder->path();
    runtimeOptions.scene = kLevelScene;
    // An autoplay run draws only for a screenshot: it plays hundreds of times faster than real time.
    runtimeOptions.drawing = options.autoplay && !options.screenshot ? Drawing::None
                             : headless                              ? Drawing::Headless
                                                                     : Drawing::Window;
    runtimeOptions.deviceOptions.width = options.width;
    runtimeOptions.deviceOptions.height = options.height;
    runtimeOptions.deviceOptions.vsync = !headless;
    runtimeOptions.sound = engine::LevelRuntimeOptions::Sound::Device;
    runtimeOptions.headlessFrameDelta = kHeadlessFrameDelta;
    runtime.emplace(std::move(runtimeOptions));
    engine::GraphicsDevice* device = runtime->device();
    if (!device && options.screenshot)
        return RunResult{3, "cannot draw a screenshot: no OpenGL context (" + runtime->deviceError() + ")"};
    if (!device && !options.autoplay)
        engine::Log::Warning("no OpenGL context (" + runtime->deviceError() +
                             "); the game runs without drawing");

    engine::InputSource* source = &noInput;
    windowed = runtime->windowed();
    if (options.autoplay || options.dumpState)
        bot.emplace(runtime->assets());
    if (options.autoplay) {
        source = &*bot;
    } else if (replay) {
        replayInput = std::make_unique<engine::RecordedInputSource>(std::move(*replay));
        source = replayInput.get();
    } else if (windowed) {
        windowInput.SetScreenSize({device->width(), device->height()});
        source = &windowInput;
    }
    auto ownedPlatform = std::make_unique<GamePlatform>(device, windowed ? &windowInput : nullptr, *source);
    platform = ownedPlatform.get();
    if (options.record)
        platform->StartRecording();
    engine::Scene& scene = runtime->Open(std::move(ownedPlatform));
    host = &runtime->host();
    if (bot)
        bot->Attach(scene);
    scene.AddSystem(engine::FrameStage::Input, *this);
    if (!runtime->Load(
            [this](engine::Scene& level) { level.AddSystem(engine::FrameStage::FrameEnd, *this); }))
        return RunResult{1, "cannot load " + (content / kLevelScene).string() + " (see the lines above)"};
    notice.emplace(scene, runtime->assets());
    settings = runtime->assets().Find<GameSettings>("game_settings");
    return std::nullopt;
}

void GameRun::Session::RunStage(engine::FrameStage stage, engine::Scene& scene) {
    if (stage == engine::FrameStage::Input)
        BeforeFrame();
    else
        AfterFrame(scene);
}

void GameRun::Session::BeforeFrame() {
    engine::AppEventsSdk::Instance().Pump();
    // A window holds the player's frame cap; a run without one goes as fast as it can, and a page's
    // frames come at the display's pace.
    const int cap = !windowed || kPacedByPage ? 0
                    : settings                ? settings->frameCap()
                                              : GameSettings::kDefaultFrameCap;
    platform->SetFrameCap(cap);
    if (engine::RenderSystem* renderer = runtime->renderer())
        qualityDriver.Frame(*renderer, settings ? settings->renderQuality() : renderer->quality().name,
                            platform->limiter().lastWorkSeconds(), cap);
}

void GameRun::Session::AfterFrame(engine::Scene& scene) {
    if (host->inBackground() != wasInBackground) {
        wasInBackground = host->inBackground();
        engine::FlushStorage(); // going to the background writes what is saved, at once
    }
    ++frame;
    if (g_dumpRequested.exchange(false))
        DumpState();
    if (options.autoplay) {
        bot->AfterFrame(frame, options.seconds.value_or(kAutoplayTimeBound));
        if (bot->state() != autoplay::RunState::Playing)
            End();
    }
    // Save files are opened as the level starts, so this is asked after every frame.
    engine::Storage& stores = runtime->storage();
    if (windowed && !notice->shown() && !stores.SavesEverything())
        if (std::optional<engine::Storage::SavingProblem> problem = stores.savingProblem())
            notice->Show(problem->reason, problem->otherInstance);
    // Paused time counts too, so a run that ends paused still ends.
    runSeconds += scene.time().unscaledDeltaTime;
    if (!options.autoplay && options.seconds && runSeconds >= *options.seconds)
        End();
    if (engine::GraphicsDevice* device = runtime->device(); device && device->contextLost())
        End(RunResult{4, "the OpenGL context was lost"});
}

void GameRun::Session::End(std::optional<RunResult> result) {
    if (result)
        ended = std::move(result);
    host->RequestQuit();
}

RunResult GameRun::Session::Finish() {
    if (ended)
        return *ended;
    host->SendApplicationQuit();
    const bool flushed = engine::FlushStorage();
    DumpState();
    if (windowed)
        engine::Log::Info("frames per second: " + std::to_string(platform->limiter().framesPerSecond()));

    RunResult result;
    engine::RenderSystem* renderer = runtime->renderer();
    if (options.screenshot && renderer) {
        if (renderer->SaveScreenshot(options.screenshot->string()))
            result.message = "screenshot written to " + options.screenshot->string();
        else
            result = {1, "cannot write the screenshot " + options.screenshot->string()};
    }
    if (options.record && !platform->recording().Save(*options.record))
        result = {1, "cannot write the recording " + options.record->string()};
    if (options.autoplay && result.exitCode == 0) {
        std::string bought = "autoplay rooms bought at t=";
        for (double t : bot->roomTimes())
            bought += (bought.back() == '=' ? "" : ",") +
                      (t < 0.0 ? std::string("-") : std::to_string(std::lround(t)));
        std::printf("%s\n%s\n", bot->endLine().c_str(), bought.c_str());
        std::fflush(stdout);
        if (const std::optional<std::filesystem::path> chart = RunChartBase(options.dumpState))
            if (!bot->WriteRun(*chart))
                engine::Log::Error(chart->string() + ".csv: cannot write the autoplay run");
        if (bot->exitCode() != 0)
            result.exitCode = bot->exitCode();
    }
    if (result.exitCode == 0) {
        engine::Storage& stores = runtime->storage();
        if (std::optional<engine::Storage::SavingProblem> problem = stores.savingProblem())
            result = {kNotSavedExitCode, "progress of this run was not saved: " + problem->reason};
        else if (!flushed)
            result = {kNotSavedExitCode,
                      "the last progress of this run could not be written (see the lines above)"};
    }
    return result;
}

GameRun::GameRun(const Options& options) : m_session(std::make_unique<Session>(options)) {
    m_session->ended = m_session->Start();
}

GameRun::~GameRun() = default;

bool GameRun::Frame() {
    if (!host())
        return false;
    return m_session->host->Step(m_session->platform->FrameDelta());
}

RunResult GameRun::Finish() {
    return m_session->Finish();
}

engine::Host* GameRun::host() {
    return m_session->ended ? nullptr : m_session->host;
}

RunResult RunGame(const Options& options) {
    GameRun run(options);
    if (engine::Host* host = run.host())
        host->Run();
    return run.Finish();
}

} // namespace app
