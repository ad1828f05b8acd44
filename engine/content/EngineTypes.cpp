#include "engine/content/EngineTypes.h"

#include "engine/render/RenderTypes.h"

namespace engine {

void RegisterEngineTypes(TypeRegistry& registry) {
    registry.Register<GameObject>("GameObject").MethodWithArgument<&GameObject::SetActive, bool>("SetActive");
    registry.Register<Transform>("Transform");
    RegisterRenderTypes(registry);
}

} // namespace engine
