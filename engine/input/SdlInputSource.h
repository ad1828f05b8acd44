#pragma once
// Input from SDL's event queue: the mouse's left button is the primary pointer (id 0); real touch
// fingers take ids in the order they touch, the first free finger taking 0, so a phone and a
// desktop read the same. Touches that SDL also reports as mouse events are read once, as touches.
// Screen positions are flipped to y up. Needs SDL's video (or events) subsystem initialised.

#include "engine/input/InputFeed.h"

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <utility>

namespace engine {

class SdlInputSource final : public InputSource {
public:
    // The drawable size in pixels; the window build updates it when the window is resized.
    void SetScreenSize(glm::ivec2 size) { m_screenSize = size; }
    void Poll(uint64_t frame, std::vector<InputEvent>& out) override;
    // The window was closed or the system asked the app to quit.
    bool quitRequested() const { return m_quitRequested; }
    // False while the window is minimised or has lost the focus: the app counts as in the background.
    bool windowShown() const { return m_windowShown; }
    // True once after the window changed size.
    bool TakeWindowResized() { return std::exchange(m_windowResized, false); }

private:
    int32_t FingerId(int64_t sdlFinger, bool create);

    glm::ivec2 m_screenSize{1, 1};
    std::array<int64_t, 10> m_fingers{}; // SDL finger id per pointer id; 0 when free
    bool m_quitRequested = false;
    bool m_windowShown = true;
    bool m_windowResized = false;
};

} // namespace engine
