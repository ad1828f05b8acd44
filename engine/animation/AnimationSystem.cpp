#include "engine/animation/AnimationSystem.h"

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace engine {

AnimationSystem& AnimationSystem::Of(Scene& scene) {
    if (AnimationSystem* found = scene.FindObjectOfType<AnimationSystem>(true))
        return *found;
    return scene.CreateGameObject("AnimationSystem").AddComponent<AnimationSystem>();
}

void AnimationSystem::Add(Animator& animator) {
    m_Animators.push_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
    std::erase(m_Animators, &animator);
}

void AnimationSystem::OnCreate() {
    scene().AddSystem(FrameStage::Animation, *this);
    m_Registered = true;
}

void AnimationSystem::OnDestroy() {
    if (m_Registered)
        scene().RemoveSystem(*this);
    m_Registered = false;
}

void AnimationSystem::RunStage(FrameStage, Scene& scene) {
    const float delta = scene.time().deltaTime;
    // By index: a state behaviour may enable or disable animators while this runs.
    for (size_t i = 0; i < m_Animators.size(); ++i)
        if (m_Animators[i]->IsAlive())
            m_Animators[i]->Evaluate(delta);
}

} // namespace engine
