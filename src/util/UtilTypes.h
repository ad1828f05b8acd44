#pragma once

namespace engine {
class TypeRegistry;
}

// Registers the content-facing utility types: components and storable value types.
void RegisterUtilTypes(engine::TypeRegistry& registry);
