#pragma once
// Attached to a state of an animator controller (by the name "AnimatorStateBehaviourCallback" in
// the state's behaviours): forwards the animator's enter and exit of that state to code events.
// Find it with animator.GetBehaviour<AnimatorStateBehaviourCallback>(layer, "StateName").

#include "engine/animation/AnimatorStateBehaviour.h"
#include "engine/events/Event.h"

class AnimatorStateBehaviourCallback final : public engine::AnimatorStateBehaviour {
public:
    using Handler = void(engine::Animator&, const engine::AnimatorStateInfo&, int);
    engine::Event<Handler> onStateEnter;
    engine::Event<Handler> onStateExit;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                      int layer) override {
        onStateEnter.Invoke(animator, state, layer);
    }
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& state, int layer) override {
        onStateExit.Invoke(animator, state, layer);
    }
};
