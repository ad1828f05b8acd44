/*
 * Stores targets for position, rotation and scale and moves the transform toward them in
 * OnLateUpdate. In Lazy mode a setter records the target, marks its channel dirty and notes
 * through a keepW flag whether the target is a world or a local one. The matching Step method then
 * chases in that space until it is close enough to clear the dirty flag. StepLength sets the pace
 * for all three channels.
 */
#include "util/LazyTransform.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "util/TransformMath.h"

#include <algorithm>
#include <limits>

using Orvelle::Helpers::MoveTowards;

namespace {
constexpr glm::vec3 kForward(0.0f, 0.0f, 1.0f);
constexpr glm::vec3 kUp(0.0f, 1.0f, 0.0f);
constexpr float kMinimumDistanceStep = 0.001f;
constexpr float kMinimumAngleStep = 0.01f;

// Compares squared distance, so points closer than 0.00001 units count as the same.
bool SamePoint(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}
} // namespace

// A lazy local target is chased relative to the parent, so it moves along with it. wPosition is
// converted once, with the parent as it stands at this call.
void LazyTransform::SetLocalPosition(const glm::vec3& v) {
    if (updateMode == UpdateMode::Immediately) {
        transform().SetLocalPosition(v);
    } else {
        keepWPositionTarget = false;
        positionDirty = true;
        const engine::Transform* parent = transform().parent();
        wPosition = parent ? parent->TransformPoint(v) : v;
    }
    lPosition = v;
}

void LazyTransform::SetLocalRotation(const glm::quat& q) {
    if (updateMode == UpdateMode::Immediately) {
        transform().SetLocalRotation(q);
    } else {
        keepWRotationTarget = false;
        rotationDirty = true;
        wRotation = CarryRotation(q, true);
    }
    lRotation = q;
}

void LazyTransform::SetLocalScale(const glm::vec3& s) {
    if (updateMode == UpdateMode::Immediately) {
        transform().SetLocalScale(s);
    } else {
        keepWScaleTarget = false;
        scaleDirty = true;
    }
    lScale = s;
}

// A lazy world target stays fixed while the parent moves, because StepPosition then compares world
// positions; lPosition is only a snapshot taken here.
void LazyTransform::SetPosition(const glm::vec3& v) {
    if (updateMode == UpdateMode::Immediately) {
        transform().SetPosition(v);
        keepWPositionTarget = false;
        positionDirty = false;
    } else {
        keepWPositionTarget = true;
        positionDirty = true;
        const engine::Transform* parent = transform().parent();
        lPosition = parent ? parent->InverseTransformPoint(v) : v;
    }
    wPosition = v;
}

void LazyTransform::SetRotation(const glm::quat& q) {
    if (updateMode == UpdateMode::Immediately) {
        transform().SetRotation(q);
        rotationDirty = false;
        keepWRotationTarget = false;
    } else {
        keepWRotationTarget = true;
        rotationDirty = true;
        lRotation = CarryRotation(q, false);
    }
    wRotation = q;
}

void LazyTransform::SetScale(const glm::vec3& s) {
    if (updateMode == UpdateMode::Immediately) {
        transform().SetLocalScale(World2LocalScale(s));
    } else {
        keepWScaleTarget = true;
        scaleDirty = true;
        lScale = World2LocalScale(s);
    }
    wScale = s;
}

void LazyTransform::Stop() {
    const UpdateMode remembered = updateMode;
    // Immediately mode makes the setters below write the current pose as the target, and the two
    // world setters also clear their dirty flags.
    updateMode = UpdateMode::Immediately;
    SetPosition(transform().position());
    SetRotation(transform().rotation());
    // A chase toward a local scale now has the current scale as its target, so the next StepScale
    // ends it.
    SetLocalScale(transform().localScale());
    updateMode = remembered;
}

