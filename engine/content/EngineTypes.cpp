#include "engine/content/EngineTypes.h"

namespace engine {

void RegisterEngineTypes(TypeRegistry& registry) {
    registry.Register<GameObject>("GameObject").MethodWithArgument<&GameObject::SetActive, bool>("SetActive");
    registry.Register<Transform>("Transform");
}

} // namespace engine
