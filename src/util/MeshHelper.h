#pragma once
// Mesh utilities: an inside-out copy of a mesh, and several meshes merged into one.

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Orvelle::Helpers {

class MeshHelper {
public:
    MeshHelper() = delete;

    // Same vertices and first UV set, normals negated, tangents with w negated, and the triangle
    // list reversed as a whole (so each triangle turns the other way). Other channels are dropped.
    static std::shared_ptr<engine::Mesh> CreateInvertedMesh(const engine::Mesh& originMesh);

    // Merges at least two meshes, in order, each moved by its matrix (identity when none), into
    // one mesh with one sub-mesh. Fewer than two, a missing mesh, or one that is not readable:
    // logged, and null.
    static std::shared_ptr<engine::Mesh>
    CombineMeshes(const std::vector<std::pair<const engine::Mesh*, std::optional<glm::mat4>>>& meshes);
    // Each filter's mesh, moved by its object's local-to-world matrix.
    static std::shared_ptr<engine::Mesh> CombineMeshes(const std::vector<engine::MeshFilter*>& meshFilters);
};

} // namespace Orvelle::Helpers
