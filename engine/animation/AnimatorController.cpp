/*
 * Turns the names written in a controller into indices and gathers the clips its states use.
 * Resolve does this for a whole controller, through the Find functions and ResolveTransition, and
 * runs after a load by way of OnAfterLoad. The indices and valid flags it writes are absent from
 * the Reflect functions, so they are derived data that goes stale when the lists change. A name
 * that cannot be found is logged and given a fallback, and the rest of the controller is still
 * resolved.
 */
#include "engine/animation/AnimatorController.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace engine {

void AnimatorParameter::Reflect(TypeBuilder<AnimatorParameter>& t) {
    t.Field("name", &AnimatorParameter::name)
        .Field("type", &AnimatorParameter::type)
        .Field("defaultFloat", &AnimatorParameter::defaultFloat)
        .Field("defaultInt", &AnimatorParameter::defaultInt)
        .Field("defaultBool", &AnimatorParameter::defaultBool);
}

void AnimatorCondition::Reflect(TypeBuilder<AnimatorCondition>& t) {
    t.Field("parameter", &AnimatorCondition::parameter)
        .Field("mode", &AnimatorCondition::mode)
        .Field("threshold", &AnimatorCondition::threshold);
}

void AnimatorTransition::Reflect(TypeBuilder<AnimatorTransition>& t) {
    t.Field("to", &AnimatorTransition::to)
        .Field("conditions", &AnimatorTransition::conditions)
        .Field("hasExitTime", &AnimatorTransition::hasExitTime)
        .Field("exitTime", &AnimatorTransition::exitTime)
        .Field("duration", &AnimatorTransition::duration);
}

void BlendTreeChild::Reflect(TypeBuilder<BlendTreeChild>& t) {
    t.Field("threshold", &BlendTreeChild::threshold).Field("clip", &BlendTreeChild::clip);
}

void AnimatorState::Reflect(TypeBuilder<AnimatorState>& t) {
    t.Field("name", &AnimatorState::name)
        .Field("clip", &AnimatorState::clip)
        .Field("speed", &AnimatorState::speed)
        .Field("blendParameter", &AnimatorState::blendParameter)
        .Field("blendTree", &AnimatorState::blendTree)
        .Field("behaviours", &AnimatorState::behaviours)
        .Field("transitions", &AnimatorState::transitions);
}

void AnimatorLayer::Reflect(TypeBuilder<AnimatorLayer>& t) {
    t.Field("name", &AnimatorLayer::name)
        .Field("weight", &AnimatorLayer::weight)
        .Field("defaultState", &AnimatorLayer::defaultState)
        .Field("states", &AnimatorLayer::states)
        .Field("anyStateTransitions", &AnimatorLayer::anyStateTransitions);
}

void AnimatorController::Reflect(TypeBuilder<AnimatorController>& t) {
    t.Field("parameters", &AnimatorController::parameters).Field("layers", &AnimatorController::layers);
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// State names are looked up within one layer, so two layers may use the same name. Within a layer
// the first match wins, which hides a later duplicate.
int AnimatorController::FindState(int layer, std::string_view name) const {
    if (layer < 0 || size_t(layer) >= layers.size())
        return -1;
    const std::vector<AnimatorState>& states = layers[size_t(layer)].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Compares pointers, so one clip asset shared by several states has a single index, while two
// assets with equal content count as two. A null clip gives -1.
int AnimatorController::ClipIndex(const AnimationClip* clip) const {
    const auto found = std::find(m_clips.begin(), m_clips.end(), clip);
    return found == m_clips.end() ? -1 : static_cast<int>(found - m_clips.begin());
}

void AnimatorController::ResolveTransition(int layer, AnimatorTransition& transition,
                                           const std::string& from) {
    const std::string label = "AnimatorController '" + contentId() + "': transition from '" + from + "' ";
    // The target is searched in the transition's own layer, so a transition cannot lead into
    // another layer.
    transition.target = FindState(layer, transition.to);
    transition.valid = transition.target >= 0;
    if (!transition.valid)
        Log::Error(label + "goes to unknown state '" + transition.to + "'; it never fires");
    for (AnimatorCondition& condition : transition.conditions) {
        condition.parameterIndex = FindParameter(condition.parameter);
        if (condition.parameterIndex < 0) {
            Log::Error(label + "tests unknown parameter '" + condition.parameter + "'; it never fires");
            // One unresolved condition rules out the whole transition. The loop still goes on, so
            // each further unknown parameter gets its own log line.
            transition.valid = false;
        }
    }
}

void AnimatorController::Resolve() {
    // Starting from an empty list lets Resolve run again without keeping clips that the states no
    // longer use.
    m_clips.clear();
    auto addClip = [this](const Ref<AnimationClip>& clip) {
        if (clip && ClipIndex(clip.Get()) < 0)
            m_clips.push_back(clip.Get());
    };
    for (size_t l = 0; l < layers.size(); ++l) {
        AnimatorLayer& layer = layers[l];
        const int layerIndex = static_cast<int>(l);
        // An empty name picks the first state without an error. A layer without states also ends
        // with index 0, so the index alone does not prove that a state exists.
        layer.defaultStateIndex = layer.defaultState.empty() ? 0 : FindState(layerIndex, layer.defaultState);
        if (layer.defaultStateIndex < 0) {
            Log::Error("AnimatorController '" + contentId() + "': layer '" + layer.name + "' has no state '" +
                       layer.defaultState + "'; it starts in its first state");
            layer.defaultStateIndex = 0;
        }
        for (AnimatorTransition& transition : layer.anyStateTransitions)
            ResolveTransition(layerIndex, transition, "any state");
        for (AnimatorState& state : layer.states) {
            addClip(state.clip);
            // Sorting comes before the clips are added, so their order follows the thresholds:
            // children written as 1 "run", 0 "idle" add idle first. The stable sort keeps children
            // with equal thresholds in their written order.
            std::stable_sort(
                state.blendTree.begin(), state.blendTree.end(),
                [](const BlendTreeChild& a, const BlendTreeChild& b) { return a.threshold < b.threshold; });
            for (const BlendTreeChild& child : state.blendTree)
                addClip(child.clip);
            state.blendParameterIndex =
                state.blendParameter.empty() ? -1 : FindParameter(state.blendParameter);
            // A state without a blend tree needs no parameter, so -1 is an error only when there
            // are children to blend.
            if (!state.blendTree.empty() && state.blendParameterIndex < 0)
                Log::Error("AnimatorController '" + contentId() + "': state '" + state.name +
                           "' blends by unknown parameter '" + state.blendParameter +
                           "'; it plays its first clip");
            // State names are never changed by this loop, so a transition may name a state that
            // comes later in the layer.
            for (AnimatorTransition& transition : state.transitions)
                ResolveTransition(layerIndex, transition, state.name);
        }
    }
}

} // namespace engine
