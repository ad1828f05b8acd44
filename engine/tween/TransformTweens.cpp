// The transform tweens: each is a target kind (TweenTargetKind.h) of a Transform, made by the
// factories of the TweenSystem.

#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/detail/EaseFormulas.h"
#include "engine/tween/detail/TweenHelpers.h"

#include <cmath>

namespace engine {
namespace {

// Turns a start, an end and an eased fraction into a new pose for a Transform. Each factory at the
// bottom fills a TweenValues with the end and any extras, then hands it to Make with the matching
// kind. A kind's Capture stores the transform's current value as the start, and Apply computes the
// pose from that stored start, so Capture has to come before the first Apply. The cast here is
// unchecked: these kinds may only be paired with a Transform target, as the factories do.
Transform& TransformOf(TweenTargetState& state) {
    return static_cast<Transform&>(state.target);
}

// The fraction is not clamped, so an ease that overshoots, such as OutBack, carries the value past
// its end and back.
glm::vec3 Mix(const TweenValues& values, float eased) {
    return glm::mix(LoadVec3(values.from), LoadVec3(values.to), eased);
}

// Same convention as authored rotations: yaw about Y, then pitch about X, then roll about Z.
glm::quat EulerDegreesToQuat(const glm::vec3& euler) {
    const glm::quat yaw = glm::angleAxis(glm::radians(euler.y), glm::vec3(0, 1, 0));
    const glm::quat pitch = glm::angleAxis(glm::radians(euler.x), glm::vec3(1, 0, 0));
    const glm::quat roll = glm::angleAxis(glm::radians(euler.z), glm::vec3(0, 0, 1));
    // Applied to a vector, the rightmost factor acts first, so reordering this product changes the
    // resulting pose.
    return glm::normalize(yaw * pitch * roll);
}

// One swing per half sine wave; swings back past the start are scaled by elasticity; the
// amplitude falls linearly to 0, so the punch ends exactly on its start.
float PunchWave(float t, int swings, float elasticity) {
    // An overshooting ease can pass a fraction outside 0 to 1; above 1 the falling amplitude would
    // turn negative and the punch would start again.
    if (t <= 0.0f || t >= 1.0f)
        return 0.0f;
    const float wave = std::sin(t * static_cast<float>(swings) * 3.14159265358979f);
    // With 2 swings and elasticity 0.5, t = 0.25 gives 0.75 * 1 = 0.75, and t = 0.75 gives 0.25 *
    // -0.5 = -0.125.
    return (1.0f - t) * (wave < 0.0f ? wave * elasticity : wave);
}

class PositionKind final : public TweenTargetKind {
public:
    void Capture(TweenTargetState& s) const override { StoreVec3(s.values.from, TransformOf(s).position()); }
    void Apply(TweenTargetState& s, float eased, float) const override {
        TransformOf(s).SetPosition(Mix(s.values, eased));
    }
};

class LocalPositionKind final : public TweenTargetKind {
public:
    void Capture(TweenTargetState& s) const override {
        StoreVec3(s.values.from, TransformOf(s).localPosition());
    }
    void Apply(TweenTargetState& s, float eased, float) const override {
        TransformOf(s).SetLocalPosition(Mix(s.values, eased));
    }
};

// param: the axis.
class PositionAxisKind final : public TweenTargetKind {
public:
    void Capture(TweenTargetState& s) const override {
        s.values.from[0] = TransformOf(s).position()[s.values.param];
    }
    void Apply(TweenTargetState& s, float eased, float) const override {
        Transform& transform = TransformOf(s);
        // The position is read afresh on each call and one component replaced, so tweens on
        // different axes of one transform can run together.
        glm::vec3 position = transform.position();
        position[s.values.param] = detail::Lerp(s.values.from[0], s.values.to[0], eased);
        transform.SetPosition(position);
    }
};

// param: the jumps; amount: their height.
class JumpKind final : public TweenTargetKind {
public:
    void Capture(TweenTargetState& s) const override { StoreVec3(s.values.from, TransformOf(s).position()); }
    void Apply(TweenTargetState& s, float eased, float progress) const override {
        glm::vec3 position = Mix(s.values, eased);
        // Height follows progress while the travel follows the eased fraction, so the ease does
        // not distort the arcs. With 2 jumps, progress 0.25 gives within = 0.5, the full height;
        // progress 0.5 gives 0, a landing.
        const float along = progress * static_cast<float>(s.values.param);
        const float within = progress >= 1.0f ? 0.0f : along - std::floor(along);
        position.y += s.values.amount * 4.0f * within * (1.0f - within);
        TransformOf(s).SetPosition(position);
    }
};

class ScaleKind final : public TweenTargetKind {
public:
    void Capture(TweenTargetState& s) const override {
        StoreVec3(s.values.from, TransformOf(s).localScale());
    }
    void Apply(TweenTargetState& s, float eased, float) const override {
        TransformOf(s).SetLocalScale(Mix(s.values, eased));
    }
};

// to: the punch; param: the swings; amount: the elasticity.
class PunchScaleKind final : public TweenTargetKind {
public:
    void Capture(TweenTargetState& s) const override {
        StoreVec3(s.values.from, TransformOf(s).localScale());
    }
    // Here the end value is an offset scaled by the wave and added to the start, so the scale
    // returns to the captured one. The wave runs on the eased fraction, so the ease shifts when
    // the swings fall.
    void Apply(TweenTargetState& s, float eased, float) const override {
        TransformOf(s).SetLocalScale(LoadVec3(s.values.from) +
                                     LoadVec3(s.values.to) *
                                         PunchWave(eased, s.values.param, s.values.amount));
    }
};

class LocalRotationKind final : public TweenTargetKind {
public:
    void Capture(TweenTargetState& s) const override {
        const glm::quat from = TransformOf(s).localRotation();
        glm::quat to = LoadQuat(s.values.to);
        // A quaternion and its negation are the same rotation, so the flip changes the path and
        // not the final pose.
        if (glm::dot(from, to) < 0.0f)
            to = -to; // the shorter way round
        StoreQuat(s.values.from, from);
        StoreQuat(s.values.to, to);
    }
    void Apply(TweenTargetState& s, float eased, float) const override {
        TransformOf(s).SetLocalRotation(
            glm::normalize(glm::slerp(LoadQuat(s.values.from), LoadQuat(s.values.to), eased)));
    }
};

// The kinds hold no fields; what differs between tweens lives in TweenTargetState, so one constant
// of each is enough.
const PositionKind kPosition;
const LocalPositionKind kLocalPosition;
const PositionAxisKind kPositionAxis;
const JumpKind kJump;
const ScaleKind kScale;
const PunchScaleKind kPunchScale;
const LocalRotationKind kLocalRotation;

// Fills only the end; the start is left to Capture, and param and amount to the factories that use
// them.
TweenValues VectorEnd(const glm::vec3& to) {
    TweenValues values;
    StoreVec3(values.to, to);
    return values;
}

} // namespace

Tween TweenSystem::Move(Transform& target, const glm::vec3& to, float duration) {
    return Make(kPosition, target, nullptr, VectorEnd(to), duration);
}

Tween TweenSystem::MoveLocal(Transform& target, const glm::vec3& to, float duration) {
    return Make(kLocalPosition, target, nullptr, VectorEnd(to), duration);
}

Tween TweenSystem::MoveAxis(Transform& target, int axis, float to, float duration) {
    PLUMBROOK_ASSERT(axis >= 0 && axis <= 2, "axis is 0 (x), 1 (y) or 2 (z)");
    TweenValues values;
    // The axis later indexes a vec3, so it is forced into range as well as asserted: -1 becomes 0
    // and 5 becomes 2.
    values.param = axis < 0 ? 0 : (axis > 2 ? 2 : axis);
    values.to[0] = to;
    return Make(kPositionAxis, target, nullptr, values, duration);
}

Tween TweenSystem::Jump(Transform& target, const glm::vec3& to, float power, int jumps, float duration) {
    TweenValues values = VectorEnd(to);
    values.amount = power;
    // Zero jumps would flatten the arc into a plain slide, so at least one is made.
    values.param = jumps < 1 ? 1 : jumps;
    return Make(kJump, target, nullptr, values, duration);
}

Tween TweenSystem::Scale(Transform& target, const glm::vec3& to, float duration) {
    return Make(kScale, target, nullptr, VectorEnd(to), duration);
}

Tween TweenSystem::PunchScale(Transform& target, const glm::vec3& punch, float duration, int vibrato,
                              float elasticity) {
    TweenValues values = VectorEnd(punch);
    // Vibrato counts swings per second: a product of 3.5 is cut to 3. The minimum of 2 leaves room
    // for one swing out and one back.
    const int swings = static_cast<int>(static_cast<float>(vibrato) * detail::SafeSeconds(duration));
    values.param = swings < 2 ? 2 : swings;
    values.amount = elasticity < 0.0f ? 0.0f : (elasticity > 1.0f ? 1.0f : elasticity);
    return Make(kPunchScale, target, nullptr, values, duration);
}

Tween TweenSystem::RotateLocal(Transform& target, const glm::vec3& eulerDegrees, float duration) {
    TweenValues values;
    // Only the final orientation is kept, not the number of degrees turned: from no rotation, 270
    // about Y turns 90 the other way, and 360 shows no turn.
    StoreQuat(values.to, EulerDegreesToQuat(eulerDegrees));
    return Make(kLocalRotation, target, nullptr, values, duration);
}

} // namespace engine
