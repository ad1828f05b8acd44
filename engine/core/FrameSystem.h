#pragma once
// Engine services that are stepped by the frame loop at a fixed stage (physics, tweens, animation,
// rendering). Each frame runs:
//   Input systems, start pending components, then per owed fixed step: OnFixedUpdate + PhysicsStep
//   systems (which deliver trigger callbacks); start pending components, OnUpdate, routines,
//   Navigation systems, Tween systems, Animation systems, OnLateUpdate, PreRender systems (virtual
//   cameras), deferred destruction, Render systems, FrameEnd systems (writing storage behind).

namespace engine {

class Scene;

enum class FrameStage { Input, PhysicsStep, Navigation, Tween, Animation, PreRender, Render, FrameEnd };

class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void RunStage(FrameStage stage, Scene& scene) = 0;
};

} // namespace engine
