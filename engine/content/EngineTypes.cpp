#include "engine/content/EngineTypes.h"

#include "engine/physics/PhysicsTypes.h"

namespace engine {

void RegisterEngineTypes(TypeRegistry& registry) {
    registry.Register<GameObject>("GameObject").MethodWithArgument<&GameObject::SetActive, bool>("SetActive");
    registry.Register<Transform>("Transform");
    RegisterPhysicsTypes(registry);
}

} // namespace engine
