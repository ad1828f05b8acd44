#pragma once
// A level as every entry point runs it (the game, the render tool, the scene tests, the level
// benchmark, the crash writer): the storage on a data folder, the analytics outbox and remote
// settings beside it, the content's assets, the graphics device and renderer (when drawing), the
// audio, the host with one level scene, the physics world and the storage written behind at the end
// of every frame. Each entry point picks what differs through LevelRuntimeOptions.
//
// Made in three steps, so that callers can act between them, in this order:
//   the constructor  storage, analytics, remote settings, assets (loaded), device, renderer, audio;
//   Open             the host on the given platform (headless without one) and its empty level;
//   Load             the engine's systems, then the level's scene file.
// Systems a caller adds to scene() before Load run before the engine's in each stage; the hook Load
// takes runs between the engine's systems and the scene file.
//
// Run-wide state: the runtime's storage, analytics sink and SDKs, remote settings, assets, audio and
// renderer are its own, made current as it is made and bound to its host (Host::Bind), so two
// runtimes in one process each run on theirs while their hosts step in turn.
//
// Teardown is the members' destruction, the reverse of the above: the level and host first, so
// that components may still save, play and draw from their OnDestroy. Runtimes alive at once go in
// the reverse order of making.

#include "engine/audio/AudioSystem.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/Json.h"
#include "engine/core/Scene.h"
#include "engine/host/Host.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/AnalyticsSdk.h"
#include "engine/services/RemoteSettings.h"
#include "engine/storage/Storage.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct LevelRuntimeOptions {
    enum class Drawing {
        None,     // no device, no renderer
        Headless, // an offscreen GL context
        Window,   // a window; headless with one warning when none opens
    };
    enum class Sound {
        Silent, // the null backend, without a word
        // SDL2_mixer when there is a window or SDL_AUDIODRIVER names a driver ("disk" captures a
        // headless run); otherwise, or when no device opens, the null backend and one log line.
        Device,
    };

    std::filesystem::path content;
    std::filesystem::path dataDirectory;
    std::filesystem::path scene = "scenes/level.json"; // within content
    // A level made in code (the stress levels), loaded in place of the scene file and named by `scene`.
    std::optional<Json> sceneDocument;
    Drawing drawing = Drawing::None;
    // Drawn on instead of a device of its own (the benchmarks share one); not owned.
    GraphicsDevice* device = nullptr;
    GraphicsDeviceOptions deviceOptions;
    // Applied after the content's "render_quality" settings were resolved.
    std::function<void(RenderQuality&)> adjustQuality;
    Sound sound = Sound::Silent;
    float headlessFrameDelta = 1.0f / 60.0f;
};

class LevelRuntime {
public:
    explicit LevelRuntime(LevelRuntimeOptions options);
    ~LevelRuntime();
    LevelRuntime(const LevelRuntime&) = delete;
    LevelRuntime& operator=(const LevelRuntime&) = delete;

    // Makes the host and its level; a headless platform with the options' frame delta when null.
    Scene& Open(std::unique_ptr<Platform> platform = nullptr);
    // False when the scene file cannot be read or is not a scene; the problems in its content are
    // in loadErrors() (each one log line already), and the level plays without what they spoil.
    bool Load(const std::function<void(Scene&)>& withEngineSystems = {});

    const LevelRuntimeOptions& options() const { return m_options; }
    Storage& storage() { return m_storage.storage(); }
    AssetDatabase& assets() { return m_assets; }
    const ContentReport& contentReport() const { return m_contentReport; }
    const std::vector<std::string>& loadErrors() const { return m_loadErrors; }
    // Null without drawing, or when no GL context could be made (deviceError() says why).
    GraphicsDevice* device() { return m_device; }
    const std::string& deviceError() const { return m_deviceError; }
    bool windowed() const { return m_device && !m_device->headless(); }
    RenderSystem* renderer() { return m_renderer.get(); }
    AudioSystem& audio() { return m_audio->system(); }
    Host& host() { return *m_host; }
    Scene& scene() { return *m_scene; }

    // A headless run's frames and application events, as HeadlessRunner gives them.
    void RunFrames(uint64_t count) { m_host->RunFrames(count); }
    void Pause() { m_host->SendApplicationPause(true); }
    void Resume() { m_host->SendApplicationPause(false); }
    void Quit() { m_host->SendApplicationQuit(); }

private:
    void OpenDevice();
    std::unique_ptr<AudioBackend> MakeAudioBackend() const;

    // The active host's objects stay its own while this runtime installs its own (Host::Bind).
    struct ActiveHostReleased {
        ActiveHostReleased() { Host::ReleaseActive(); }
    } m_activeHostReleased;
    LevelRuntimeOptions m_options;
    ScopedStorage m_storage;
    OutboxSink m_analytics;
    ScopedCurrent<AnalyticsSink, ExchangeAnalyticsSink> m_analyticsCurrent{&m_analytics};
    AppEventsSdk m_appEvents;
    ScopedCurrent<AppEventsSdk, AppEventsSdk::ExchangeInstance> m_appEventsCurrent{&m_appEvents};
    ProgressionSdk m_progression;
    ScopedCurrent<ProgressionSdk, ProgressionSdk::ExchangeInstance> m_progressionCurrent{&m_progression};
    RemoteSettings m_remoteSettings;
    ScopedCurrent<RemoteSettings, RemoteSettings::ExchangeInstance> m_remoteSettingsCurrent{
        &m_remoteSettings};
    AssetDatabase m_assets;
    ScopedCurrent<AssetDatabase, AssetDatabase::ExchangeCurrent> m_assetsCurrent{&m_assets};
    ContentReport m_contentReport;
    std::unique_ptr<GraphicsDevice> m_ownDevice;
    GraphicsDevice* m_device = nullptr;
    std::string m_deviceError;
    std::unique_ptr<RenderSystem> m_renderer;
    std::optional<ScopedAudio> m_audio;
    StorageFlushSystem m_storageFlush;
    std::unique_ptr<Host> m_host;
    Scene* m_scene = nullptr;
    std::optional<ScopedCurrent<Scene, Scene::ExchangeCurrent>> m_sceneCurrent;
    std::vector<std::string> m_loadErrors;
};

} // namespace engine
