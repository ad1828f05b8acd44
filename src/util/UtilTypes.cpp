/*
 * Ties C++ types to the string names the type registry gets for them, in one function that works
 * on the caller's registry. The field list of MinMaxValue is defined here as well.
 */
#include "util/UtilTypes.h"

#include "engine/content/TypeRegistry.h"
#include "util/AudioVolume.h"
#include "util/Bezier.h"
#include "util/FPSRequest.h"
#include "util/LazyTransform.h"
#include "util/MinMaxValue.h"
#include "util/ObjectPlacers.h"
#include "util/ObjectPools.h"
#include "util/PersistAcrossScenes.h"

void RegisterUtilTypes(engine::TypeRegistry& registry) {
    // The names leave out the namespaces, and the nested Bezier::Point becomes BezierPoint, so the
    // short name alone has to tell the types apart.
    registry.Register<Tessmark::Bezier::Point>("BezierPoint");
    registry.Register<Tessmark::Bezier>("Bezier");
    registry.Register<Tessmark::BezierLineRenderer>("BezierLineRenderer");
    registry.Register<Tessmark::BezierLoft>("BezierLoft");
    registry.Register<Orvelle::Helpers::MinMaxValue>("MinMaxValue");
    registry.Register<LazyTransform>("LazyTransform");
    registry.Register<Tessmark::ObjectPlacer>("ObjectPlacer");
    // The second template argument is the base type, which is itself registered just before.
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

void Orvelle::Helpers::MinMaxValue::Reflect(engine::TypeBuilder<MinMaxValue>& t) {
    // The strings are separate from the member pointers, so renaming a C++ member does not by
    // itself change the field's name.
    t.Field("constantMin", &MinMaxValue::constantMin).Field("constantMax", &MinMaxValue::constantMax);
}
