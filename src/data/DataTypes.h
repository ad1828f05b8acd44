#pragma once

namespace engine {
class TypeRegistry;
}

// Registers the value, range and preference assets so content files can declare them by class name.
void RegisterDataTypes(engine::TypeRegistry& registry);
