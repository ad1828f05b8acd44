/*
 * Turns an animator controller's data into local poses for child transforms, one step per Evaluate
 * call. Bind resolves names and paths into indexes and sizes the buffers, and must run before
 * anything else reads them. Evaluate starts from the rest poses, then for each layer lets
 * StepLayer advance the clocks, choose transitions and sum weighted samples into m_LayerPose,
 * which MergeLayer blends into m_Pose. The finished m_Pose goes to the transforms after the last
 * layer. Setters just store parameter values, which transitions read at the next step.
 */
#include "engine/animation/Animator.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// CallBehaviours takes these as a plain int, because the header that declares it cannot see this
// local enum.
enum BehaviourCall { kEnter, kUpdate, kExit };
// Indexes into Pose::weight, so the order must match that array.
enum Channel { kPosition, kRotation, kScale };

// Follows the path one name at a time: "Arm/Hand" looks for Arm among the root's children, then
// Hand among Arm's. An empty path yields the root itself, a missing name yields null.
Transform* FindByPath(Transform& root, std::string_view path) {
    Transform* at = &root;
    while (at && !path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        Transform* found = nullptr;
        for (Transform* child : at->children())
            if (child->gameObject().name() == name) {
                // With siblings of equal name the first one wins.
                found = child;
                break;
            }
        at = found;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return at;
}

// Whether an exit time was passed between two normalised times of a state.
bool PassedExitTime(float previous, float now, float exitTime, bool loop) {
    // A clip that does not loop keeps satisfying this after the exit time, so a transition can
    // still start when its other conditions come true later.
    if (!loop)
        return now >= exitTime;
    // Counts how often the exit time was reached. With exit time 0.9, a step from 1.7 to 2.0 gives
    // floor(1.1) = 1 against floor(0.8) = 0 and passes; the next step, to 2.3, stays at 1 and does
    // not.
    return std::floor(now - exitTime) > std::floor(previous - exitTime);
}

// Seconds into a clip for a time that may run past its end.
float ClipSeconds(float seconds, float length, bool loop) {
    // Written as a negated test so a NaN length is caught too; it also keeps zero out of the
    // division below.
    if (!(length > 0.0f))
        return 0.0f;
    // Wraps with floor, so negative times land inside the clip as well: at length 1, 2.5 becomes
    // 0.5 and -0.25 becomes 0.75.
    if (loop)
        return seconds - length * std::floor(seconds / length);
    return std::clamp(seconds, 0.0f, length);
}

// The two children of a blend tree around value, and the weight of the second.
void BlendPair(const std::vector<BlendTreeChild>& children, float value, size_t& first, size_t& second,
               float& weight) {
    // This is the answer for a single child or a value at or below the first threshold. The list
    // must not be empty, since callers index it with the result.
    first = second = 0;
    weight = 0.0f;
    if (children.size() < 2 || value <= children.front().threshold)
        return;
    // At or past the last threshold both indexes name the last child, which tells SampleState to
    // play one clip.
    if (value >= children.back().threshold) {
        first = second = children.size() - 1;
        return;
    }
    // Relies on thresholds in ascending order. For thresholds 0, 2, 6 and value 3 it picks the
    // second and third child with weight (3 - 2) / 4 = 0.25.
    for (size_t i = 0; i + 1 < children.size(); ++i)
        if (value < children[i + 1].threshold) {
            first = i;
            second = i + 1;
            const float span = children[i + 1].threshold - children[i].threshold;
            weight = span > 0.0f ? (value - children[i].threshold) / span : 1.0f;
            return;
        }
}

} // namespace

Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::Reflect(TypeBuilder<Animator>& t) {
    // Just the controller and the speed are content; the rest is runtime state that Bind rebuilds.
    t.Field("m_Controller", &Animator::m_Controller).Field("m_Speed", &Animator::m_Speed);
}

void Animator::OnCreate() {
    Bind();
}

// Layer states and parameters are left as they were, so an animator that is enabled again carries
// on from where it stopped.
void Animator::OnEnable() {
    m_System = &scene().Service<AnimationSystem>();
    m_System->Add(*this);
}

