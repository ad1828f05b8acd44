/*
 * Registers the audio types under the names by which content files refer to them; changing a
 * string here breaks the assets that use it.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/TypeRegistry.h"

namespace engine {

void RegisterAudioTypes(TypeRegistry& registry) {
    registry.Register<ToneSegment>("ToneSegment");
    registry.Register<MixerGroup>("MixerGroup");
    registry.Register<AudioClip>("AudioClip");
    registry.Register<AudioMixer>("AudioMixer");
    registry.Register<AudioSource>("AudioSource");
}

} // namespace engine
