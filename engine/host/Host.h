#pragma once
// The running application: owns the platform (window and GL context, or none), the input state,
// the services that outlive a scene (audio, render device, asset databases, ...), and the scenes,
// and steps them frame by frame.
//
// Scenes: one persistent scene that lives as long as the host, and any number of level scenes.
// LoadLevel replaces the level scenes; objects marked keepAcrossScenes (on themselves or on an
// ancestor) move, with their running routines, into the persistent scene first. Scene changes asked
// for during a frame happen after it, so no scene goes away under its own hooks.
//
// Input: when the platform delivers input, each frame begins Input()'s frame and applies the
// platform's events to it, before any scene steps. When the platform reports going to the
// background or coming back, the scenes get OnApplicationPause then, before they step.
//
// A frame: input, every scene steps (persistent first, then the levels in the order they were
// added, then attached scenes), and every renderInterval-th frame renders (the
// scenes' Render stage, then Platform::Present). Components reach the host as scene().host().
//
// Destruction: level scenes, then the persistent scene, then the services in reverse order of
// adding, then the platform; so a component may use a service from its OnDestroy.

#include "engine/host/Platform.h"
#include "engine/input/InputState.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace engine {

class Scene;
class GameObject;

class Host {
public:
    // Headless with the given frame delta when no platform is given.
    explicit Host(std::unique_ptr<Platform> platform = nullptr, float headlessFrameDelta = 1.0f / 60.0f);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    Platform& platform() { return *m_platform; }
    InputState& input() { return Input(); }

    Scene& persistentScene() { return *m_persistent; }
    const std::vector<std::unique_ptr<Scene>>& levels() const { return m_levels; }
    // An additional level scene, stepped after the others.
    Scene& AddLevel();
    // Builds a new level in place of all current ones (see above). Returns the new scene when done
    // at once; null when asked for during a frame, after which it is done.
    Scene* LoadLevel(std::function<void(Scene&)> build);
    void UnloadLevel(Scene& level);
    // A scene made and owned elsewhere, stepped after the levels until the host goes.
    void AttachScene(Scene& scene);

    // Services are owned by the host and found by type.
    template <class T, class... Args> T& AddService(Args&&... args);
    template <class T> T* FindService() const;

    // One frame with the given real delta; false once the platform or the game asked to quit.
    bool Step(float unscaledDelta);
    // Frames with the platform's delta, until `count` frames ran or the platform asked to quit.
    void RunFrames(uint64_t count);
    // Runs until the platform asks to quit, then sends OnApplicationQuit.
    void Run();
    void SendApplicationPause(bool paused);
    // Whether the platform last reported the application in the background (see Step).
    bool inBackground() const { return m_inBackground; }
    // Once per host: a later call (the run's end after Run) does nothing.
    void SendApplicationQuit();
    // The game asking to end the run (a quit button): Step returns false after the current frame.
    void RequestQuit() { m_quitRequested = true; }

    // Renders every `frames`-th frame (1: every frame); a headless run may render seldom or never (0).
    void SetRenderInterval(uint32_t frames) { m_renderInterval = frames; }
    uint64_t frameCount() const { return m_frame; }

private:
    template <class Send> void ForEachScene(Send&& send);
    void ApplyLevelChanges();
    void DoLoadLevel(const std::function<void(Scene&)>& build);
    void KeepMarkedObjects(Scene& level);
    // Takes the level out of the list, then unloads it, so its hooks no longer see it among the levels.
    void ReleaseLevel(size_t index);
    std::unique_ptr<Scene> MakeScene();

    std::unique_ptr<Platform> m_platform;
    std::vector<InputEvent> m_frameEvents; // capacity kept, so a frame's input allocates nothing
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> m_services;
    std::unique_ptr<Scene> m_persistent;
    std::vector<std::unique_ptr<Scene>> m_levels;
    std::vector<Scene*> m_attached;
    std::vector<std::function<void()>> m_pendingChanges;
    uint64_t m_frame = 0;
    uint32_t m_renderInterval = 1;
    bool m_stepping = false;
    bool m_inBackground = false;
    bool m_quitRequested = false;
    bool m_quitSent = false;
};

template <class T, class... Args> T& Host::AddService(Args&&... args) {
    auto service = std::make_shared<T>(std::forward<Args>(args)...);
    T& added = *service;
    m_services.emplace_back(std::type_index(typeid(T)), std::move(service));
    return added;
}

template <class T> T* Host::FindService() const {
    for (const auto& [type, service] : m_services)
        if (type == std::type_index(typeid(T)))
            return static_cast<T*>(service.get());
    return nullptr;
}

} // namespace engine