void Animator::OnDisable() {
    // The pointer is null until the first enable.
    if (m_System)
        m_System->Remove(*this);
}

void Animator::SetController(AnimatorController* controller) {
    m_Controller = controller;
    // Binding at once, not at the next step, lets the caller set the new controller's parameters
    // right after this call.
    Bind();
}

void Animator::Rebind() {
    // A full bind: parameters, layer states and behaviours start over too, and the rest poses are
    // read from the transforms as they stand now.
    Bind();
}

void Animator::Bind() {
    const AnimatorController* c = m_Controller.Get();
    // Evaluate compares this with m_Controller to notice a controller that was assigned straight
    // to the field.
    m_Bound = c;
    m_Bindings.clear();
    m_TrackBindings.clear();
    m_Layers.clear();
    m_Values.clear();
    m_Behaviours.clear();
    if (!c)
        return;
    // m_Values runs parallel to the controller's parameters, so one index serves both.
    for (const AnimatorParameter& p : c->parameters)
        m_Values.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    for (const AnimatorLayer& layer : c->layers) {
        LayerState state;
        // -1 marks a layer without states; StepLayer and CallBehaviours test for it.
        state.current = layer.states.empty() ? -1 : layer.defaultStateIndex;
        m_Layers.push_back(state);
    }
    for (const AnimationClip* clip : c->clips()) {
        // One list per clip in the order of clips(), because SampleClip looks it up with the same
        // clip index.
        std::vector<int>& tracks = m_TrackBindings.emplace_back();
        for (const AnimationTrack& track : clip->tracks) {
            Transform* target = FindByPath(transform(), track.path);
            if (!target) {
                // The placeholder keeps this list aligned with the clip's tracks when a child is
                // not found.
                tracks.push_back(-1);
                continue;
            }
            // Tracks that move the same child share one binding, so its position, rotation and
            // scale gather in a single Pose. The linear search is paid at bind time, not per
            // frame.
            int index = -1;
            for (size_t b = 0; b < m_Bindings.size(); ++b)
                if (m_Bindings[b].target.Get() == target)
                    index = static_cast<int>(b);
            if (index < 0) {
                index = static_cast<int>(m_Bindings.size());
                // The transform's present local pose becomes the rest pose that each step starts
                // from.
                m_Bindings.push_back(
                    {target, target->localPosition(), target->localRotation(), target->localScale()});
            }
            tracks.push_back(index);
        }
    }
    m_LayerPose.assign(m_Bindings.size(), Pose{});
    m_Pose.assign(m_Bindings.size(), Pose{});
    for (size_t l = 0; l < c->layers.size(); ++l)
        for (size_t s = 0; s < c->layers[l].states.size(); ++s)
            for (const std::string& name : c->layers[l].states[s].behaviours) {
                // Every listing gets its own instance, so two states that name the same behaviour
                // do not share its data.
                auto made = AnimatorStateBehaviourTypes::Global().Create(name);
                if (!made) {
                    Log::Error("Animator on '" + gameObject().name() + "': state '" +
                               c->layers[l].states[s].name + "' names unknown behaviour '" + name +
                               "'; it is skipped");
                    continue;
                }
                m_Behaviours.push_back({static_cast<int>(l), static_cast<int>(s), std::move(made)});
            }
    // Enter callbacks wait for the next Evaluate, which leaves time to set parameters or call Play
    // first.
    m_Entered = false;
}

// Resolves a name to an index that is valid in both m_Values and the controller's parameters, or
// -1. The accessors go through it, and the getters are not const because it may record a reported
// name.
int Animator::Parameter(std::string_view name, AnimatorParameterType type) {
    const AnimatorController* c = m_Bound;
    const int index = c ? c->FindParameter(name) : -1;
    // A non-negative index implies a bound controller, so c is not null when it is read here.
    if (index >= 0 && c->parameters[size_t(index)].type == type)
        return index;
    if (std::find(m_Reported.begin(), m_Reported.end(), name) == m_Reported.end()) {
        // Stored as an owned string, since the caller's view may not outlive the call.
        m_Reported.emplace_back(name);
        const std::string what = index < 0 ? "has no parameter '" + std::string(name) + "'"
                                           : "parameter '" + std::string(name) + "' is of another type";
        Log::Warning("Animator on '" + gameObject().name() + "': controller '" +
                     (c ? c->contentId() : "(none)") + "' " + what + "; ignored");
    }
    return -1;
}

