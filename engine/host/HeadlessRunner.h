#pragma once
// A host without a window, for tests, benchmarks and the autoplay demo: every frame advances the
// same fixed delta, as fast as the machine allows, so runs repeat exactly. Steps a scene made
// elsewhere, or starts with one level of its own.

#include "engine/core/Scene.h"
#include "engine/host/Host.h"

#include <cstdint>

namespace engine {

class HeadlessRunner {
public:
    explicit HeadlessRunner(float frameDelta = 1.0f / 60.0f)
        : m_host(nullptr, frameDelta), m_scene(m_host.AddLevel()), m_delta(frameDelta) {}
    explicit HeadlessRunner(Scene& scene, float frameDelta = 1.0f / 60.0f)
        : m_host(nullptr, frameDelta), m_scene(scene), m_delta(frameDelta) {
        m_host.AttachScene(scene);
    }

    Host& host() { return m_host; }
    // The scene it was given, or its first level.
    Scene& scene() { return m_scene; }

    void RunFrames(uint64_t count) { m_host.RunFrames(count); }

    // The app going to the background and coming back, and quitting, as the window build reports them.
    void Pause() { m_host.SendApplicationPause(true); }
    void Resume() { m_host.SendApplicationPause(false); }
    void Quit() { m_host.SendApplicationQuit(); }

    float frameDelta() const { return m_delta; }

private:
    Host m_host;
    Scene& m_scene;
    float m_delta;
};

} // namespace engine
