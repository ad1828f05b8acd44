#pragma once
// One input happening as the frame loop receives it: a pointer going down, moving or going up, or a
// key going down or up. This is also the unit of a recorded input file (InputRecording.h).

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <string_view>

namespace engine {

// The keys the game reads: arrows and WASD steer like the joystick; the rest are menus and tools.
enum class Key : uint8_t { Left, Right, Up, Down, W, A, S, D, Space, Escape, Enter, Count };
inline constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);

enum class InputEventKind : uint8_t { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp };

struct InputEvent {
    InputEventKind kind = InputEventKind::PointerMove;
    int32_t pointerId = 0;    // pointer events; 0 is the primary pointer
    glm::vec2 position{0.0f}; // pointer events, screen pixels from the bottom-left corner
    Key key = Key::Space;     // key events

    static InputEvent Pointer(InputEventKind kind, int32_t id, glm::vec2 position) {
        return {kind, id, position, Key::Space};
    }
    static InputEvent KeyEvent(InputEventKind kind, Key key) { return {kind, 0, {}, key}; }
    bool isPointer() const { return kind <= InputEventKind::PointerUp; }
    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

std::string_view KeyName(Key key);
std::optional<Key> KeyFromName(std::string_view name);
std::string_view EventKindName(InputEventKind kind);
std::optional<InputEventKind> EventKindFromName(std::string_view name);

} // namespace engine