void Animator::SetTrigger(std::string_view name) {
    if (const int i = Parameter(name, AnimatorParameterType::Trigger); i >= 0)
        m_Values[size_t(i)].b = true;
}

void Animator::ResetTrigger(std::string_view name) {
    if (const int i = Parameter(name, AnimatorParameterType::Trigger); i >= 0)
        m_Values[size_t(i)].b = false;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (const int i = Parameter(name, AnimatorParameterType::Float); i >= 0)
        m_Values[size_t(i)].f = value;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (const int i = Parameter(name, AnimatorParameterType::Int); i >= 0)
        m_Values[size_t(i)].i = value;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (const int i = Parameter(name, AnimatorParameterType::Bool); i >= 0)
        m_Values[size_t(i)].b = value;
}

float Animator::GetFloat(std::string_view name) {
    const int i = Parameter(name, AnimatorParameterType::Float);
    return i >= 0 ? m_Values[size_t(i)].f : 0.0f;
}

int Animator::GetInteger(std::string_view name) {
    const int i = Parameter(name, AnimatorParameterType::Int);
    return i >= 0 ? m_Values[size_t(i)].i : 0;
}

bool Animator::GetBool(std::string_view name) {
    const int i = Parameter(name, AnimatorParameterType::Bool);
    return i >= 0 && m_Values[size_t(i)].b;
}

bool Animator::HasParameter(std::string_view name) const {
    // Accepts a parameter of whatever type and logs nothing, so it suits probing before a set.
    return m_Bound && m_Bound->FindParameter(name) >= 0;
}

// Gives seconds before the state's speed is applied. A blend tree mixes the lengths of its two
// active clips: 1 s and 2 s at weight 0.25 make 1.25 s.
float Animator::StateLength(const AnimatorState& state) const {
    if (state.blendTree.empty())
        return state.clip ? state.clip->length : 0.0f;
    size_t first, second;
    float weight;
    // Without a blend parameter the tree is evaluated at 0.
    const float value = state.blendParameterIndex >= 0 ? m_Values[size_t(state.blendParameterIndex)].f : 0.0f;
    BlendPair(state.blendTree, value, first, second, weight);
    const AnimationClip* a = state.blendTree[first].clip.Get();
    const AnimationClip* b = state.blendTree[second].clip.Get();
    return (a ? a->length : 0.0f) * (1.0f - weight) + (b ? b->length : 0.0f) * weight;
}

AnimatorStateInfo Animator::InfoOf(int layer, int state, float normalizedTime) const {
    AnimatorStateInfo info;
    info.layer = layer;
    // An unbound animator or state -1 gives an info with just the layer filled in.
    if (!m_Bound || state < 0)
        return info;
    const AnimatorState& s = m_Bound->layers[size_t(layer)].states[size_t(state)];
    info.name = s.name;
    info.normalizedTime = normalizedTime;
    info.length = StateLength(s);
    info.speed = s.speed;
    // A blend tree counts as looping when its first child's clip loops, the same rule Holds
    // applies to exit times.
    const AnimationClip* clip = s.blendTree.empty() ? s.clip.Get() : s.blendTree.front().clip.Get();
    info.loop = clip && clip->loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || size_t(layer) >= m_Layers.size())
        return {};
    return InfoOf(layer, m_Layers[size_t(layer)].current, m_Layers[size_t(layer)].currentTime);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (!IsInTransition(layer))
        return {};
    return InfoOf(layer, m_Layers[size_t(layer)].next, m_Layers[size_t(layer)].nextTime);
}

bool Animator::IsInTransition(int layer) const {
    // The range check here also covers the callers that index m_Layers after it.
    return layer >= 0 && size_t(layer) < m_Layers.size() && m_Layers[size_t(layer)].next >= 0;
}

