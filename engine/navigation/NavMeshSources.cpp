/*
 * Exposes a source's box to reflection; whether it is walkable comes from its type.
 */
#include "engine/navigation/NavMeshSources.h"

#include "engine/content/TypeRegistry.h"

namespace engine {

void NavMeshSource::Reflect(TypeBuilder<NavMeshSource>& t) {
    t.Field("center", &NavMeshSource::center).Field("size", &NavMeshSource::size);
}

} // namespace engine
