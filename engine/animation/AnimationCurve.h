#pragma once
// A curve of keyed values over time: the one curve type of the project (clip tracks, routine
// shaping, dashes). Between the two keys around t the value is interpolated linearly or as a
// cubic Hermite curve with the keys' tangents (slopes). Outside the keys the wrap mode decides:
// Clamp holds the edge key's value, Loop repeats the keyed span, PingPong repeats it back and
// forth. A curve without keys is 0; keys may be listed in any order. Content writes
//   {"interpolation": "Hermite", "postWrapMode": "Loop",
//    "keys": [{"time": 0, "value": 0, "outTangent": 2}, {"time": 1, "value": 1}]}

#include "engine/content/EnumNames.h"

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

template <class T> class TypeBuilder;

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    static void Reflect(TypeBuilder<Keyframe>& t);
};

enum class CurveInterpolation { Linear, Hermite };
enum class CurveWrapMode { Clamp, Loop, PingPong };

class AnimationCurve {
public:
    std::vector<Keyframe> keys;
    CurveInterpolation interpolation = CurveInterpolation::Hermite;
    CurveWrapMode preWrapMode = CurveWrapMode::Clamp;
    CurveWrapMode postWrapMode = CurveWrapMode::Clamp;

    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keyframes,
                   CurveInterpolation interpolation = CurveInterpolation::Hermite)
        : keys(keyframes), interpolation(interpolation) {}

    float Evaluate(float time) const;
    // Time of the first and last key (0 without keys).
    float startTime() const;
    float endTime() const;

    static void Reflect(TypeBuilder<AnimationCurve>& t);
};

} // namespace engine

template <> struct engine::EnumNames<engine::CurveInterpolation> {
    static constexpr std::pair<engine::CurveInterpolation, std::string_view> values[] = {
        {engine::CurveInterpolation::Linear, "Linear"}, {engine::CurveInterpolation::Hermite, "Hermite"}};
};

template <> struct engine::EnumNames<engine::CurveWrapMode> {
    static constexpr std::pair<engine::CurveWrapMode, std::string_view> values[] = {
        {engine::CurveWrapMode::Clamp, "Clamp"},
        {engine::CurveWrapMode::Loop, "Loop"},
        {engine::CurveWrapMode::PingPong, "PingPong"}};
};
