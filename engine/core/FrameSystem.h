#pragma once
// Engine services that are stepped by the frame loop at a fixed stage (physics, navigation, tweens,
// animation, rendering). Each frame runs:
//   Input systems, start pending components, then per owed fixed step: OnFixedUpdate + PhysicsStep
//   systems (which deliver trigger callbacks); start pending components, OnUpdate, routines,
//   Navigation systems, Tween systems, Animation systems, OnLateUpdate, PreRender systems (virtual
//   cameras), deferred destruction, Render systems.
//
// RunStage may call: anything on the scene and its objects, including hooks of components (through
//   RunHook, so a throwing hook is logged), creating, destroying, adding and removing systems.
// RunStage must not call: Scene::Step or its own RunStage; a throw out of it is logged with the
//   stage and the frame goes on.
// OnSceneLoaded runs when content was loaded into the scene (objects created and enabled, none
//   started yet): the place to build what depends on the whole level, such as a navigation mesh.

namespace engine {

class Scene;

enum class FrameStage { Input, PhysicsStep, Navigation, Tween, Animation, PreRender, Render };

class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    virtual void RunStage(FrameStage stage, Scene& scene) = 0;
    virtual void OnSceneLoaded(Scene& /*scene*/) {}
};

} // namespace engine
