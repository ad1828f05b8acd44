#include "util/UtilTypes.h"

#include "engine/content/TypeRegistry.h"
#include "util/FPSRequest.h"
#include "util/LazyTransform.h"
#include "util/MinMaxValue.h"
#include "util/ParentConstraint.h"
#include "util/PersistAcrossScenes.h"

void RegisterUtilTypes(engine::TypeRegistry& registry) {
    registry.Register<Orvelle::Helpers::MinMaxValue>("MinMaxValue");
    registry.Register<LazyTransform>("LazyTransform");
    registry.Register<Tessmark::Utils::ParentConstraint>("ParentConstraint");
    registry.Register<Tessmark::Utils::FPSRequest>("FPSRequest");
    registry.Register<Tessmark::Utils::PersistAcrossScenes>("PersistAcrossScenes");
}
