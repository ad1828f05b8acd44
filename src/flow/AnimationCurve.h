#pragma once
// A curve of keyed values over time, for shaping factors. Between the two keys around t the value
// is interpolated linearly or by cubic Hermite with the keys' tangents (slopes); before the first
// key and after the last the curve holds that key's value, and a curve without keys is 0.
// Keys may be listed in any order. Content writes
//   {"interpolation": "Hermite", "keys": [{"time": 0, "value": 0, "outTangent": 2}, {"time": 1, "value": 1}]}

#include "engine/content/EnumNames.h"

#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {
template <class T> class TypeBuilder;
}

namespace Tessmark {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    static void Reflect(engine::TypeBuilder<Keyframe>& t);
};

enum class CurveInterpolation { Linear, Hermite };

class AnimationCurve {
public:
    std::vector<Keyframe> keys;
    CurveInterpolation interpolation = CurveInterpolation::Hermite;

    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keyframes,
                   CurveInterpolation interpolation = CurveInterpolation::Hermite)
        : keys(keyframes), interpolation(interpolation) {}

    float Evaluate(float time) const;

    static void Reflect(engine::TypeBuilder<AnimationCurve>& t);
};

} // namespace Tessmark

template <> struct engine::EnumNames<Tessmark::CurveInterpolation> {
    static constexpr std::pair<Tessmark::CurveInterpolation, std::string_view> values[] = {
        {Tessmark::CurveInterpolation::Linear, "Linear"}, {Tessmark::CurveInterpolation::Hermite, "Hermite"}};
};
