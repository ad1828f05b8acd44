/*
 * Lists the fields of clips, tracks and events under the names content uses, and works out a
 * clip's length from its curves when none was authored.
 */
#include "engine/animation/AnimationClip.h"

#include "engine/content/TypeRegistry.h"

#include <cmath>

namespace engine {

void AnimationTrack::Reflect(TypeBuilder<AnimationTrack>& t) {
    t.Field("path", &AnimationTrack::path)
        .Field("property", &AnimationTrack::property)
        .Field("x", &AnimationTrack::x)
        .Field("y", &AnimationTrack::y)
        .Field("z", &AnimationTrack::z);
}

void AnimationEvent::Reflect(TypeBuilder<AnimationEvent>& t) {
    t.Field("time", &AnimationEvent::time).Field("name", &AnimationEvent::name);
}

void AnimationClip::Reflect(TypeBuilder<AnimationClip>& t) {
    t.Field("length", &AnimationClip::length)
        .Field("loop", &AnimationClip::loop)
        .Field("tracks", &AnimationClip::tracks)
        .Field("events", &AnimationClip::events);
}

// A length above 0 is kept. Otherwise the latest key among the tracks' curves sets it, so curves
// ending at 0.5 and 1.25 give 1.25; without keys it becomes 0.
void AnimationClip::OnAfterLoad() {
    if (length > 0.0f)
        return;
    float last = 0.0f;
    for (const AnimationTrack& track : tracks)
        for (const AnimationCurve* curve : {&track.x, &track.y, &track.z})
            last = std::fmax(last, curve->endTime());
    length = last;
}

} // namespace engine
