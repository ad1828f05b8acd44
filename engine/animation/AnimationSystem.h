#pragma once
// The animation stage of a scene: evaluates every enabled Animator once per frame with the
// frame's game delta. Owned by the scene, made on first use (Scene::Service), so it outlives every
// animator of the scene.

#include "engine/core/FrameSystem.h"

#include <cstddef>
#include <vector>

namespace engine {

class Animator;
class Scene;

class AnimationSystem final : public FrameSystem {
public:
    explicit AnimationSystem(Scene& scene);
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    void Add(Animator& animator);
    void Remove(Animator& animator);
    size_t animatorCount() const { return m_Animators.size(); }

    void RunStage(FrameStage stage, Scene& scene) override;

private:
    std::vector<Animator*> m_Animators;
};

} // namespace engine
