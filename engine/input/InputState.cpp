/*
 * Folds a frame's events into the state that readers query. BeginFrame clears the one-frame flags
 * and deltas, then Apply takes the events in order. A pointer event updates the pointer's slot
 * and, for id 0, m_primary as well, by the same rules; m_primary is kept apart because a slot is
 * wiped after its release. Input() reads g_input, which ExchangeInput and ScopedInput redirect.
 */
#include "engine/input/InputState.h"

#include "engine/core/Assert.h"

#include <utility>

namespace engine {

namespace {
// Indexed by the value of Key, so the order must match the enum. Recordings store these names, and
// renaming one makes older files unreadable.
constexpr std::string_view kKeyNames[kKeyCount] = {"Left", "Right", "Up",    "Down",   "W",    "A",
                                                   "S",    "D",     "Space", "Escape", "Enter"};
// Indexed by InputEventKind in the same way.
constexpr std::string_view kKindNames[] = {"down", "move", "up", "keydown", "keyup"};

InputState g_defaultInput;
InputState* g_input = &g_defaultInput;
} // namespace

std::string_view KeyName(Key key) {
    return key < Key::Count ? kKeyNames[static_cast<size_t>(key)] : "?";
}

std::optional<Key> KeyFromName(std::string_view name) {
    for (size_t i = 0; i < kKeyCount; ++i)
        if (kKeyNames[i] == name)
            return static_cast<Key>(i);
    return std::nullopt;
}

std::string_view EventKindName(InputEventKind kind) {
    return kKindNames[static_cast<size_t>(kind)];
}

std::optional<InputEventKind> EventKindFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kKindNames); ++i)
        if (kKindNames[i] == name)
            return static_cast<InputEventKind>(i);
    return std::nullopt;
}

void InputState::BeginFrame() {
    ++m_frame;
    for (PointerState& p : m_pointers) {
        // A pointer that went up last frame is gone now.
        if (p.id >= 0 && !p.held)
            p = PointerState{};
        p.down = p.up = false;
        p.delta = glm::vec2(0.0f);
    }
    // Position and held are left alone, so a press lasts over frames without new events.
    m_primary.down = m_primary.up = false;
    m_primary.delta = glm::vec2(0.0f);
    for (KeyFlags& k : m_keys)
        k.down = k.up = false;
}

PointerState* InputState::Slot(int32_t id, bool create) {
    PointerState* free = nullptr;
    // The search for the id runs through every slot before a free one is taken, so a pointer does
    // not get two. With all ten in use a new press gets null.
    for (PointerState& p : m_pointers) {
        if (p.id == id)
            return &p;
        if (!free && p.id < 0)
            free = &p;
    }
    if (!create || !free)
        return nullptr;
    *free = PointerState{};
    free->id = id;
    return free;
}

void InputState::ApplyPointer(const InputEvent& event) {
    const bool press = event.kind == InputEventKind::PointerDown;
    // A move of a pointer that is not pressed (a hovering mouse) only moves the primary position.
    PointerState* p = Slot(event.pointerId, press);
    for (PointerState* target : {p, event.pointerId == 0 ? &m_primary : nullptr}) {
        if (!target)
            continue;
        // Adds up over the frame's events: moves from x 10 to 14 to 20 give 4 + 6 = 10. The delta
        // must be taken before position is overwritten.
        target->delta += event.position - target->position;
        target->position = event.position;
        switch (event.kind) {
        case InputEventKind::PointerDown:
            if (target->held)
                break;
            // Drops the jump from the last known position to the new press, which is not a drag.
            target->delta = glm::vec2(0.0f);
            target->pressPosition = event.position;
            target->down = target->held = true;
            break;
        case InputEventKind::PointerUp:
            if (!target->held)
                break;
            target->up = true;
            target->held = false;
            break;
        default:
            break;
        }
    }
}

void InputState::Apply(const InputEvent& event) {
    if (event.isPointer()) {
        ApplyPointer(event);
        return;
    }
    PLUMBROOK_ASSERT(event.key < Key::Count, "InputState::Apply: key out of range");
    KeyFlags& k = m_keys[static_cast<size_t>(event.key)];
    // Repeated key-downs while the key is held change nothing, so down marks only the first.
    if (event.kind == InputEventKind::KeyDown && !k.held)
        k.down = k.held = true;
    else if (event.kind == InputEventKind::KeyUp && k.held) {
        k.up = true;
        k.held = false;
    }
}

const PointerState* InputState::FindPointer(int32_t id) const {
    for (const PointerState& p : m_pointers)
        if (p.id == id)
            return &p;
    return nullptr;
}

size_t InputState::touchCount() const {
    size_t n = 0;
    for (const PointerState& p : m_pointers)
        n += p.id >= 0;
    return n;
}

glm::vec2 InputState::KeyboardDirection() const {
    auto axis = [this](Key negA, Key negB, Key posA, Key posB) {
        // Each side is joined with "or" before subtracting: Left and A together give -1, not -2,
        // and Left with D gives 0.
        return static_cast<float>((GetKey(posA) || GetKey(posB)) - (GetKey(negA) || GetKey(negB)));
    };
    return {axis(Key::Left, Key::A, Key::Right, Key::D), axis(Key::Down, Key::S, Key::Up, Key::W)};
}

InputState& Input() {
    return *g_input;
}

// Ownership does not change hands; the caller keeps state alive while it is installed.
InputState* ExchangeInput(InputState* state) {
    return std::exchange(g_input, state);
}

ScopedInput::ScopedInput() : m_previous(g_input) {
    g_input = &m_state;
}
// Nested scopes must end in the reverse order of their making, as each restores the pointer it
// found.
ScopedInput::~ScopedInput() {
    g_input = m_previous;
}

} // namespace engine
