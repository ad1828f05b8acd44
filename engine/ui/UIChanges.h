#pragma once
// What makes a canvas lay itself out again (Canvas::UpdateLayout). A UI component that changes a
// value through its setters, or is enabled or disabled (so added and destroyed), or gets a new
// parent or a new order of children, marks the canvases above it: the others keep their layout, so
// a moving joystick knob does not lay out the HUD. A new glyph in a font atlas concerns every
// canvas and advances one count that all of them compare. A still canvas costs a check per node.

#include <cstdint>

namespace engine {

class Component;

namespace detail {
inline uint64_t g_uiChanges = 0;
} // namespace detail

// Changes that concern every canvas.
inline uint64_t UIChanges() {
    return detail::g_uiChanges;
}
inline void NoteUIChange() {
    ++detail::g_uiChanges;
}
// A change of `changed`, which concerns the canvases it is under (Canvas.cpp).
void NoteUIChange(const Component& changed);

// Assigns a field of a UI component, noting the change only when the value differs: the layout
// itself sets rectangles, and setting what is already there must not make the next frame lay out.
template <class T, class U> void SetUIField(const Component& owner, T& field, const U& value) {
    if (!(field == value)) {
        field = value;
        NoteUIChange(owner);
    }
}

} // namespace engine
