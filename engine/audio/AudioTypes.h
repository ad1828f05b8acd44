#pragma once
#include "engine/content/Reflect.h"

namespace engine {
// Registers the content-facing audio types: clips, mixers and the audio source component.
void RegisterAudioTypes(TypeRegistry& registry);
} // namespace engine
