/*
 * Builds what a level needs around it, then hands it to a host. The constructor fills the members
 * that the host will point to, Open binds their addresses to a new Host, and Load registers the
 * frame systems and reads the scene through the pointer Open set, so it cannot come first.
 * m_device decides the drawing path: while it is null no renderer is made, and Load adds nothing
 * to the Render stage.
 */
#include "engine/host/LevelRuntime.h"

#include "engine/content/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderQuality.h"
#include "engine/ui/EventSystem.h"

#include <cstdlib>
#include <system_error>

namespace engine {

namespace {
// The data folder exists before anything is opened in it.
const std::filesystem::path& Created(const std::filesystem::path& directory) {
    // With an error_code the call does not throw on a file system error, and a folder that already
    // exists is no error.
    std::error_code ignored;
    std::filesystem::create_directories(directory, ignored);
    return directory;
}
} // namespace

// m_options is declared before the storage and the sink, so it is filled when they read
// dataDirectory from it; the parameter has been moved from by then.
LevelRuntime::LevelRuntime(LevelRuntimeOptions options)
    : m_options(std::move(options)), m_storage(Created(m_options.dataDirectory)),
      m_analytics(m_options.dataDirectory / "analytics_outbox.jsonl") {
    m_remoteSettings.SetSource(m_options.dataDirectory / "remote_settings.json");
    m_contentReport = m_assets.LoadDirectory(m_options.content); // each problem is one log line already
    // Comes before the renderer and the audio, since MakeAudioBackend asks windowed(), which reads
    // m_device.
    OpenDevice();
    if (m_device) {
        RenderQuality quality = RenderQuality::Default();
        // Needs the assets loaded above; content without this asset keeps the default quality.
        if (auto* settings = m_assets.Find<RenderQualitySettings>("render_quality"))
            quality = settings->Resolve();
        if (m_options.adjustQuality)
            m_options.adjustQuality(quality);
        m_renderer = std::make_unique<RenderSystem>(*m_device, m_options.content / "shaders", quality);
    }
    m_audio.emplace(MakeAudioBackend());
}

LevelRuntime::~LevelRuntime() = default;

void LevelRuntime::OpenDevice() {
    using Drawing = LevelRuntimeOptions::Drawing;
    if (m_options.drawing == Drawing::None)
        return;
    // A borrowed device leaves m_ownDevice empty, so destroying the runtime does not destroy the
    // caller's device.
    if (m_options.device) {
        m_device = m_options.device;
        return;
    }
    GraphicsDeviceOptions deviceOptions = m_options.deviceOptions;
    deviceOptions.headless = m_options.drawing == Drawing::Headless;
    m_ownDevice = GraphicsDevice::Create(deviceOptions, m_deviceError);
    // Only a Window request gets a second try; a failed Headless one leaves m_device null. The
    // changes go to a local copy, so options() still reports what was asked for.
    if (!m_ownDevice && !deviceOptions.headless) {
        Log::Warning("no window (" + m_deviceError + "); running headless");
        deviceOptions.headless = true;
        deviceOptions.vsync = false;
        m_ownDevice = GraphicsDevice::Create(deviceOptions, m_deviceError);
    }
    m_device = m_ownDevice.get();
}

std::unique_ptr<AudioBackend> LevelRuntime::MakeAudioBackend() const {
    if (m_options.sound == LevelRuntimeOptions::Sound::Silent)
        return MakeNullAudioBackend();
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // A window is enough whatever the variable holds; a variable set to an empty string counts as
    // unset.
    if (windowed() || (driver && *driver))
        return MakeSdlMixerAudioBackend();
    Log::Info("audio: no window, the game plays silently (SDL_AUDIODRIVER chooses a driver)");
    return MakeNullAudioBackend();
}

Scene& LevelRuntime::Open(std::unique_ptr<Platform> platform) {
    m_host = std::make_unique<Host>(std::move(platform), m_options.headlessFrameDelta);
    m_scene = &m_host->AddLevel();
    m_sceneCurrent.emplace(m_scene);
    Host& host = *m_host;
    // The host gets plain pointers to members declared before m_host, which therefore outlive it.
    host.Bind<Scene, Scene::ExchangeCurrent>(m_scene);
    host.Bind<Storage, ExchangeStorage>(&m_storage.storage());
    host.Bind<AnalyticsSink, ExchangeAnalyticsSink>(&m_analytics);
    host.Bind<AppEventsSdk, AppEventsSdk::ExchangeInstance>(&m_appEvents);
    host.Bind<ProgressionSdk, ProgressionSdk::ExchangeInstance>(&m_progression);
    host.Bind<RemoteSettings, RemoteSettings::ExchangeInstance>(&m_remoteSettings);
    host.Bind<AssetDatabase, AssetDatabase::ExchangeCurrent>(&m_assets);
    host.Bind<AudioSystem, ExchangeAudio>(&m_audio->system());
    host.Bind<RenderSystem, RenderSystem::ExchangeCurrent>(m_renderer.get());
    // Made by the level's content; the host keeps whichever is current when another host runs.
    host.Bind<EventSystem, EventSystem::ExchangeCurrent>(nullptr);
    host.MakeActive();
    return *m_scene;
}

bool LevelRuntime::Load(const std::function<void(Scene&)>& withEngineSystems) {
    Scene& scene = *m_scene;
    // Sound does not depend on where things are, so it may advance before the physics write-back.
    scene.AddSystem(FrameStage::PreRender, m_audio->system());
    scene.CreateSystem<PhysicsWorld>(scene);
    if (m_renderer)
        scene.AddSystem(FrameStage::Render, *m_renderer);
    scene.AddSystem(FrameStage::FrameEnd, m_storageFlush);
    if (withEngineSystems)
        withEngineSystems(scene);
    SceneLoader loader(scene, m_assets);
    // The generic form has forward slashes on every platform, so the scene's name does not vary
    // with the system.
    const std::string sceneName = m_options.scene.generic_string();
    const bool loaded = m_options.sceneDocument
                            ? loader.LoadDocument(*m_options.sceneDocument, sceneName)
                            : loader.LoadFile(m_options.content / m_options.scene, sceneName);
    // Copied on success too, because a level can load and still have problems in its content.
    m_loadErrors = loader.errors();
    return loaded;
}

} // namespace engine
