/*
 * Simulates the sway with Verlet integration: no velocity is stored, it is the difference between
 * the two remembered world points. OnStart records the rest offset and radius, OnFixedUpdate
 * advances the points, and OnUpdate only reads them to place and turn the object. Both updates do
 * nothing until OnStart has run with a pivot set.
 */
#include "logistics/WobbleStack.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace {

// A tiny, infinite or NaN length gives zero, which avoids dividing by it and spreading NaN into
// the positions.
glm::vec3 NormalizedOrZero(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > 1e-12f && std::isfinite(length) ? v / length : glm::vec3(0.0f);
}

} // namespace

void WobbleStack::OnStart() {
    const engine::Transform* p = pivot.Get();
    if (!p)
        return;
    const glm::vec3 position = transform().position();
    _restPosition = glm::inverse(p->rotation()) * (position - p->position());
    _radius = glm::length(_restPosition);
    // Both remembered points start where the object is, so the first frames do not fly across the sphere.
    _worldPosNew = _worldPosOld = position;
    _started = true;
}

void WobbleStack::OnFixedUpdate() {
    const engine::Transform* p = pivot.Get();
    if (!p || !_started)
        return;
    const float dt = time().fixedDeltaTime;
    const glm::vec3 target = p->TransformPoint(_restPosition);
    // With a step of 0.02 and stiffness 100 the pull covers 100 * 0.02 * 0.02 = 0.04 of the
    // distance to the target, added to the kept motion.
    const glm::vec3 next = _worldPosNew + conservation * (_worldPosNew - _worldPosOld) +
                           stiffness * (target - _worldPosNew) * dt * dt;
    _worldPosOld = _worldPosNew;
    // The spring step leaves the sphere, so only its direction from the pivot is kept and the
    // radius restored.
    _worldPosNew = p->position() + NormalizedOrZero(next - p->position()) * _radius;
    _timeElapsed = 0.0f;
}

void WobbleStack::OnUpdate() {
    const engine::Transform* p = pivot.Get();
    if (!p || !_started)
        return;
    const float step = time().fixedDeltaTime;
    _timeElapsed += time().deltaTime;
    // Past a whole step without a physics step the point waits at the newest one instead of starting over.
    const float t = step > 0.0f ? std::clamp(_timeElapsed / step, 0.0f, 1.0f) : 1.0f;
    // A straight blend cuts inside the sphere, hence the second projection below.
    const glm::vec3 between = _worldPosOld + (_worldPosNew - _worldPosOld) * t;
    const glm::vec3 offset = NormalizedOrZero(between - p->position()) * _radius;
    engine::Transform& own = transform();
    own.SetPosition(p->position() + offset);
    const glm::vec3 up = -p->forward();
    const float offsetLength = glm::length(offset);
    // Looking along the up vector has no defined roll, so the previous rotation stays.
    if (offsetLength < 1e-6f || glm::length(glm::cross(up, offset / offsetLength)) < 1e-6f)
        return;
    const glm::quat look = glm::quatLookAtLH(offset / offsetLength, up);
    // The look rotation aims +Z outward; the quarter turn about X brings +Y there instead.
    own.SetRotation(look * glm::angleAxis(glm::radians(90.0f), glm::vec3(1.0f, 0.0f, 0.0f)));
}

void WobbleStack::Reflect(engine::TypeBuilder<WobbleStack>& t) {
    t.Field("pivot", &WobbleStack::pivot)
        .Field("stiffness", &WobbleStack::stiffness)
        .Field("conservation", &WobbleStack::conservation);
}
