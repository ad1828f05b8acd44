#include "engine/animation/AnimationCurve.h"

#include "engine/content/TypeRegistry.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Brings a time outside [start, end] back inside by the wrap mode.
float Wrap(float time, float start, float end, CurveWrapMode mode) {
    const float span = end - start;
    // Clamp can leave the time outside: Evaluate then finds a key on one side only and takes its
    // value. An empty span goes the same way, as it cannot be divided by.
    if (mode == CurveWrapMode::Clamp || !(span > 0.0f))
        return time;
    // With keys from 1 to 3, time 6 has offset 5 and lands on 2. floor also folds times before the
    // start: 0.5 gives 2.5.
    const float offset = time - start;
    if (mode == CurveWrapMode::Loop)
        return start + (offset - span * std::floor(offset / span));
    // With keys from 0 to 2 the period is 4, so time 3 runs backwards and lands on 1.
    const float period = 2.0f * span;
    const float inPeriod = offset - period * std::floor(offset / period);
    return start + (inPeriod <= span ? inPeriod : period - inPeriod);
}

// Whether the keys run in time order, every time a number: how content is authored, so the edges
// are the end keys and the segment is found by bisection instead of a scan.
bool InTimeOrder(const std::vector<Keyframe>& keys) {
    for (size_t i = 1; i < keys.size(); ++i)
        if (!(keys[i - 1].time <= keys[i].time))
            return false;
    return true;
}

// The keys just at or before, and just after, the time; of keys at the same time the first listed.
void FindOrdered(const std::vector<Keyframe>& keys, float time, const Keyframe*& before,
                 const Keyframe*& after) {
    if (std::isnan(time))
        return;
    auto later = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float t, const Keyframe& key) { return t < key.time; });
    if (later != keys.end())
        after = &*later;
    if (later == keys.begin())
        return;
    auto at = later - 1;
    while (at != keys.begin() && (at - 1)->time == at->time)
        --at;
    before = &*at;
}

// The same for keys in any order, by a scan.
void FindScanned(const std::vector<Keyframe>& keys, float time, const Keyframe*& before,
                 const Keyframe*& after) {
    for (const Keyframe& key : keys) {
        if (key.time <= time && (!before || key.time > before->time))
            before = &key;
        if (key.time > time && (!after || key.time < after->time))
            after = &key;
    }
}

} // namespace

float AnimationCurve::startTime() const {
    float start = keys.empty() ? 0.0f : keys.front().time;
    for (const Keyframe& key : keys)
        start = std::fmin(start, key.time);
    return start;
}

float AnimationCurve::endTime() const {
    float end = keys.empty() ? 0.0f : keys.front().time;
    for (const Keyframe& key : keys)
        end = std::fmax(end, key.time);
    return end;
}

float AnimationCurve::Evaluate(float time) const {
    if (keys.empty())
        return 0.0f;
    const bool ordered = InTimeOrder(keys);
    if (keys.size() > 1) {
        const float start = ordered ? keys.front().time : startTime();
        const float end = ordered ? keys.back().time : endTime();
        if (time < start)
            time = Wrap(time, start, end, preWrapMode);
        else if (time > end)
            time = Wrap(time, start, end, postWrapMode);
    }
    const Keyframe* before = nullptr;
    const Keyframe* after = nullptr;
    if (ordered)
        FindOrdered(keys, time, before, after);
    else
        FindScanned(keys, time, before, after);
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

void Keyframe::Reflect(TypeBuilder<Keyframe>& t) {
    t.Field("time", &Keyframe::time)
        .Field("value", &Keyframe::value)
        .Field("inTangent", &Keyframe::inTangent)
        .Field("outTangent", &Keyframe::outTangent);
}

void AnimationCurve::Reflect(TypeBuilder<AnimationCurve>& t) {
    t.Field("keys", &AnimationCurve::keys)
        .Field("interpolation", &AnimationCurve::interpolation)
        .Field("preWrapMode", &AnimationCurve::preWrapMode)
        .Field("postWrapMode", &AnimationCurve::postWrapMode);
}

} // namespace engine
