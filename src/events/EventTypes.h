#pragma once

namespace engine {
class TypeRegistry;
}

// Registers the event components and structs with the registry, and the event-code enumerations
// with the event-code registry.
void RegisterEventTypes(engine::TypeRegistry& registry);
