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

// The authored floor: the upward faces of the walkable sources, three corners per triangle.
std::vector<glm::vec3> FloorTriangles(const NavMeshGeometry& geometry);
// Height of the highest floor triangle under position that lies at most climb above it; the
// position's own height where there is none. Recast's mesh lies a little off the authored floor
// (voxel rounding), which this takes back out.
float FloorHeightAt(const std::vector<glm::vec3>& floor, const glm::vec3& position, float climb);

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const;
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

// Null with the reason in error when no mesh came of it.
NavMeshPtr BuildNavMesh(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
                        std::string& error);

} // namespace detail
} // namespace engine
