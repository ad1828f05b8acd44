#pragma once
// Asks for a frame rate when created, with vertical sync off so the rate is not tied to the display.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"

namespace Tessmark::Utils {

class FPSRequest : public engine::Component {
public:
    int targetFPS = 60;

    void OnCreate() override;

    static void Reflect(engine::TypeBuilder<FPSRequest>& t);
};

} // namespace Tessmark::Utils
