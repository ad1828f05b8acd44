/*
 * Drives the frame loop and looks after the scenes and run-wide pointers it depends on. Each step
 * makes this host's bindings current, polls the platform, forwards a background change, feeds
 * input, steps the scenes, presents if due and then runs the queued level changes. The active host
 * is one process-wide pointer, and switching hosts swaps the bound module pointers. The stepping
 * flag decides whether loading or unloading a level acts at once or waits for the end of the
 * frame.
 */
#include "engine/host/Host.h"

#include "engine/core/Scene.h"
#include "engine/input/InputFeed.h"

#include <algorithm>

namespace engine {

// Returning true means a headless run ends only by its frame count or a quit request.
bool HeadlessPlatform::PollEvents(uint64_t frame, std::vector<InputEvent>& events) {
    if (m_source)
        m_source->Poll(frame, events);
    return true;
}

namespace {
Host* g_active = nullptr;
} // namespace

Host::Host(std::unique_ptr<Platform> platform, float headlessFrameDelta)
    : m_platform(platform ? std::move(platform) : std::make_unique<HeadlessPlatform>(headlessFrameDelta)),
      m_persistent(MakeScene()) {
    Bind<InputState, ExchangeInput>(&m_input);
}

Host* Host::Active() {
    return g_active;
}

void Host::KeepCurrentObjects() {
    for (Binding& binding : m_bindings) {
        // The exchange function is the only way to read a module's pointer, so it is set to null
        // to learn the old value, then put back.
        binding.object = binding.exchange(nullptr);
        binding.exchange(binding.object);
    }
}

void Host::ReleaseActive() {
    if (!g_active)
        return;
    g_active->KeepCurrentObjects();
    g_active = nullptr;
}

void Host::MakeActive() {
    if (g_active == this)
        return;
    if (g_active) {
        // The outgoing host's pointers must be recorded before the loop below overwrites them.
        ReleaseActive();
        for (const Binding& binding : m_bindings)
            binding.exchange(binding.object);
    } else {
        // The first host to run adopts what is current, so a test's Scoped* helpers stay in place.
        KeepCurrentObjects();
    }
    g_active = this;
}

InputState& Host::input() {
    MakeActive();
    return Input();
}

Host::~Host() {
    // Attached scenes are owned elsewhere, so they are only detached; each must still exist at
    // this point.
    for (Scene* scene : m_attached)
        scene->SetHost(nullptr);
    while (!m_levels.empty())
        ReleaseLevel(m_levels.size() - 1);
    m_persistent->Unload();
    m_persistent.reset();
    if (g_active == this)
        g_active = nullptr;
}

void Host::ReleaseLevel(size_t index) {
    // The local owner keeps the scene alive through its unload hooks and destroys it on return.
    std::unique_ptr<Scene> level = std::move(m_levels[index]);
    m_levels.erase(m_levels.begin() + static_cast<std::ptrdiff_t>(index));
    level->Unload();
}

std::unique_ptr<Scene> Host::MakeScene() {
    auto scene = std::make_unique<Scene>();
    scene->SetHost(this);
    return scene;
}

Scene& Host::AddLevel() {
    return *m_levels.emplace_back(MakeScene());
}

Scene* Host::LoadLevel(std::function<void(Scene&)> build) {
    if (m_stepping) {
        m_pendingChanges.emplace_back([this, build = std::move(build)] { DoLoadLevel(build); });
        return nullptr;
    }
    DoLoadLevel(build);
    return m_levels.back().get();
}

void Host::DoLoadLevel(const std::function<void(Scene&)>& build) {
    // Marked objects must leave before the levels holding them are released.
    for (const auto& level : m_levels)
        KeepMarkedObjects(*level);
    while (!m_levels.empty())
        ReleaseLevel(m_levels.size() - 1);
    Scene& level = AddLevel();
    if (build)
        build(level);
}

namespace {
// Searches the whole subtree, so a root counts even if only a deep descendant is marked.
bool AnyKeptIn(const GameObject& object) {
    if (object.keepAcrossScenes())
        return true;
    const auto& children = object.transform().children();
    return std::any_of(children.begin(), children.end(),
                       [](const Transform* child) { return AnyKeptIn(child->gameObject()); });
}
} // namespace

void Host::KeepMarkedObjects(Scene& level) {
    std::vector<GameObject*> roots;
    level.GetRootObjects(roots);
    for (GameObject* root : roots)
        if (AnyKeptIn(*root))
            level.MoveToScene(*root, *m_persistent);
}

void Host::AttachScene(Scene& scene) {
    scene.SetHost(this);
    m_attached.push_back(&scene);
}

void Host::UnloadLevel(Scene& level) {
    // Looks the level up by address when it runs, since earlier queued changes may have shifted
    // indices; a level already gone is ignored.
    const auto unload = [this, scene = &level] {
        for (size_t i = 0; i < m_levels.size(); ++i)
            if (m_levels[i].get() == scene) {
                ReleaseLevel(i);
                return;
            }
    };
    if (m_stepping)
        m_pendingChanges.emplace_back(unload);
    else
        unload();
}

template <class Send> void Host::ForEachScene(Send&& send) {
    send(*m_persistent);
    // Indexed, because a hook may add a level and reallocate the list; that level is then visited
    // in the same pass.
    for (size_t i = 0; i < m_levels.size(); ++i)
        send(*m_levels[i]);
    for (Scene* scene : m_attached)
        send(*scene);
}

bool Host::Step(float unscaledDelta) {
    MakeActive();
    ++m_frame;
    m_frameEvents.clear();
    const bool goOn = m_platform->PollEvents(m_frame, m_frameEvents);
    if (m_platform->isInBackground() != m_inBackground) {
        m_inBackground = !m_inBackground;
        SendApplicationPause(m_inBackground);
    }
    if (m_platform->deliversInput()) {
        InputState& input = Input();
        input.BeginFrame();
        for (const InputEvent& event : m_frameEvents)
            input.Apply(event);
    }
    // The frame number starts at 1, so interval 3 renders frames 3, 6 and 9; zero is tested first
    // to avoid a modulo by zero.
    const bool render = m_renderInterval > 0 && m_frame % m_renderInterval == 0;
    m_stepping = true;
    ForEachScene([&](Scene& scene) {
        scene.SetRendering(render);
        scene.Step(unscaledDelta);
    });
    // Cleared before the queue runs, so a load requested by a queued change acts at once.
    m_stepping = false;
    if (render)
        m_platform->Present();
    ApplyLevelChanges();
    return goOn && !m_quitRequested;
}

void Host::ApplyLevelChanges() {
    // A change may ask for another (a new level's OnCreate loading a sub-level), which runs too.
    for (size_t i = 0; i < m_pendingChanges.size(); ++i) {
        std::function<void()> change = std::move(m_pendingChanges[i]);
        change();
    }
    m_pendingChanges.clear();
}

void Host::RunFrames(uint64_t count) {
    for (uint64_t i = 0; i < count; ++i)
        if (!Step(m_platform->FrameDelta()))
            return;
}

void Host::Run() {
    while (Step(m_platform->FrameDelta())) {
    }
    SendApplicationQuit();
}

void Host::SendApplicationPause(bool paused) {
    MakeActive();
    ForEachScene([paused](Scene& scene) { scene.SendApplicationPause(paused); });
}

void Host::SendApplicationQuit() {
    if (m_quitSent)
        return;
    // Set before sending, so a quit hook that calls this again does not recurse.
    m_quitSent = true;
    MakeActive();
    ForEachScene([](Scene& scene) { scene.SendApplicationQuit(); });
}

} // namespace engine
