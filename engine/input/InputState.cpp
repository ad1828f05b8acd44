#include "engine/input/InputState.h"

#include <algorithm>

namespace engine {

void InputState::BeginFrame() {
    std::erase_if(m_pointers, [](const PointerState& pointer) { return !pointer.held; });
    for (PointerState& pointer : m_pointers)
        pointer.down = pointer.up = false;
    std::erase_if(m_keys, [](const KeyEntry& key) { return !key.held; });
    for (KeyEntry& key : m_keys)
        key.down = key.up = false;
}

PointerState& InputState::PointerFor(int32_t id, glm::vec2 position) {
    for (PointerState& pointer : m_pointers)
        if (pointer.id == id)
            return pointer;
    PointerState& added = m_pointers.emplace_back();
    added.id = id;
    added.position = position;
    return added;
}

InputState::KeyEntry& InputState::KeyFor(KeyCode key) {
    for (KeyEntry& entry : m_keys)
        if (entry.key == key)
            return entry;
    KeyEntry& added = m_keys.emplace_back();
    added.key = key;
    return added;
}

void InputState::PointerDown(int32_t id, glm::vec2 position) {
    PointerState& pointer = PointerFor(id, position);
    pointer.position = position;
    pointer.down = pointer.held = true;
}

void InputState::PointerMove(int32_t id, glm::vec2 position) {
    for (PointerState& pointer : m_pointers)
        if (pointer.id == id)
            pointer.position = position;
}

void InputState::PointerUp(int32_t id, glm::vec2 position) {
    PointerState& pointer = PointerFor(id, position);
    pointer.position = position;
    pointer.up = true;
    pointer.held = false;
}

void InputState::KeyDown(KeyCode key) {
    KeyEntry& entry = KeyFor(key);
    entry.down = entry.held = true;
}

void InputState::KeyUp(KeyCode key) {
    KeyEntry& entry = KeyFor(key);
    entry.up = true;
    entry.held = false;
}

void InputState::ReleaseAll() {
    for (PointerState& pointer : m_pointers)
        if (pointer.held) {
            pointer.held = false;
            pointer.up = true;
        }
    for (KeyEntry& key : m_keys)
        if (key.held) {
            key.held = false;
            key.up = true;
        }
}

const PointerState* InputState::FindPointer(int32_t id) const {
    for (const PointerState& pointer : m_pointers)
        if (pointer.id == id)
            return &pointer;
    return nullptr;
}

ButtonState InputState::Key(KeyCode key) const {
    for (const KeyEntry& entry : m_keys)
        if (entry.key == key)
            return entry;
    return {};
}

InputScript& InputScript::Add(const Event& event) {
    // Stable by frame, so that events of one frame keep the order they were given in.
    auto at =
        std::upper_bound(m_events.begin() + static_cast<std::ptrdiff_t>(m_next), m_events.end(), event.frame,
                         [](uint64_t frame, const Event& other) { return frame < other.frame; });
    m_events.insert(at, event);
    return *this;
}

InputScript& InputScript::PointerDown(uint64_t frame, int32_t id, glm::vec2 position) {
    return Add({frame, Kind::PointerDown, id, position});
}
InputScript& InputScript::PointerMove(uint64_t frame, int32_t id, glm::vec2 position) {
    return Add({frame, Kind::PointerMove, id, position});
}
InputScript& InputScript::PointerUp(uint64_t frame, int32_t id, glm::vec2 position) {
    return Add({frame, Kind::PointerUp, id, position});
}
InputScript& InputScript::KeyDown(uint64_t frame, KeyCode key) {
    return Add({frame, Kind::KeyDown, key, {}});
}
InputScript& InputScript::KeyUp(uint64_t frame, KeyCode key) {
    return Add({frame, Kind::KeyUp, key, {}});
}

void InputScript::Feed(uint64_t frame, InputState& input) {
    // Events of frames already gone (the script was given late) are seen now rather than never.
    for (; m_next < m_events.size() && m_events[m_next].frame <= frame; ++m_next) {
        const Event& event = m_events[m_next];
        switch (event.kind) {
        case Kind::PointerDown:
            input.PointerDown(event.code, event.position);
            break;
        case Kind::PointerMove:
            input.PointerMove(event.code, event.position);
            break;
        case Kind::PointerUp:
            input.PointerUp(event.code, event.position);
            break;
        case Kind::KeyDown:
            input.KeyDown(event.code);
            break;
        case Kind::KeyUp:
            input.KeyUp(event.code);
            break;
        }
    }
}

} // namespace engine
