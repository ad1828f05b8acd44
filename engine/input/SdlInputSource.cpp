/*
 * Drains SDL's event queue on each poll and turns it into engine input events, while window and
 * quit events only set flags that the owner reads between polls. Mouse and touch share one pointer
 * stream: a small table hands each finger an id that lasts from touch to release. Keys without an
 * engine counterpart are dropped.
 */
#include "engine/input/SdlInputSource.h"

#include <SDL.h>
#include <optional>

namespace engine {

namespace {
// Matches the keycode, which follows the keyboard layout, not the physical key position. An empty
// result makes Poll skip the event.
std::optional<Key> KeyOf(SDL_Keycode code) {
    switch (code) {
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_w:
        return Key::W;
    case SDLK_a:
        return Key::A;
    case SDLK_s:
        return Key::S;
    case SDLK_d:
        return Key::D;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_ESCAPE:
        return Key::Escape;
    case SDLK_RETURN:
        return Key::Enter;
    default:
        return std::nullopt;
    }
}
} // namespace

// Returns the finger's slot index as its pointer id, or -1 when the finger is unknown and create
// is false, or when all ten slots are taken. With fingers on 0 and 1, lifting the first lets the
// next touch take 0 while the other keeps 1.
int32_t SdlInputSource::FingerId(int64_t sdlFinger, bool create) {
    // SDL finger ids may be 0; store them shifted by one so that 0 marks a free slot.
    const int64_t stored = sdlFinger + 1;
    for (size_t i = 0; i < m_fingers.size(); ++i)
        if (m_fingers[i] == stored)
            return static_cast<int32_t>(i);
    if (!create)
        return -1;
    // A second pass, because a free slot may come before the one this finger already holds;
    // claiming it in the first pass would give one finger two ids.
    for (size_t i = 0; i < m_fingers.size(); ++i)
        if (m_fingers[i] == 0) {
            m_fingers[i] = stored;
            return static_cast<int32_t>(i);
        }
    return -1;
}

void SdlInputSource::Poll(uint64_t /*frame*/, std::vector<InputEvent>& out) {
    // With a height of 720, an SDL y of 20 becomes 700.
    const glm::vec2 size(m_screenSize);
    auto flip = [&](float x, float y) { return glm::vec2(x, size.y - y); };
    SDL_Event e;
    // Events are appended in queue order, and whatever out already holds is kept.
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            m_quitRequested = true;
            break;
        case SDL_WINDOWEVENT:
            // A browser tab that is hidden reports its window hidden.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                e.window.event == SDL_WINDOWEVENT_HIDDEN)
                m_windowShown = false;
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                     e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
                m_windowShown = true;
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                m_windowResized = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                break;
            out.push_back(InputEvent::Pointer(
                e.type == SDL_MOUSEBUTTONDOWN ? InputEventKind::PointerDown : InputEventKind::PointerUp, 0,
                flip(static_cast<float>(e.button.x), static_cast<float>(e.button.y))));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID)
                break;
            out.push_back(
                InputEvent::Pointer(InputEventKind::PointerMove, 0,
                                    flip(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Only a touch-down may claim an id, so later events of a finger that found no free
            // slot are ignored.
            const int32_t id = FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0)
                break;
            const InputEventKind kind = e.type == SDL_FINGERDOWN ? InputEventKind::PointerDown
                                        : e.type == SDL_FINGERUP ? InputEventKind::PointerUp
                                                                 : InputEventKind::PointerMove;
            // SDL reports finger positions as fractions of the window, hence the scaling before
            // the flip.
            out.push_back(InputEvent::Pointer(kind, id, flip(e.tfinger.x * size.x, e.tfinger.y * size.y)));
            // The slot is freed after the release is queued, so a new finger can reuse the id
            // within the same poll.
            if (kind == InputEventKind::PointerUp)
                m_fingers[static_cast<size_t>(id)] = 0;
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat of a held key is dropped, leaving one KeyDown per press.
            if (e.key.repeat)
                break;
            if (const std::optional<Key> key = KeyOf(e.key.keysym.sym))
                out.push_back(InputEvent::KeyEvent(
                    e.type == SDL_KEYDOWN ? InputEventKind::KeyDown : InputEventKind::KeyUp, *key));
            break;
        default:
            break;
        }
    }
}

} // namespace engine
