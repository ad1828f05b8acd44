#pragma once
// Plays an AnimatorController on the child objects of its object. Parameters are set by name;
// the animation stage of each frame then, layer by layer, starts the first transition whose
// conditions hold, advances the states and the cross-fades, calls the state behaviours, raises
// the clip events that were passed, and writes the blended local poses to the animated children.
//
// - A trigger stays set until a transition consumes it, or until the end of the first update in
//   which no layer is cross-fading; so a trigger that no transition wants does nothing later.
// - A parameter name the controller does not have (or of another type) is logged once per name
//   and ignored; getters then return 0 / false.
// - Children are found by path when the animator is created (or Rebind is called); a child
//   destroyed later is skipped.
//
// No heap allocation in steady play: every buffer is sized when the animator is bound.

#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorStateBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/events/Event.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AnimationSystem;

class Animator final : public Component {
public:
    Animator();
    ~Animator() override;

    Ref<AnimatorController> m_Controller;
    float m_Speed = 1.0f;

    AnimatorController* controller() const { return m_Controller.Get(); }
    // Switches controller: parameters reset to their defaults, layers to their default states.
    void SetController(AnimatorController* controller);
    float speed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    float GetFloat(std::string_view name);
    int GetInteger(std::string_view name);
    bool GetBool(std::string_view name);
    bool HasParameter(std::string_view name) const;

    int layerCount() const { return static_cast<int>(m_Layers.size()); }
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // During a cross-fade: the state faded into, and how far the fade is (0 to 1).
    bool IsInTransition(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    float transitionProgress(int layer) const;
    // Jumps to a state at once, without a cross-fade (exit and enter callbacks run).
    void Play(std::string_view stateName, int layer = 0);

    // The behaviours made for the controller's states.
    template <class T> T* GetBehaviour() const;
    template <class T> void GetBehaviours(std::vector<T*>& out) const;
    // The behaviours of one state.
    template <class T> T* GetBehaviour(int layer, std::string_view stateName) const;

    // Raised for each clip event passed by a state with weight above 0.
    Event<void(Animator&, const AnimationEvent&)> onAnimationEvent;

    // One animation step; the animation stage calls it with the frame's game delta.
    void Evaluate(float delta);
    // Finds the animated children again (after the hierarchy changed).
    void Rebind();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Animator>& t);

private:
    struct Binding {
        Ref<Transform> target;
        glm::vec3 restPosition;
        glm::quat restRotation;
        glm::vec3 restScale;
    };
    // One channel set of one binding while poses are accumulated.
    struct Pose {
        glm::vec3 position;
        glm::vec4 rotation; // summed quaternion, normalised at the end
        glm::vec3 scale;
        float weight[3]; // of position, rotation, scale
    };
    struct LayerState {
        int current = 0;
        float currentTime = 0.0f; // normalised
        int next = -1;
        float nextTime = 0.0f;
        float fadeElapsed = 0.0f;
        float fadeDuration = 0.0f;
    };
    struct ParameterValue {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct StateBehaviours {
        int layer;
        int state;
        std::unique_ptr<AnimatorStateBehaviour> behaviour;
    };

    void Bind();
    int Parameter(std::string_view name, AnimatorParameterType type);
    bool Holds(const AnimatorTransition& transition, const AnimatorState& from, float previous,
               float now) const;
    void Consume(const AnimatorTransition& transition);
    void StartTransition(int layer, const AnimatorTransition& transition);
    void StepLayer(int layer, float delta);
    float StateLength(const AnimatorState& state) const;
    void SampleState(int layer, int state, float normalizedTime, float previousTime, float weight);
    void SampleClip(int clip, float seconds, float weight);
    void RaiseEvents(int clip, float fromSeconds, float toSeconds, float length, bool loop);
    void CallBehaviours(int layer, int state, int kind);
    AnimatorStateInfo InfoOf(int layer, int state, float normalizedTime) const;
    void ClearPose();
    void MergeLayer(float weight);

    AnimationSystem* m_System = nullptr; // the scene's; it outlives its animators
    const AnimatorController* m_Bound = nullptr;
    std::vector<Binding> m_Bindings;
    std::vector<std::vector<int>> m_TrackBindings; // per controller clip, per track: binding or -1
    std::vector<Pose> m_LayerPose;
    std::vector<Pose> m_Pose;
    std::vector<LayerState> m_Layers;
    std::vector<ParameterValue> m_Values;
    std::vector<StateBehaviours> m_Behaviours;
    std::vector<std::string> m_Reported;
    bool m_Entered = false; // the layers' first states had their enter callbacks
};

template <class T> T* Animator::GetBehaviour() const {
    for (const StateBehaviours& b : m_Behaviours)
        if (T* found = dynamic_cast<T*>(b.behaviour.get()))
            return found;
    return nullptr;
}

template <class T> void Animator::GetBehaviours(std::vector<T*>& out) const {
    for (const StateBehaviours& b : m_Behaviours)
        if (T* found = dynamic_cast<T*>(b.behaviour.get()))
            out.push_back(found);
}

template <class T> T* Animator::GetBehaviour(int layer, std::string_view stateName) const {
    const AnimatorController* c = m_Bound;
    const int state = c ? c->FindState(layer, stateName) : -1;
    for (const StateBehaviours& b : m_Behaviours)
        if (b.layer == layer && b.state == state)
            if (T* found = dynamic_cast<T*>(b.behaviour.get()))
                return found;
    return nullptr;
}

} // namespace engine
