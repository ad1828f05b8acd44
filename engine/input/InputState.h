#pragma once
// What the player did this frame: pointers (mouse and touches) and keys, as the frame loop sees
// them. Positions are screen pixels with the origin at the bottom-left corner and y up (UI
// coordinates), whatever the platform reports.
//
// Feeding: the platform (or a recorded file) calls BeginFrame once per frame, then Apply for each
// event of the frame in order. "Went down" and "went up" hold for the frame the event arrived in;
// "held" holds from the down to the up. A press and release inside one frame reads as down and up
// but not held. Pointer 0 is the primary pointer: the mouse's left button, or the first touch.
//
// Readers find the state of the running game through Input(); tests install their own with
// ScopedInput. Nothing here allocates.

#include "engine/input/InputEvent.h"

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>

namespace engine {

struct PointerState {
    int32_t id = -1;          // -1 when the slot is free
    glm::vec2 position{0.0f}; // last known position
    glm::vec2 delta{0.0f};    // movement during this frame
    glm::vec2 pressPosition{0.0f};
    bool down = false;
    bool up = false;
    bool held = false;
};

class InputState {
public:
    static constexpr size_t kMaxPointers = 10;

    void BeginFrame();
    void Apply(const InputEvent& event);

    // Pointers in the order they first appeared; free slots have id -1.
    const std::array<PointerState, kMaxPointers>& pointers() const { return m_pointers; }
    const PointerState* FindPointer(int32_t id) const;
    // The primary pointer; its position stays where it was last seen after the release.
    const PointerState& primary() const { return m_primary; }
    bool GetPointerDown() const { return m_primary.down; }
    bool GetPointerUp() const { return m_primary.up; }
    bool GetPointer() const { return m_primary.held; }
    glm::vec2 pointerPosition() const { return m_primary.position; }
    // Number of pointers that are held now or went up this frame (current "touches").
    size_t touchCount() const;

    bool GetKeyDown(Key key) const { return Flags(key).down; }
    bool GetKeyUp(Key key) const { return Flags(key).up; }
    bool GetKey(Key key) const { return Flags(key).held; }

    // Arrows and WASD as a direction, x right and y up, each axis -1, 0 or 1 (not normalized).
    glm::vec2 KeyboardDirection() const;

    uint64_t frame() const { return m_frame; }

private:
    struct KeyFlags {
        bool down = false;
        bool up = false;
        bool held = false;
    };
    const KeyFlags& Flags(Key key) const { return m_keys[static_cast<size_t>(key)]; }
    PointerState* Slot(int32_t id, bool create);
    void ApplyPointer(const InputEvent& event);

    std::array<PointerState, kMaxPointers> m_pointers{};
    PointerState m_primary{0};
    std::array<KeyFlags, kKeyCount> m_keys{};
    uint64_t m_frame = 0;
};

InputState& Input();
// Makes state the one Input() returns and gives back the previous one (a host switching to its own).
InputState* ExchangeInput(InputState* state);

// Installs a fresh input state for its lifetime and puts the previous one back afterwards.
class ScopedInput {
public:
    ScopedInput();
    ~ScopedInput();
    ScopedInput(const ScopedInput&) = delete;
    ScopedInput& operator=(const ScopedInput&) = delete;
    InputState& state() { return m_state; }

private:
    InputState m_state;
    InputState* m_previous;
};

} // namespace engine
