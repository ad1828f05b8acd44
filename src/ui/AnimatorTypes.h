#pragma once

namespace engine {
class TypeRegistry;
}

// The animation configs and tween animators.
void RegisterAnimatorTypes(engine::TypeRegistry& registry);