float Animator::transitionProgress(int layer) const {
    if (!IsInTransition(layer))
        return 0.0f;
    const LayerState& s = m_Layers[size_t(layer)];
    // A fade without duration counts as complete, which avoids dividing by zero.
    return s.fadeDuration > 0.0f ? std::fmin(1.0f, s.fadeElapsed / s.fadeDuration) : 1.0f;
}

void Animator::CallBehaviours(int layer, int state, int kind) {
    if (m_Behaviours.empty() || state < 0)
        return;
    const LayerState& ls = m_Layers[size_t(layer)];
    // A state being faded into runs on its own clock, so its hooks are told nextTime.
    const AnimatorStateInfo info = InfoOf(layer, state, state == ls.next ? ls.nextTime : ls.currentTime);
    const char* hook = kind == kEnter ? "OnStateEnter" : kind == kUpdate ? "OnStateUpdate" : "OnStateExit";
    for (StateBehaviours& b : m_Behaviours) {
        if (b.layer != layer || b.state != state)
            continue;
        AnimatorStateBehaviour& behaviour = *b.behaviour;
        try {
            if (kind == kEnter)
                behaviour.OnStateEnter(*this, info, layer);
            else if (kind == kUpdate)
                behaviour.OnStateUpdate(*this, info, layer);
            else
                behaviour.OnStateExit(*this, info, layer);
        } catch (...) {
            // typeid on the reference names the behaviour's real class rather than the base, so
            // the report can tell which one threw.
            detail::ReportHookFailure(*this, hook, &typeid(behaviour));
        }
    }
}

void Animator::Play(std::string_view stateName, int layer) {
    const int state = m_Bound ? m_Bound->FindState(layer, stateName) : -1;
    if (state < 0) {
        Log::Warning("Animator on '" + gameObject().name() + "': no state '" + std::string(stateName) +
                     "' in layer " + std::to_string(layer) + "; ignored");
        return;
    }
    LayerState& ls = m_Layers[size_t(layer)];
    // A fade in progress has already entered its target, so that state is owed an exit call as
    // well.
    if (ls.next >= 0)
        CallBehaviours(layer, ls.next, kExit);
    // Before the first step no state was entered, so no exit is due; Evaluate will then send the
    // enter call for the state chosen here.
    if (m_Entered)
        CallBehaviours(layer, ls.current, kExit);
    // Clears both clocks and the fade, so playing the current state again restarts it from 0.
    ls = LayerState{};
    ls.current = state;
    if (m_Entered)
        CallBehaviours(layer, state, kEnter);
}

// True when the exit time, if used, and all conditions hold; an empty condition list passes.
// previous and now are the normalised times of the from state around this step.
bool Animator::Holds(const AnimatorTransition& transition, const AnimatorState& from, float previous,
                     float now) const {
    if (!transition.valid)
        return false;
    if (transition.hasExitTime) {
        const AnimationClip* clip =
            from.blendTree.empty() ? from.clip.Get() : from.blendTree.front().clip.Get();
        if (!PassedExitTime(previous, now, transition.exitTime, clip && clip->loop))
            return false;
    }
    for (const AnimatorCondition& condition : transition.conditions) {
        const ParameterValue& v = m_Values[size_t(condition.parameterIndex)];
        const AnimatorParameterType type = m_Bound->parameters[size_t(condition.parameterIndex)].type;
        // Int parameters are compared as floats, which lets both number types share one threshold
        // field.
        const float number = type == AnimatorParameterType::Int ? float(v.i) : v.f;
        bool holds = false;
        switch (condition.mode) {
        case AnimatorConditionMode::If:
            // Serves Bool and Trigger parameters alike, as both live in b.
            holds = v.b;
            break;
        case AnimatorConditionMode::IfNot:
            holds = !v.b;
            break;
        case AnimatorConditionMode::Greater:
            holds = number > condition.threshold;
            break;
        case AnimatorConditionMode::Less:
            holds = number < condition.threshold;
            break;
        case AnimatorConditionMode::Equals:
            holds = number == condition.threshold;
            break;
        case AnimatorConditionMode::NotEqual:
            holds = number != condition.threshold;
            break;
        }
        if (!holds)
            return false;
    }
    return true;
}

