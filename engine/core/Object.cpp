/*
 * An object holds one count on its own anchor; the last holder deletes it.
 */
#include "engine/core/Object.h"

namespace engine {

Object::Object() : m_anchor(new detail::Anchor{this, 1, false}) {}

Object::~Object() {
    NoteDestruction();
    m_anchor->target = nullptr;
    if (--m_anchor->refs == 0)
        delete m_anchor;
}

} // namespace engine
