/*
 * Declares the one call that registers the feedback components by name.
 */
#pragma once

namespace engine {
class TypeRegistry;
}

void RegisterFeedbackTypes(engine::TypeRegistry& registry);