// Clears the triggers this transition tested and leaves others set, so a different layer or a
// later transition can still use them.
void Animator::Consume(const AnimatorTransition& transition) {
    for (const AnimatorCondition& condition : transition.conditions)
        if (m_Bound->parameters[size_t(condition.parameterIndex)].type == AnimatorParameterType::Trigger)
            m_Values[size_t(condition.parameterIndex)].b = false;
}

void Animator::StartTransition(int layer, const AnimatorTransition& transition) {
    // Consumed before the enter hooks run, so a trigger that a hook sets again is not swallowed by
    // this transition.
    Consume(transition);
    LayerState& ls = m_Layers[size_t(layer)];
    ls.next = transition.target;
    ls.nextTime = 0.0f;
    ls.fadeElapsed = 0.0f;
    // A negative duration becomes 0, and StepLayer then completes the switch within the same step.
    ls.fadeDuration = std::fmax(0.0f, transition.duration);
    CallBehaviours(layer, ls.next, kEnter);
}

void Animator::StepLayer(int layer, float delta) {
    LayerState& ls = m_Layers[size_t(layer)];
    if (ls.current < 0)
        return;
    const AnimatorLayer& definition = m_Bound->layers[size_t(layer)];
    // Kept because ls.current changes when a fade ends below, and the sampling must know which
    // state the step began with.
    const int playing = ls.current;
    const AnimatorState& current = definition.states[size_t(playing)];
    auto advance = [&](const AnimatorState& state, float& time) {
        const float length = StateLength(state);
        // Clocks are normalised: 0.5 s at speed 2 in a 4 s state adds 0.25. A state of length 0
        // stands still.
        time += length > 0.0f ? delta * state.speed / length : 0.0f;
    };
    // Saved before the clock moves; exit times and clip events are tested against the interval
    // between the two times.
    const float previous = ls.currentTime;
    advance(current, ls.currentTime);
    float previousNext = ls.nextTime;
    // While a fade runs no transition is looked at, so it cannot be interrupted by one. Fade time
    // follows the animator's speed but not the states' speeds.
    if (ls.next >= 0) {
        advance(definition.states[size_t(ls.next)], ls.nextTime);
        ls.fadeElapsed += delta;
    } else {
        const AnimatorTransition* chosen = nullptr;
        // Any-state transitions come before the state's own, and list order decides within both.
        // Skipping those that target the current state keeps a lasting condition from restarting
        // it over and over.
        for (const AnimatorTransition& t : definition.anyStateTransitions)
            if (t.target != ls.current && Holds(t, current, previous, ls.currentTime)) {
                chosen = &t;
                break;
            }
        for (size_t i = 0; !chosen && i < current.transitions.size(); ++i)
            if (Holds(current.transitions[i], current, previous, ls.currentTime))
                chosen = &current.transitions[i];
        if (chosen) {
            StartTransition(layer, *chosen);
            // nextTime may have held the end of an earlier fade. The new state's interval has to
            // begin at 0, or its first events would be missed.
            previousNext = 0.0f;
        }
    }
    // The old state exits when the fade ends, after the new one entered at its start. The new
    // state's clock is carried over, so motion does not jump.
    if (ls.next >= 0 && ls.fadeElapsed >= ls.fadeDuration) {
        CallBehaviours(layer, ls.current, kExit);
        ls.current = ls.next;
        ls.currentTime = ls.nextTime;
        ls.next = -1;
    }

    const float fade = transitionProgress(layer);
    // Samples are added up, so the previous layer's sums have to go first.
    ClearPose();
    if (ls.next >= 0) {
        // The two weights add up to 1: a quarter into the fade they are 0.75 and 0.25.
        SampleState(layer, ls.current, ls.currentTime, previous, 1.0f - fade);
        SampleState(layer, ls.next, ls.nextTime, previousNext, fade);
    } else {
        // A fade that ended this step: the state it ended in was the one faded into.
        SampleState(layer, ls.current, ls.currentTime, ls.current != playing ? previousNext : previous, 1.0f);
    }
    // Runs after sampling, so a step's clip events reach listeners before the update hooks.
    CallBehaviours(layer, ls.current, kUpdate);
    if (ls.next >= 0)
        CallBehaviours(layer, ls.next, kUpdate);
}

