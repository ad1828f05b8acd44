/*
 * Builds new meshes from existing ones and leaves the sources untouched. One routine copies a mesh
 * and turns its surface to face the other way; the other appends several meshes into shared vertex
 * arrays, rebasing their indices as it goes. The filter overload only gathers mesh and matrix
 * pairs, then hands them to the pair overload, which does all the checking and merging.
 */
#include "util/MeshHelper.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

#include <algorithm>

namespace Orvelle::Helpers {

std::shared_ptr<engine::Mesh> MeshHelper::CreateInvertedMesh(const engine::Mesh& originMesh) {
    auto inverted = std::make_shared<engine::Mesh>();
    inverted->SetName(originMesh.name() + " (Inverted)");
    inverted->SetVertices(originMesh.vertices());
    inverted->SetUVs(originMesh.uv());
    std::vector<glm::vec3> normals = originMesh.normals();
    for (glm::vec3& n : normals)
        n = -n;
    inverted->SetNormals(std::move(normals));
    std::vector<glm::vec4> tangents = originMesh.tangents();
    // The bitangent is conventionally cross(normal, tangent) times w. The normal has just changed
    // sign, so w must change too for the bitangent to keep its direction.
    for (glm::vec4& t : tangents)
        t.w = -t.w;
    inverted->SetTangents(std::move(tangents));
    std::vector<uint32_t> triangles = originMesh.GetAllTriangles();
    // Reversing the flat list flips the winding of each triple and also the triangle order: 0 1 2,
    // 3 4 5 becomes 5 4 3, 2 1 0.
    std::reverse(triangles.begin(), triangles.end());
    inverted->SetTriangles(std::move(triangles));
    inverted->RecalculateBounds();
    return inverted;
}

std::shared_ptr<engine::Mesh> MeshHelper::CombineMeshes(
    const std::vector<std::pair<const engine::Mesh*, std::optional<glm::mat4>>>& meshes) {
    if (meshes.size() < 2) {
        engine::Log::Error("Meshes length need to greater than 2!!!");
        return nullptr;
    }
    // Every entry is checked before anything is built, so one bad mesh rejects the whole merge.
    // The null test must stay ahead of the calls on the mesh.
    for (const auto& [mesh, matrix] : meshes) {
        if (!mesh) {
            engine::Log::Error("MeshHelper.CombineMeshes: a mesh to combine is missing");
            return nullptr;
        }
        if (!mesh->isReadable()) {
            engine::Log::Error("Mesh " + mesh->name() + " is not Readable");
            return nullptr;
        }
    }
    std::vector<glm::vec3> vertices, normals;
    std::vector<glm::vec4> tangents, colors;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> triangles;
    for (const auto& [mesh, maybeMatrix] : meshes) {
        const glm::mat4 matrix = maybeMatrix.value_or(glm::mat4(1.0f));
        // The inverse transpose keeps normals perpendicular under uneven scale: with scale (2, 1,
        // 1), the direction (1, 1, 0) becomes (0.5, 1, 0) before normalising.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(matrix)));
        // Taken before this mesh's vertices are appended: after a first mesh of 24 vertices, index
        // 5 of the second becomes 29.
        const uint32_t base = static_cast<uint32_t>(vertices.size());
        const size_t count = mesh->vertices().size();
        for (size_t i = 0; i < count; ++i) {
            vertices.push_back(glm::vec3(matrix * glm::vec4(mesh->vertices()[i], 1.0f)));
            // A channel shorter than the vertex list is padded with a default, so all the merged
            // arrays stay the same length.
            glm::vec3 n = i < mesh->normals().size() ? mesh->normals()[i] : glm::vec3(0, 1, 0);
            glm::vec3 moved = normalMatrix * n;
            // Normalising a zero vector would divide by zero, so the unmoved normal is kept
            // instead.
            normals.push_back(glm::length(moved) > 0.0f ? glm::normalize(moved) : n);
            glm::vec4 t = i < mesh->tangents().size() ? mesh->tangents()[i] : glm::vec4(1, 0, 0, 1);
            glm::vec3 tangent = glm::mat3(matrix) * glm::vec3(t);
            tangents.emplace_back(glm::length(tangent) > 0.0f ? glm::normalize(tangent) : glm::vec3(t), t.w);
            uvs.push_back(i < mesh->uv().size() ? mesh->uv()[i] : glm::vec2(0.0f));
            colors.push_back(i < mesh->colors().size() ? mesh->colors()[i] : glm::vec4(1.0f));
        }
        for (uint32_t index : mesh->GetAllTriangles())
            triangles.push_back(base + index);
    }
    auto combined = std::make_shared<engine::Mesh>();
    combined->SetName("Combined Mesh");
    combined->SetVertices(std::move(vertices));
    combined->SetNormals(std::move(normals));
    combined->SetTangents(std::move(tangents));
    combined->SetUVs(std::move(uvs));
    combined->SetColors(std::move(colors));
    combined->SetTriangles(std::move(triangles));
    combined->RecalculateBounds();
    return combined;
}

std::shared_ptr<engine::Mesh> MeshHelper::CombineMeshes(const std::vector<engine::MeshFilter*>& meshFilters) {
    // A null filter becomes a null mesh entry, which makes the other overload log and return null.
    std::vector<std::pair<const engine::Mesh*, std::optional<glm::mat4>>> meshes;
    for (engine::MeshFilter* filter : meshFilters)
        meshes.emplace_back(filter ? filter->sharedMesh().get() : nullptr,
                            filter ? std::optional<glm::mat4>(filter->transform().localToWorldMatrix())
                                   : std::nullopt);
    return CombineMeshes(meshes);
}

} // namespace Orvelle::Helpers
