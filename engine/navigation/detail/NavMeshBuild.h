#pragma once
// Recast side of the navigation mesh: the triangles of the sources and the build into a Detour
// mesh. Internal to engine/navigation (and to the benchmark that drives Detour directly).

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

class dtNavMesh;

namespace engine {

class Scene;
struct NavMeshBuildSettings;

namespace detail {

struct NavMeshGeometry {
    std::vector<float> vertices;         // x, y, z per vertex
    std::vector<int> triangles;          // three vertex indices per triangle
    std::vector<unsigned char> walkable; // per triangle: from a surface (1) or an obstacle (0)
    int surfaces = 0;
    int obstacles = 0;

    // A box (center and size in the local space of localToWorld), as 12 outward-facing triangles.
    void AddBox(const glm::mat4& localToWorld, const glm::vec3& center, const glm::vec3& size,
                bool isWalkable);
};

// The enabled sources of the scene, inactive objects included.
NavMeshGeometry CollectSources(const Scene& scene);

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const;
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

// Null with the reason in error when no mesh came of it.
NavMeshPtr BuildNavMesh(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
                        std::string& error);

} // namespace detail
} // namespace engine