void Animator::ClearPose() {
    for (Pose& p : m_LayerPose)
        p = Pose{};
}

void Animator::SampleState(int layer, int state, float normalizedTime, float previousTime, float weight) {
    // A state without weight neither adds to the pose nor raises events.
    if (!(weight > 0.0f))
        return;
    const AnimatorState& s = m_Bound->layers[size_t(layer)].states[size_t(state)];
    auto play = [&](const AnimationClip* clip, float clipWeight) {
        if (!clip || !(clipWeight > 0.0f))
            return;
        const int index = m_Bound->ClipIndex(clip);
        // Both clips of a blend share the normalised time, so they stay in phase: at 0.5 a 1 s
        // clip is read at 0.5 s and a 2 s clip at 1 s.
        SampleClip(index, normalizedTime * clip->length, weight * clipWeight);
        RaiseEvents(index, previousTime * clip->length, normalizedTime * clip->length, clip->length,
                    clip->loop);
    };
    if (s.blendTree.empty()) {
        play(s.clip.Get(), 1.0f);
        return;
    }
    size_t first, second;
    float blend;
    const float value = s.blendParameterIndex >= 0 ? m_Values[size_t(s.blendParameterIndex)].f : 0.0f;
    BlendPair(s.blendTree, value, first, second, blend);
    play(s.blendTree[first].clip.Get(), 1.0f - blend);
    // At either end of the tree both indexes are equal, and the clip must not be played twice.
    if (second != first)
        play(s.blendTree[second].clip.Get(), blend);
}

void Animator::SampleClip(int clipIndex, float seconds, float weight) {
    const AnimationClip& clip = *m_Bound->clips()[size_t(clipIndex)];
    const std::vector<int>& bindings = m_TrackBindings[size_t(clipIndex)];
    // Just the sampling time is wrapped or clamped; RaiseEvents needs the running time to see a
    // loop pass.
    const float at = ClipSeconds(seconds, clip.length, clip.loop);
    for (size_t t = 0; t < clip.tracks.size(); ++t) {
        const int b = bindings[t];
        if (b < 0)
            continue;
        const AnimationTrack& track = clip.tracks[t];
        const glm::vec3 value(track.x.Evaluate(at), track.y.Evaluate(at), track.z.Evaluate(at));
        Pose& pose = m_LayerPose[size_t(b)];
        switch (track.property) {
        case AnimationProperty::Position:
            // Sums value times weight and the weight itself, so MergeLayer can divide to get the
            // average.
            pose.position += value * weight;
            pose.weight[kPosition] += weight;
            break;
        case AnimationProperty::Rotation: {
            // Converted before summing, because averaging Euler angles would go wrong where they
            // wrap around.
            const glm::quat q = RotationFromEulerDegrees(value);
            glm::vec4 v(q.x, q.y, q.z, q.w);
            // Keep the sum in one hemisphere so opposite signs of the same rotation do not cancel.
            if (glm::dot(v, pose.rotation) < 0.0f)
                v = -v;
            pose.rotation += v * weight;
            pose.weight[kRotation] += weight;
            break;
        }
        case AnimationProperty::Scale:
            pose.scale += value * weight;
            pose.weight[kScale] += weight;
            break;
        }
    }
}

void Animator::RaiseEvents(int clipIndex, float fromSeconds, float toSeconds, float length, bool loop) {
    const AnimationClip& clip = *m_Bound->clips()[size_t(clipIndex)];
    // Time that stands still or runs backwards raises nothing.
    if (clip.events.empty() || !(toSeconds > fromSeconds))
        return;
    for (const AnimationEvent& e : clip.events) {
        bool passed;
        // Compares completed passes of the event's time. With length 1 and an event at 0.2, a step
        // from 0.9 to 1.3 gives floor(1.1) = 1 against floor(0.7) = 0. Several loops in one step
        // still raise it once.
        if (loop && length > 0.0f)
            passed = std::floor((toSeconds - e.time) / length) > std::floor((fromSeconds - e.time) / length);
        else
            passed = fromSeconds < e.time && e.time <= toSeconds;
        // An event at time 0 is not passed by a step that starts at 0, so it gets its own test.
        if (passed || (fromSeconds == 0.0f && e.time == 0.0f))
            onAnimationEvent.Invoke(*this, e);
    }
}

