#pragma once
// A kind of tween target: what a tween reads from its target when it starts and writes into it as
// it runs. Every tween but float setters and sequences is a target tween stepped through its kind
// (transforms in TransformTweens.cpp, material floats and texts in TweenTargets.cpp, anchored UI
// positions in engine/ui/RectTransformTweens.cpp), so a module adds a kind without touching the
// system:
//
//   class ColorKind final : public engine::TweenTargetKind {
//       void Capture(engine::TweenTargetState& s) const override {
//           engine::StoreVec4(s.values.from, static_cast<Light&>(s.target).color());
//       }
//       void Apply(engine::TweenTargetState& s, float eased, float) const override {
//           static_cast<Light&>(s.target).SetColor(
//               glm::mix(engine::LoadVec4(s.values.from), engine::LoadVec4(s.values.to), eased));
//       }
//   };
//   const ColorKind kColorKind; // one object per kind, for the life of the program
//
//   engine::Tween TweenColor(engine::TweenSystem& tweens, Light& light, const glm::vec4& to, float d) {
//       engine::TweenValues values;
//       engine::StoreVec4(values.to, to);
//       return tweens.Make(kColorKind, light, nullptr, values, d);
//   }
//
// The system keeps the rest of the contract (Tween.h): the target is alive whenever the kind is
// called (a destroyed target stops its tweens before), eases, delays, loops, sequences, callbacks
// and handles are the same for every kind, and a kind that throws is logged with the target
// ("TweenSetter") and its tween stops. Capture runs once, at the tween's first step; Apply at every
// step after it, and with progress 0 when a looping sequence rewinds the tween. Neither may create
// or kill tweens. Nothing is allocated per step unless the kind does.

#include "engine/core/Object.h"

#include <cstdint>
#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>

namespace engine {

// The numbers a target tween keeps, laid out as its kind chooses: usually its ends in from and to
// (a vector in the first three floats, a rotation in all four), with a spare float and integer.
struct TweenValues {
    float from[4] = {};
    float to[4] = {};
    float amount = 0.0f;
    int32_t param = 0;
};

// What a kind sees of one tween at each call.
struct TweenTargetState {
    Object& target;
    void* link; // what the factory passed to TweenSystem::Make, often an interface of the target
    TweenValues& values;
    const std::string& text; // the text passed to TweenSystem::Make, empty when none
};

class TweenTargetKind {
public:
    // Reads where the tween starts from (into values.from, usually).
    virtual void Capture(TweenTargetState& state) const = 0;
    // Writes the target at `eased`, the eased progress; `progress` is the linear one, 0..1.
    virtual void Apply(TweenTargetState& state, float eased, float progress) const = 0;

protected:
    ~TweenTargetKind() = default;
};

inline glm::vec3 LoadVec3(const float (&v)[4]) {
    return glm::vec3(v[0], v[1], v[2]);
}
inline void StoreVec3(float (&out)[4], const glm::vec3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
inline glm::vec4 LoadVec4(const float (&v)[4]) {
    return glm::vec4(v[0], v[1], v[2], v[3]);
}
inline void StoreVec4(float (&out)[4], const glm::vec4& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = v.w;
}
inline glm::quat LoadQuat(const float (&v)[4]) {
    return glm::quat(v[3], v[0], v[1], v[2]);
}
inline void StoreQuat(float (&out)[4], const glm::quat& q) {
    out[0] = q.x;
    out[1] = q.y;
    out[2] = q.z;
    out[3] = q.w;
}
// A 64-bit integer in the first two floats.
inline void StoreInt64(float (&out)[4], int64_t value) {
    std::memcpy(out, &value, sizeof value);
}
inline int64_t LoadInt64(const float (&in)[4]) {
    int64_t value;
    std::memcpy(&value, in, sizeof value);
    return value;
}

} // namespace engine
