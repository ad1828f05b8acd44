#pragma once
// Code attached to a state of an animator controller: called when the animator enters the state
// (the first frame of the cross-fade into it), on every animator update while it plays, and when
// it leaves (the last frame of the cross-fade out of it). Each Animator makes its own instances,
// by the type names its controller's states list; types are registered by name at start-up.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class Animator;

struct AnimatorStateInfo {
    std::string_view name; // the state's name, owned by the controller
    int layer = 0;
    float normalizedTime = 0.0f; // whole loops plus the fraction of the current one
    float length = 0.0f;         // seconds of one loop at speed 1
    float speed = 1.0f;
    bool loop = false;

    bool IsName(std::string_view stateName) const { return name == stateName; }
};

class AnimatorStateBehaviour {
public:
    virtual ~AnimatorStateBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
    virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
};

class AnimatorStateBehaviourTypes {
public:
    static AnimatorStateBehaviourTypes& Global();

    template <class T> void Register(std::string name) {
        m_factories[std::move(name)] = [] {
            return std::unique_ptr<AnimatorStateBehaviour>(std::make_unique<T>());
        };
    }
    // Null for a name never registered.
    std::unique_ptr<AnimatorStateBehaviour> Create(std::string_view name) const;

private:
    std::unordered_map<std::string, std::function<std::unique_ptr<AnimatorStateBehaviour>()>> m_factories;
};

} // namespace engine