void Animator::MergeLayer(float weight) {
    // A channel that only some of the layer's playing states animate (a fade into a state that
    // leaves it alone) counts by the share of them that do, so it fades to what lies beneath.
    auto share = [weight](float channelWeight) { return weight * std::fmin(1.0f, channelWeight); };
    for (size_t b = 0; b < m_Pose.size(); ++b) {
        const Pose& layer = m_LayerPose[b];
        Pose& pose = m_Pose[b];
        // If just the state faded into moves the child, to 8 at fade 0.25, the sum is 2 and the
        // weight 0.25. The average is 8 again, and mixing by 0.25 from a rest of 0 gives 2.
        if (layer.weight[kPosition] > 0.0f)
            pose.position = glm::mix(pose.position, layer.position / layer.weight[kPosition],
                                     share(layer.weight[kPosition]));
        if (layer.weight[kScale] > 0.0f)
            pose.scale =
                glm::mix(pose.scale, layer.scale / layer.weight[kScale], share(layer.weight[kScale]));
        if (layer.weight[kRotation] > 0.0f) {
            // Normalising takes the place of dividing by the weight, since a quaternion's
            // direction alone carries the rotation.
            glm::vec4 target = glm::normalize(layer.rotation);
            // q and -q are the same rotation; picking the nearer sign makes the mix take the short
            // way.
            if (glm::dot(target, pose.rotation) < 0.0f)
                target = -target;
            pose.rotation = glm::normalize(glm::mix(pose.rotation, target, share(layer.weight[kRotation])));
        }
    }
}

void Animator::Evaluate(float delta) {
    if (!m_Bound || m_Bound != m_Controller.Get()) {
        if (m_Controller.Get() != m_Bound)
            Bind();
        if (!m_Bound)
            return;
    }
    if (!m_Entered) {
        // Set before the hooks run, so a Play call from an enter hook sends its own exit and enter
        // calls.
        m_Entered = true;
        for (size_t l = 0; l < m_Layers.size(); ++l)
            CallBehaviours(static_cast<int>(l), m_Layers[l].current, kEnter);
    }
    // Starting from rest keeps one frame's blend out of the next, and channels that no layer
    // animates are written back at rest.
    for (size_t b = 0; b < m_Bindings.size(); ++b) {
        const Binding& binding = m_Bindings[b];
        m_Pose[b].position = binding.restPosition;
        m_Pose[b].rotation = {binding.restRotation.x, binding.restRotation.y, binding.restRotation.z,
                              binding.restRotation.w};
        m_Pose[b].scale = binding.restScale;
    }
    const float step = delta * m_Speed;
    bool fading = false;
    for (size_t l = 0; l < m_Layers.size(); ++l) {
        StepLayer(static_cast<int>(l), step);
        // Must follow StepLayer directly, as the layers share m_LayerPose. The first layer counts
        // in full whatever its weight says; later ones are mixed over the result so far.
        MergeLayer(l == 0 ? 1.0f : std::clamp(m_Bound->layers[l].weight, 0.0f, 1.0f));
        fading = fading || m_Layers[l].next >= 0;
    }
    // An unused trigger survives while some layer is fading, so it can still start a transition
    // once that fade ends.
    if (!fading)
        for (size_t p = 0; p < m_Values.size(); ++p)
            if (m_Bound->parameters[p].type == AnimatorParameterType::Trigger)
                m_Values[p].b = false;
    for (size_t b = 0; b < m_Bindings.size(); ++b)
        if (Transform* target = m_Bindings[b].target.Get()) {
            const glm::vec4& r = m_Pose[b].rotation;
            // glm::quat takes w first, while the pose vector stores it last.
            target->SetLocalPose(m_Pose[b].position, glm::quat(r.w, r.x, r.y, r.z), m_Pose[b].scale);
        }
}

} // namespace engine
