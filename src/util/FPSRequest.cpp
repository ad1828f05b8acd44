/*
 * On creation, passes targetFPS, 60 unless changed, to the application and sets its vertical sync
 * count to zero.
 */
#include "util/FPSRequest.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Application.h"

namespace Tessmark::Utils {

void FPSRequest::OnCreate() {
    engine::Application::SetTargetFrameRate(targetFPS);
    engine::Application::SetVSyncCount(0);
}

void FPSRequest::Reflect(engine::TypeBuilder<FPSRequest>& t) {
    t.Field("targetFPS", &FPSRequest::targetFPS);
}

} // namespace Tessmark::Utils
