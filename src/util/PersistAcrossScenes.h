#pragma once
// Marks its object, when created, to survive scene loads.

#include "engine/core/Component.h"

namespace Tessmark::Utils {

class PersistAcrossScenes : public engine::Component {
public:
    void OnCreate() override;
};

} // namespace Tessmark::Utils
