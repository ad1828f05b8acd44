#pragma once
// The running application: owns the platform (window and GL context, or none), the input state and
// the scenes, holds the run-wide objects bound to it (see Bind), and steps them frame by frame.
// Frame services belong to a scene (Scene::Service, FindSystem); what one run has once (storage,
// audio device, renderer, assets, analytics) is bound to the host by its owner, the level runtime.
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
// Run-wide state (see Bind): the host owns its input and its scenes, and the objects its owner
// binds to it (the level runtime's storage, assets, audio, renderer, analytics) are current while
// it runs. Scene::Current() is the host's level while it runs.
//
// Destruction: level scenes, then the persistent scene, then the platform; the owner's bound
// objects outlive the host, so a component may use them from its OnDestroy.

#include "engine/host/Platform.h"
#include "engine/input/InputState.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
    // The input the host's frames fill: its own, or the one a test installed before the host first
    // stepped (see Bind).
    InputState& input();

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

    // A run-wide object that its module reaches through a current pointer (Input(), Audio(),
    // CurrentStorage(), AssetDatabase::Current(), ...) belongs to this host: while this host runs,
    // the pointer is this host's, so two hosts in one process each find their own. `exchange` sets
    // the module's pointer and returns the previous one. The host's objects become current when
    // it steps after another host did (the other's current ones are kept as that host's); the first
    // host to step adopts what is current then, so a Scoped* helper installed by a test stays.
    template <class T, T* (*Exchange)(T*)> void Bind(T* object);
    // Makes this host's run-wide objects current (see Bind); Step does it.
    void MakeActive();
    // The host whose run-wide objects are current; null before any stepped.
    static Host* Active();
    // Keeps the active host's current objects as its own and leaves none active: for an owner about
    // to install the objects of a new host (the next host to step adopts them).
    static void ReleaseActive();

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
    // Records the module pointers current now as this host's objects.
    void KeepCurrentObjects();

    std::unique_ptr<Platform> m_platform;
    std::vector<InputEvent> m_frameEvents; // capacity kept, so a frame's input allocates nothing
    struct Binding {
        void* object; // this host's, while another host is active
        void* (*exchange)(void*);
    };
    InputState m_input;
    std::vector<Binding> m_bindings;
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

template <class T, T* (*Exchange)(T*)> void Host::Bind(T* object) {
    m_bindings.push_back({object, [](void* current) -> void* { return Exchange(static_cast<T*>(current)); }});
    if (Active() == this)
        Exchange(object);
}

// Makes an object current for its lifetime through its module's exchange function and puts the
// previous one back afterwards; such helpers are undone in the reverse order of making.
template <class T, T* (*Exchange)(T*)> class ScopedCurrent {
public:
    explicit ScopedCurrent(T* object) : m_previous(Exchange(object)) {}
    ~ScopedCurrent() { Exchange(m_previous); }
    ScopedCurrent(const ScopedCurrent&) = delete;
    ScopedCurrent& operator=(const ScopedCurrent&) = delete;

private:
    T* m_previous;
};

} // namespace engine
