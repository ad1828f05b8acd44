#pragma once
// What the player pressed, touched and held, frame by frame. The host owns one and opens each frame
// with BeginFrame; then its feed reports what happened since the last frame: the platform from its
// window events, or, headless, a script (InputScript) or a recorded session. Components read it
// through their scene's host during the frame; nothing in it changes until the next BeginFrame.
//
// For each pointer (mouse or finger, by id) and each key: down = pressed during this frame, up =
// released during this frame, held = pressed now. A press and release within one frame reads as
// down and up, not held. A pointer stays listed for the frame it went up in, with its last position.
// Positions are screen pixels, origin top left.

#include <cstdint>
#include <glm/vec2.hpp>
#include <span>
#include <vector>

namespace engine {

// Key codes of the platform's keyboard layer; printable keys are their ASCII code everywhere, so a
// script or a recording reads the same on every platform.
using KeyCode = int32_t;

struct ButtonState {
    bool down = false;
    bool up = false;
    bool held = false;
};

struct PointerState : ButtonState {
    int32_t id = 0;
    glm::vec2 position{0.0f};
};

class InputState {
public:
    // Clears the last frame's presses and releases and forgets pointers that went up.
    void BeginFrame();

    // The feed. Events of unknown pointers or keys are taken as they come (a release without a
    // press reads as up only), so a lost event never leaves a pointer held for ever.
    void PointerDown(int32_t id, glm::vec2 position);
    void PointerMove(int32_t id, glm::vec2 position);
    void PointerUp(int32_t id, glm::vec2 position);
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);
    // Everything released, as when the window loses focus.
    void ReleaseAll();

    std::span<const PointerState> pointers() const { return m_pointers; }
    const PointerState* FindPointer(int32_t id) const;
    ButtonState Key(KeyCode key) const;
    bool GetKey(KeyCode key) const { return Key(key).held; }
    bool GetKeyDown(KeyCode key) const { return Key(key).down; }
    bool GetKeyUp(KeyCode key) const { return Key(key).up; }

private:
    struct KeyEntry : ButtonState {
        KeyCode key = 0;
    };
    PointerState& PointerFor(int32_t id, glm::vec2 position);
    KeyEntry& KeyFor(KeyCode key);

    // Few at a time, so a linear search beats a map; capacities are kept, so frames allocate nothing.
    std::vector<PointerState> m_pointers;
    std::vector<KeyEntry> m_keys;
};

// Feeds an InputState once per frame, after BeginFrame.
class InputFeed {
public:
    virtual ~InputFeed() = default;
    virtual void Feed(uint64_t frame, InputState& input) = 0;
};

// Input for headless runs: events listed by the frame (as the host counts frames, from 1) in which
// they are to be seen.
class InputScript final : public InputFeed {
public:
    InputScript& PointerDown(uint64_t frame, int32_t id, glm::vec2 position);
    InputScript& PointerMove(uint64_t frame, int32_t id, glm::vec2 position);
    InputScript& PointerUp(uint64_t frame, int32_t id, glm::vec2 position);
    InputScript& KeyDown(uint64_t frame, KeyCode key);
    InputScript& KeyUp(uint64_t frame, KeyCode key);

    void Feed(uint64_t frame, InputState& input) override;

private:
    enum class Kind : uint8_t { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp };
    struct Event {
        uint64_t frame;
        Kind kind;
        int32_t code; // pointer id or key
        glm::vec2 position;
    };
    InputScript& Add(const Event& event);

    std::vector<Event> m_events; // by frame, then in the order given
    size_t m_next = 0;
};

} // namespace engine
