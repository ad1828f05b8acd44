#include "flow/AnimationCurve.h"

#include "engine/content/TypeRegistry.h"

namespace Tessmark {

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty())
        return 0.0f;
    // The keys just at or before, and just after, the time; found by a scan, as curves are short
    // and may be authored out of order.
    const Keyframe* before = nullptr;
    const Keyframe* after = nullptr;
    for (const Keyframe& key : keys) {
        if (key.time <= time && (!before || key.time > before->time))
            before = &key;
        if (key.time > time && (!after || key.time < after->time))
            after = &key;
    }
    if (!before || !after) {
        const Keyframe* edge = before ? before : after;
        return edge ? edge->value : keys.front().value; // neither only for a time that is not a number
    }

    const float span = after->time - before->time;
    const float s = (time - before->time) / span;
    if (interpolation == CurveInterpolation::Linear)
        return before->value + (after->value - before->value) * s;
    const float s2 = s * s;
    const float s3 = s2 * s;
    return (2.0f * s3 - 3.0f * s2 + 1.0f) * before->value + (s3 - 2.0f * s2 + s) * span * before->outTangent +
           (-2.0f * s3 + 3.0f * s2) * after->value + (s3 - s2) * span * after->inTangent;
}

void Keyframe::Reflect(engine::TypeBuilder<Keyframe>& t) {
    t.Field("time", &Keyframe::time)
        .Field("value", &Keyframe::value)
        .Field("inTangent", &Keyframe::inTangent)
        .Field("outTangent", &Keyframe::outTangent);
}

void AnimationCurve::Reflect(engine::TypeBuilder<AnimationCurve>& t) {
    t.Field("keys", &AnimationCurve::keys).Field("interpolation", &AnimationCurve::interpolation);
}

} // namespace Tessmark
