#pragma once
// A mesh with readable vertex data: positions, normals, tangents (w = handedness), UVs, colours and
// triangle lists per sub-mesh. Channels other than positions may be empty (normals and tangents can
// be recalculated; missing UVs read as 0, colours as white). Changing any channel marks the mesh for
// upload; the renderer uploads it before its next draw, so editing a mesh costs one upload.

#include <cstdint>
#include <glm/glm.hpp>
#include <span>
#include <string>
#include <vector>

namespace engine {

class RenderDevice;

struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 extents() const { return (max - min) * 0.5f; }
    // The axis-aligned box around this box moved by the matrix.
    Bounds Transformed(const glm::mat4& matrix) const;
};

class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    // A mesh whose CPU data was dropped after upload cannot be read or combined.
    bool isReadable() const { return m_readable; }
    void SetReadable(bool readable) { m_readable = readable; }
    // A dynamic mesh is expected to change often (a hint for the upload).
    void MarkDynamic() { m_dynamic = true; }

    const std::vector<glm::vec3>& vertices() const { return m_vertices; }
    const std::vector<glm::vec3>& normals() const { return m_normals; }
    const std::vector<glm::vec4>& tangents() const { return m_tangents; }
    const std::vector<glm::vec2>& uv() const { return m_uv; }
    const std::vector<glm::vec4>& colors() const { return m_colors; }
    void SetVertices(std::vector<glm::vec3> vertices);
    void SetNormals(std::vector<glm::vec3> normals);
    void SetTangents(std::vector<glm::vec4> tangents);
    void SetUVs(std::vector<glm::vec2> uv);
    void SetColors(std::vector<glm::vec4> colors);
    // Copies into the storage the mesh already has, so a mesh rebuilt every frame stops allocating.
    void SetVertices(std::span<const glm::vec3> vertices);
    void SetUVs(std::span<const glm::vec2> uv);
    void SetColors(std::span<const glm::vec4> colors);

    size_t subMeshCount() const { return m_subMeshes.size(); }
    const std::vector<uint32_t>& GetTriangles(size_t subMesh) const { return m_subMeshes[subMesh]; }
    // Indices past the vertex count are rejected (logged with the mesh name) and the sub-mesh left as it was.
    bool SetTriangles(std::vector<uint32_t> triangles, size_t subMesh = 0);
    bool SetTriangles(std::span<const uint32_t> triangles, size_t subMesh = 0);
    std::vector<uint32_t> GetAllTriangles() const;
    void Clear();

    void RecalculateNormals();
    void RecalculateTangents();
    void RecalculateBounds();
    const Bounds& bounds() const { return m_bounds; }

    // Renderer internals: the geometry handle on the device, uploaded first when the mesh changed.
    uint32_t Upload(RenderDevice& device);
    // Offset (in indices) and count of a sub-mesh in the uploaded index buffer.
    void SubMeshRange(size_t subMesh, uint32_t& first, uint32_t& count) const;
    uint32_t version() const { return m_version; }

private:
    void Touch() { ++m_version; }
    bool TrianglesFit(std::span<const uint32_t> triangles) const;

    std::string m_name;
    std::vector<glm::vec3> m_vertices;
    std::vector<glm::vec3> m_normals;
    std::vector<glm::vec4> m_tangents;
    std::vector<glm::vec2> m_uv;
    std::vector<glm::vec4> m_colors;
    std::vector<std::vector<uint32_t>> m_subMeshes{1};
    std::vector<uint32_t> m_subMeshFirst;
    Bounds m_bounds;
    uint32_t m_version = 1;
    uint32_t m_uploadedVersion = 0;
    RenderDevice* m_device = nullptr;
    uint32_t m_geometry = 0;
    bool m_readable = true;
    bool m_dynamic = false;
};

} // namespace engine
