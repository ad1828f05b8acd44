#pragma once
#include <cstdint>

namespace engine {

// The clocks of one scene, advanced by the frame loop. Game time runs at timeScale; unscaled and
// real time do not. Headless runs feed a fixed delta, so every clock is deterministic there.
// Clocks are doubles so that deadlines of long sessions do not drift by whole frames.
// Inside a fixed step (OnFixedUpdate, PhysicsStep systems) time reads fixedTime and deltaTime
// reads fixedDeltaTime; the frame's values are back once the fixed steps are over.
struct Time {
    double time = 0.0;      // seconds of game time since the scene started (fixedTime in a fixed step)
    float deltaTime = 0.0f; // game-time length of this frame (fixedDeltaTime inside a fixed step)
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime =
        1.0f / 3.0f; // a longer frame is clipped, so a stall does not run dozens of steps
    float timeScale = 1.0f;
    double unscaledTime = 0.0;
    float unscaledDeltaTime = 0.0f;
    double realtimeSinceStartup = 0.0;
    double fixedTime = 0.0;
    // How far the frame's time lies past the last fixed step, in steps, in [0, 1]: drawn bodies
    // blend their last two fixed poses by it, so a 50 Hz step does not judder at 60 Hz.
    float interpolationFactor = 0.0f;
    uint64_t frameCount = 0;
    bool inFixedStep = false;
};

} // namespace engine
