#include "util/UtilTypes.h"

#include "util/Bezier.h"
#include "util/FPSRequest.h"
#include "util/LazyTransform.h"
#include "util/MinMaxValue.h"
#include "util/ParentConstraint.h"
#include "util/PersistAcrossScenes.h"

void RegisterUtilTypes(engine::TypeRegistry& registry) {
    registry.Register<Tessmark::Bezier::Point>("BezierPoint");
    registry.Register<Tessmark::Bezier>("Bezier");
    registry.Register<Tessmark::BezierLineRenderer>("BezierLineRenderer");
    registry.Register<Tessmark::BezierLoft>("BezierLoft");
    registry.Register<Orvelle::Helpers::MinMaxValue>("MinMaxValue");
    registry.Register<LazyTransform>("LazyTransform");
    registry.Register<Tessmark::Utils::ParentConstraint>("ParentConstraint");
    registry.Register<Tessmark::Utils::FPSRequest>("FPSRequest");
    registry.Register<Tessmark::Utils::PersistAcrossScenes>("PersistAcrossScenes");
}
