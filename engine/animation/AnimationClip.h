#pragma once
// A clip: keyframed local position, rotation and scale of named child objects, looping or not,
// with named events at times. Content writes
//   {"type": "AnimationClip", "id": "walk", "fields": {"loop": true, "tracks": [
//       {"path": "Body/ArmL", "property": "Rotation", "x": {curve}, "y": {curve}, "z": {curve}}],
//    "events": [{"time": 0.5, "name": "Step"}]}}
// A path names a child by its object names from the animator's object, "/" between levels; ""
// is the animator's own object. Rotations are Euler angles in degrees, as transforms are authored.
// The length is the last key's time unless authored.

#include "engine/animation/AnimationCurve.h"
#include "engine/content/Asset.h"
#include "engine/content/EnumNames.h"

#include <string>
#include <vector>

namespace engine {

enum class AnimationProperty { Position, Rotation, Scale };

struct AnimationTrack {
    std::string path;
    AnimationProperty property = AnimationProperty::Position;
    AnimationCurve x, y, z;

    static void Reflect(TypeBuilder<AnimationTrack>& t);
};

struct AnimationEvent {
    float time = 0.0f;
    std::string name;

    static void Reflect(TypeBuilder<AnimationEvent>& t);
};

class AnimationClip final : public Asset {
public:
    float length = 0.0f; // seconds; 0 takes the last key's time
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;

    void OnAfterLoad() override;

    static void Reflect(TypeBuilder<AnimationClip>& t);
};

} // namespace engine

template <> struct engine::EnumNames<engine::AnimationProperty> {
    static constexpr std::pair<engine::AnimationProperty, std::string_view> values[] = {
        {engine::AnimationProperty::Position, "Position"},
        {engine::AnimationProperty::Rotation, "Rotation"},
        {engine::AnimationProperty::Scale, "Scale"}};
};
