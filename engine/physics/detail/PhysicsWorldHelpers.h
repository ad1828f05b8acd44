#pragma once
// Helpers the physics world's files share: slot allocation and the poses and scales handed to
// Bullet.

#include "engine/core/Transform.h"
#include "engine/physics/detail/BulletWorld.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace engine::detail {

template <class Slot> uint32_t Allocate(std::vector<Slot>& slots, std::vector<uint32_t>& free) {
    if (!free.empty()) {
        uint32_t index = free.back();
        free.pop_back();
        return index;
    }
    slots.emplace_back();
    return static_cast<uint32_t>(slots.size() - 1);
}

inline glm::vec3 SafeScale(const Transform& t) {
    glm::vec3 s = glm::abs(t.lossyScale());
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(s[i]) || s[i] < 1e-4f)
            s[i] = 1e-4f;
    return s;
}

inline btTransform PoseOf(const Transform& t) {
    return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}

} // namespace engine::detail
