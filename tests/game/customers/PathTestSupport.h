#pragma once
// A moving actor for the path-steering tests: it remembers the directions it was told and moves
// itself along them at a fixed speed when stepped.

#include "customers/PolyPath.h"
#include "engine/core/Transform.h"
#include "flow/FollowPath.h"

#include <glm/glm.hpp>
#include <vector>

namespace path_test {

struct Actor final : IMoveActor, Tessmark::StateMachine::FollowPath::IMovingActor {
    explicit Actor(engine::Transform& body) : body(body) {}
    void SetMoveDirection(const glm::vec3& direction) override { directions.push_back(direction); }
    glm::vec3 GetPosition() const override { return body.position(); }
    // Walks the last direction for one step of the given length at full speed.
    void Walk(float stride) {
        if (!directions.empty())
            body.SetPosition(body.position() + directions.back() * stride);
    }
    engine::Transform& body;
    std::vector<glm::vec3> directions;
};

} // namespace path_test
