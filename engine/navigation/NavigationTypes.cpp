/*
 * Enters the navigation types in the type registry under the names of their classes.
 */
#include "engine/navigation/NavigationTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshSources.h"
#include "engine/navigation/NavigationMesh.h"

namespace engine {

void RegisterNavigationTypes(TypeRegistry& registry) {
    registry.Register<NavMeshBuildSettings>("NavMeshBuildSettings");
    registry.Register<NavigationMesh>("NavigationMesh");
    registry.Register<NavMeshSource>("NavMeshSource");
    // The second type argument is the base class; that base is registered just above its two
    // derived types.
    registry.Register<NavMeshSurface, NavMeshSource>("NavMeshSurface");
    registry.Register<NavMeshObstacle, NavMeshSource>("NavMeshObstacle");
    registry.Register<NavMeshAgent>("NavMeshAgent");
}

} // namespace engine
