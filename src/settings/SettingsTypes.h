/*
 * Declares the one call that registers the settings types.
 */
#pragma once

namespace engine {
class TypeRegistry;
}

void RegisterSettingsTypes(engine::TypeRegistry& registry);