void LazyTransform::OnLateUpdate() {
    if (positionDirty)
        StepPosition();
    if (rotationDirty)
        StepRotation();
    // World2LocalScale reads the object's axes, so this step sees the rotation set just above.
    if (scaleDirty)
        StepScale();
}

// Measures each scaled axis of the object in the parent's space. Under a parent the results are
// lengths and so not negative; without one, w is returned unchanged.
glm::vec3 LazyTransform::World2LocalScale(glm::vec3 w) const {
    const engine::Transform& t = transform();
    const engine::Transform* parent = t.parent();
    if (!parent)
        return w;
    w.z = glm::length(parent->InverseTransformVector(t.forward() * w.z));
    w.y = glm::length(parent->InverseTransformVector(t.up() * w.y));
    w.x = glm::length(parent->InverseTransformVector(t.right() * w.x));
    return w;
}

// Carries two axes instead of multiplying quaternions, then rebuilds the rotation from them.
glm::quat LazyTransform::CarryRotation(const glm::quat& q, bool toWorld) const {
    glm::vec3 forward = q * kForward;
    glm::vec3 up = q * kUp;
    if (const engine::Transform* parent = transform().parent()) {
        forward = toWorld ? parent->TransformDirection(forward) : parent->InverseTransformDirection(forward);
        up = toWorld ? parent->TransformDirection(up) : parent->InverseTransformDirection(up);
    }
    return Orvelle::Helpers::LookRotation(forward, up);
}

// The step shrinks with the remaining distance. With delayTime 0.5 and deltaTime 0.02, 10 units
// left give 0.4; 0.01 left would give 0.0004, so the minimum of 0.001 applies.
float LazyTransform::StepLength(float minimum, float remaining) const {
    if (delayTime <= 0.0f)
        return std::numeric_limits<float>::infinity();
    return std::max(minimum, time().deltaTime * remaining / delayTime);
}

void LazyTransform::StepPosition() {
    engine::Transform& t = transform();
    const glm::vec3 current = keepWPositionTarget ? t.position() : t.localPosition();
    const glm::vec3& target = keepWPositionTarget ? wPosition : lPosition;
    const glm::vec3 next =
        MoveTowards(current, target, StepLength(kMinimumDistanceStep, glm::distance(current, target)));
    if (keepWPositionTarget)
        t.SetPosition(next);
    else
        t.SetLocalPosition(next);
    // Once this clears, the target is no longer enforced, and a later move of the parent carries
    // the object along.
    if (SamePoint(next, target))
        positionDirty = false;
}

void LazyTransform::StepRotation() {
    engine::Transform& t = transform();
    const glm::quat current = keepWRotationTarget ? t.rotation() : t.localRotation();
    const glm::quat& target = keepWRotationTarget ? wRotation : lRotation;
    const glm::quat next = Orvelle::Helpers::RotateTowards(
        current, target, StepLength(kMinimumAngleStep, Orvelle::Helpers::Angle(current, target)));
    if (keepWRotationTarget)
        t.SetRotation(next);
    else
        t.SetLocalRotation(next);
    // For unit quaternions this ends the chase within about 0.16 degrees of the target.
    if (glm::dot(next, target) > 0.999999f)
        rotationDirty = false;
}

void LazyTransform::StepScale() {
    engine::Transform& t = transform();
    // A world target is converted again on each step, so changes to the parent during the chase
    // are taken into account.
    const glm::vec3 target = keepWScaleTarget ? World2LocalScale(wScale) : lScale;
    const glm::vec3 next = MoveTowards(
        t.localScale(), target, StepLength(kMinimumDistanceStep, glm::distance(t.localScale(), target)));
    t.SetLocalScale(next);
    if (SamePoint(next, target))
        scaleDirty = false;
}

// Lists the two settings; targets and dirty flags are not among the fields.
void LazyTransform::Reflect(engine::TypeBuilder<LazyTransform>& t) {
    t.Field("delayTime", &LazyTransform::delayTime).Field("updateMode", &LazyTransform::updateMode);
}
