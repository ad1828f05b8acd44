#pragma once

namespace engine {
class TypeRegistry;
}

void RegisterLogisticsTypes(engine::TypeRegistry& registry);
