#pragma once
// An axis-aligned rectangle of the UI, in canvas units or in an element's own space (y up).

#include <glm/vec2.hpp>

namespace engine {

struct Rect {
    glm::vec2 min{0.0f}, max{0.0f};
    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace engine
