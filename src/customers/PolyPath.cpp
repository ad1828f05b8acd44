/*
 * Turns a path's local points into world coordinates and lists its authored fields for content
 * loading.
 */
#include "customers/PolyPath.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Transform.h"

void PolyPath::Point::Reflect(engine::TypeBuilder<Point>& t) {
    t.Field("position", &Point::position).Field("rotation", &Point::rotation);
}

void PolyPath::Reflect(engine::TypeBuilder<PolyPath>& t) {
    t.Field("points", &PolyPath::points);
}

std::vector<glm::vec3> PolyPath::GetWorldPosition() const {
    std::vector<glm::vec3> world;
    GetWorldPosition(world);
    return world;
}

// Refills the buffer from empty, so earlier contents are lost and its capacity can be reused
// between calls.
void PolyPath::GetWorldPosition(std::vector<glm::vec3>& out) const {
    out.clear();
    const glm::mat4& toWorld = transform().localToWorldMatrix();
    // The w of 1 lets the matrix's translation apply: an unrotated, unscaled object at (5,0,0)
    // puts local (0,0,1) at (5,0,1).
    for (const Point& point : points)
        out.emplace_back(toWorld * glm::vec4(point.position, 1.0f));
}
