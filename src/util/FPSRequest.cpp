#include "util/FPSRequest.h"

#include "engine/core/Application.h"

namespace Tessmark::Utils {

void FPSRequest::OnCreate() {
    engine::Application::SetTargetFrameRate(targetFPS);
    engine::Application::SetVSyncCount(0);
}

} // namespace Tessmark::Utils
