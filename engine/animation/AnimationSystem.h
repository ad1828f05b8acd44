#pragma once
// The animation stage of a scene: evaluates every enabled Animator once per frame with the
// frame's game delta. Made on its own object the first time an animator of the scene is enabled;
// it goes with the scene.

#include "engine/core/Component.h"
#include "engine/core/FrameSystem.h"

#include <vector>

namespace engine {

class Animator;

class AnimationSystem final : public Component, public FrameSystem {
public:
    static AnimationSystem& Of(Scene& scene);

    void Add(Animator& animator);
    void Remove(Animator& animator);
    size_t animatorCount() const { return m_Animators.size(); }

    void OnCreate() override;
    void OnDestroy() override;
    void RunStage(FrameStage stage, Scene& scene) override;

private:
    std::vector<Animator*> m_Animators;
    bool m_Registered = false;
};

} // namespace engine
