#include "util/UtilTypes.h"

#include "util/AudioVolume.h"
#include "util/FPSRequest.h"
#include "util/LazyTransform.h"
#include "util/MinMaxValue.h"
#include "util/ObjectPlacers.h"
#include "util/ObjectPools.h"
#include "util/PersistAcrossScenes.h"

void RegisterUtilTypes(engine::TypeRegistry& registry) {
    registry.Register<Orvelle::Helpers::MinMaxValue>("MinMaxValue");
    registry.Register<LazyTransform>("LazyTransform");
    registry.Register<Tessmark::ObjectPlacer>("ObjectPlacer");
    registry.Register<Tessmark::BoxObjectPlacer, Tessmark::ObjectPlacer>("BoxObjectPlacer");
    registry.Register<Orvelle::Optimizations::BaseObjectPoolSO>("BaseObjectPoolSO");
    registry.Register<Orvelle::Optimizations::SceneObjectPoolSO, Orvelle::Optimizations::BaseObjectPoolSO>(
        "SceneObjectPoolSO");
    registry.Register<Tessmark::Utils::FPSRequest>("FPSRequest");
    registry.Register<Tessmark::Utils::PersistAcrossScenes>("PersistAcrossScenes");
    registry.Register<Tessmark::MixerVolumeControl>("MixerVolumeControl");
    registry.Register<Tessmark::ReferentialSoundClip>("ReferentialSoundClip");
    registry.Register<Tessmark::ReferentialAudioSource>("ReferentialAudioSource");
}
