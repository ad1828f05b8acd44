#include "engine/animation/AnimationSystem.h"

#include "engine/animation/Animator.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace engine {

AnimationSystem::AnimationSystem(Scene& scene) {
    scene.AddSystem(FrameStage::Animation, *this);
}

void AnimationSystem::Add(Animator& animator) {
    m_Animators.push_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
    std::erase(m_Animators, &animator);
}

void AnimationSystem::RunStage(FrameStage, Scene& scene) {
    const float delta = scene.time().deltaTime;
    // By index: a state behaviour may enable or disable animators while this runs.
    for (size_t i = 0; i < m_Animators.size(); ++i)
        if (m_Animators[i]->IsAlive())
            m_Animators[i]->Evaluate(delta);
}

} // namespace engine
