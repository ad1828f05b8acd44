/*
 * Fills the caller's TypeRegistry in one call, registering two core types directly and then
 * handing the same registry to each module's own function in turn.
 */
#include "engine/EngineTypes.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavigationTypes.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UITypes.h"

namespace engine {

void RegisterEngineTypes(TypeRegistry& registry) {
    // The quoted names are separate from the C++ ones, so renaming the class or method in code
    // leaves the registered names unchanged.
    registry.Register<GameObject>("GameObject").MethodWithArgument<&GameObject::SetActive, bool>("SetActive");
    registry.Register<Transform>("Transform");
    RegisterPhysicsTypes(registry);
    RegisterAnimationTypes(registry);
    RegisterNavigationTypes(registry);
    RegisterRenderTypes(registry);
    RegisterAudioTypes(registry);
    RegisterUITypes(registry);
}

} // namespace engine
