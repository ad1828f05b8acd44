#pragma once
// The count of changes to what canvases lay out and draw: every setter of a UI component that
// changes a value advances it, as does enabling or disabling one (so adding and destroying), a new
// glyph in a font atlas and a new screen size. A canvas lays itself out again only when this count
// or its tree changed since its last layout (Canvas::UpdateLayout), so a still canvas costs a check
// per node.

#include <cstdint>

namespace engine {

namespace detail {
inline uint64_t g_uiChanges = 0;
} // namespace detail

inline uint64_t UIChanges() {
    return detail::g_uiChanges;
}
inline void NoteUIChange() {
    ++detail::g_uiChanges;
}

// Assigns a field of a UI component, noting the change only when the value differs: the layout
// itself sets rectangles, and setting what is already there must not make the next frame lay out.
template <class T, class U> void SetUIField(T& field, const U& value) {
    if (!(field == value)) {
        field = value;
        NoteUIChange();
    }
}

} // namespace engine
