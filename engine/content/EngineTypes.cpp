#include "engine/content/EngineTypes.h"

#include "engine/audio/AudioTypes.h"
#include "engine/ui/UITypes.h"

namespace engine {

void RegisterEngineTypes(TypeRegistry& registry) {
    registry.Register<GameObject>("GameObject").MethodWithArgument<&GameObject::SetActive, bool>("SetActive");
    registry.Register<Transform>("Transform");
    RegisterAudioTypes(registry);
    RegisterUITypes(registry);
}

} // namespace engine
