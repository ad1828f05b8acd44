#pragma once
// An animator controller: the parameters, layers, states and transitions an Animator plays.
//
//   parameters  [{"name": "MovingBlendKey", "type": "Float", "defaultFloat": 0}, {"name": "Carry", "type":
//   "Trigger"}] layers      [{"name": "Base", "weight": 1, "defaultState": "Locomotion",
//                 "states": [{"name": "Locomotion", "speed": 1, "blendParameter": "MovingBlendKey",
//                             "blendTree": [{"threshold": 0, "clip": "idle"}, {"threshold": 1, "clip":
//                             "run"}], "behaviours": ["AnimatorStateBehaviourCallback"], "transitions":
//                             [{"to": "Sit", "conditions": [{"parameter": "Sit", "mode": "If"}],
//                                              "duration": 0.15, "hasExitTime": false, "exitTime": 0.9}]},
//                            {"name": "Sit", "clip": "sit"}],
//                 "anyStateTransitions": [...]}]
//
// A state plays one clip, or a one-dimensional blend tree of clips by a float parameter (children
// sorted by threshold; the two around the value mix, their normalised times in step). Layers after
// the first override the channels their clips animate, by their weight. Transitions: a layer's
// any-state transitions are checked before the current state's own, each list in order; the first
// whose conditions all hold (and, with an exit time, whose state has reached that normalised
// time) starts a cross-fade of `duration` seconds. Names are resolved at load; a transition to an
// unknown state or a condition on an unknown parameter is logged and never fires.

#include "engine/animation/AnimationClip.h"
#include "engine/content/Asset.h"
#include "engine/content/EnumNames.h"
#include "engine/core/Ref.h"

#include <string>
#include <vector>

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;

    static void Reflect(TypeBuilder<AnimatorParameter>& t);
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
    int parameterIndex = -1; // resolved at load

    static void Reflect(TypeBuilder<AnimatorCondition>& t);
};

struct AnimatorTransition {
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f; // normalised time of the state it leaves
    float duration = 0.1f; // seconds of cross-fade
    int target = -1;       // resolved at load
    bool valid = false;    // target and every condition resolved

    static void Reflect(TypeBuilder<AnimatorTransition>& t);
};

struct BlendTreeChild {
    float threshold = 0.0f;
    Ref<AnimationClip> clip;

    static void Reflect(TypeBuilder<BlendTreeChild>& t);
};

struct AnimatorState {
    std::string name;
    Ref<AnimationClip> clip;
    float speed = 1.0f;
    std::string blendParameter;
    std::vector<BlendTreeChild> blendTree;
    std::vector<std::string> behaviours; // state behaviour type names, made per animator
    std::vector<AnimatorTransition> transitions;
    int blendParameterIndex = -1; // resolved at load

    static void Reflect(TypeBuilder<AnimatorState>& t);
};

struct AnimatorLayer {
    std::string name;
    float weight = 1.0f;
    std::string defaultState;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;
    int defaultStateIndex = 0; // resolved at load

    static void Reflect(TypeBuilder<AnimatorLayer>& t);
};

class AnimatorController final : public Asset {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    int FindParameter(std::string_view name) const;
    int FindState(int layer, std::string_view name) const;
    // Every distinct clip the states use, in first-use order; an Animator binds each once.
    const std::vector<const AnimationClip*>& clips() const { return m_clips; }
    int ClipIndex(const AnimationClip* clip) const;

    // Resolves names to indices; call again after changing a controller made in code.
    void Resolve();
    void OnAfterLoad() override { Resolve(); }

    static void Reflect(TypeBuilder<AnimatorController>& t);

private:
    void ResolveTransition(int layer, AnimatorTransition& transition, const std::string& from);
    std::vector<const AnimationClip*> m_clips;
};

} // namespace engine

template <> struct engine::EnumNames<engine::AnimatorParameterType> {
    static constexpr std::pair<engine::AnimatorParameterType, std::string_view> values[] = {
        {engine::AnimatorParameterType::Float, "Float"},
        {engine::AnimatorParameterType::Int, "Int"},
        {engine::AnimatorParameterType::Bool, "Bool"},
        {engine::AnimatorParameterType::Trigger, "Trigger"}};
};

template <> struct engine::EnumNames<engine::AnimatorConditionMode> {
    static constexpr std::pair<engine::AnimatorConditionMode, std::string_view> values[] = {
        {engine::AnimatorConditionMode::If, "If"},
        {engine::AnimatorConditionMode::IfNot, "IfNot"},
        {engine::AnimatorConditionMode::Greater, "Greater"},
        {engine::AnimatorConditionMode::Less, "Less"},
        {engine::AnimatorConditionMode::Equals, "Equals"},
        {engine::AnimatorConditionMode::NotEqual, "NotEqual"}};
};
