#pragma once
// An authored chain of points placed relative to its scene object; steering behaviours read it in
// world coordinates.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <vector>

class PolyPath : public engine::Component {
public:
    struct Point {
        glm::vec3 position{0.0f}; // in the path object's local space
        glm::vec3 rotation{0.0f}; // Euler angles, kept for authoring; the path's operations ignore it

        static void Reflect(engine::TypeBuilder<Point>& t);
    };

    std::vector<Point> points{{{0.0f, 0.0f, 0.0f}, {}}, {{0.0f, 0.0f, 1.0f}, {}}};

    // Every point's position in world space, in list order.
    std::vector<glm::vec3> GetWorldPosition() const;
    // The same into a caller's buffer, for steering that reads the path every frame.
    void GetWorldPosition(std::vector<glm::vec3>& out) const;

    static void Reflect(engine::TypeBuilder<PolyPath>& t);
};

// What a path-steering behaviour moves: it is told a direction (length up to 1 as the speed
// factor) and asked where it is.
class IMoveActor {
public:
    virtual ~IMoveActor() = default;
    virtual void SetMoveDirection(const glm::vec3& direction) = 0;
    virtual glm::vec3 GetPosition() const = 0;
};
