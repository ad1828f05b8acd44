#pragma once

namespace engine {
class TypeRegistry;
}

// Registers the paper and money logistics components.
void RegisterLogisticsTypes(engine::TypeRegistry& registry);
