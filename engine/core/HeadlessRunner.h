#pragma once
// Drives a scene without a window: every frame advances the same fixed delta, as fast as the
// machine allows, so tests, benchmarks and the autoplay demo repeat exactly.

#include <cstdint>

#include "engine/core/Scene.h"

namespace engine {

class HeadlessRunner {
public:
    explicit HeadlessRunner(Scene& scene, float frameDelta = 1.0f / 60.0f) : m_scene(scene), m_delta(frameDelta) {}

    void RunFrames(uint64_t count) {
        for (uint64_t i = 0; i < count; ++i)
            m_scene.Step(m_delta);
    }

    // Steps until done() holds (checked after each frame) or maxFrames have run; returns the frames run.
    template <class Done> uint64_t RunUntil(Done&& done, uint64_t maxFrames) {
        uint64_t frames = 0;
        while (frames < maxFrames) {
            m_scene.Step(m_delta);
            ++frames;
            if (done())
                break;
        }
        return frames;
    }

    // The app going to the background and coming back, and quitting, as the window build reports them.
    void Pause() { m_scene.SendApplicationPause(true); }
    void Resume() { m_scene.SendApplicationPause(false); }
    void Quit() { m_scene.SendApplicationQuit(); }

    float frameDelta() const { return m_delta; }

private:
    Scene& m_scene;
    float m_delta;
};

} // namespace engine
