/*
 * Holds a shared table of behaviour factories, built on the first call of Global, and makes a new
 * instance on each successful Create.
 */
#include "engine/animation/AnimatorStateBehaviour.h"

namespace engine {

AnimatorStateBehaviourTypes& AnimatorStateBehaviourTypes::Global() {
    static AnimatorStateBehaviourTypes types;
    return types;
}

std::unique_ptr<AnimatorStateBehaviour> AnimatorStateBehaviourTypes::Create(std::string_view name) const {
    const auto found = m_factories.find(std::string(name));
    return found == m_factories.end() ? nullptr : found->second();
}

} // namespace engine
