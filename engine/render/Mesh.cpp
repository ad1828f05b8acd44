/*
 * Keeps vertex channels and triangle lists on the CPU and mirrors them into one device geometry on
 * demand. Each setter replaces a whole channel and raises the version; Upload compares that with
 * the version it last sent and rebuilds the interleaved buffer only when they differ. Triangles
 * are checked against the current vertex count, so vertices must be set first. Normals should be
 * ready before tangents are calculated, and bounds change only through RecalculateBounds or Clear.
 */
#include "engine/render/Mesh.h"

#include "engine/core/Log.h"
#include "engine/render/RenderDevice.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace engine {

// Moves the centre by the full matrix, then sums the absolute matrix columns scaled by the
// extents, which avoids transforming eight corners. Extents (1, 2, 3) turned 90 degrees about Z
// become (2, 1, 3).
Bounds Bounds::Transformed(const glm::mat4& matrix) const {
    glm::vec3 c = glm::vec3(matrix * glm::vec4(center(), 1.0f));
    glm::vec3 e = extents();
    glm::vec3 worldExtents(0.0f);
    for (int axis = 0; axis < 3; ++axis)
        worldExtents += glm::abs(glm::vec3(matrix[axis])) * e[axis];
    return Bounds{c - worldExtents, c + worldExtents};
}

// The device, geometry handle and version counters are left at their defaults, so the copy creates
// and owns its own geometry at its first Upload. Sharing the handle would make both destructors
// release it.
Mesh::Mesh(const Mesh& other)
    : m_name(other.m_name), m_vertices(other.m_vertices), m_normals(other.m_normals),
      m_tangents(other.m_tangents), m_uv(other.m_uv), m_colors(other.m_colors),
      m_subMeshes(other.m_subMeshes), m_bounds(other.m_bounds), m_readable(other.m_readable),
      m_dynamic(other.m_dynamic) {}

Mesh::~Mesh() {
    // The device may be gone before the mesh, so Alive is asked before the pointer is used.
    if (m_geometry && RenderDevice::Alive(m_device))
        m_device->DestroyGeometry(m_geometry);
}

void Mesh::SetVertices(std::vector<glm::vec3> vertices) {
    m_vertices = std::move(vertices);
    Touch();
}
void Mesh::SetNormals(std::vector<glm::vec3> normals) {
    m_normals = std::move(normals);
    Touch();
}
void Mesh::SetTangents(std::vector<glm::vec4> tangents) {
    m_tangents = std::move(tangents);
    Touch();
}
void Mesh::SetUVs(std::vector<glm::vec2> uv) {
    m_uv = std::move(uv);
    Touch();
}
void Mesh::SetColors(std::vector<glm::vec4> colors) {
    m_colors = std::move(colors);
    Touch();
}

void Mesh::SetVertices(std::span<const glm::vec3> vertices) {
    m_vertices.assign(vertices.begin(), vertices.end());
    Touch();
}
void Mesh::SetUVs(std::span<const glm::vec2> uv) {
    m_uv.assign(uv.begin(), uv.end());
    Touch();
}
void Mesh::SetColors(std::span<const glm::vec4> colors) {
    m_colors.assign(colors.begin(), colors.end());
    Touch();
}

// An empty list passes. With 4 vertices, (0, 1, 4) is refused because 4 is not below the count,
// and so is a list of 7 indices.
bool Mesh::TrianglesFit(std::span<const uint32_t> triangles) const {
    const size_t count = m_vertices.size();
    if (triangles.size() % 3 != 0 ||
        std::any_of(triangles.begin(), triangles.end(), [count](uint32_t i) { return i >= count; })) {
        Log::Error("Mesh " + m_name +
                   ": triangle list refused (index past the vertex count or not in threes)");
        return false;
    }
    return true;
}

// The check runs before the resize, so a refused list adds no sub-mesh and leaves the version
// alone. Setting sub-mesh 2 on a mesh with one sub-mesh grows it to three, with sub-mesh 1 empty.
bool Mesh::SetTriangles(std::vector<uint32_t> triangles, size_t subMesh) {
    if (!TrianglesFit(triangles))
        return false;
    if (m_subMeshes.size() <= subMesh)
        m_subMeshes.resize(subMesh + 1);
    m_subMeshes[subMesh] = std::move(triangles);
    Touch();
    return true;
}

bool Mesh::SetTriangles(std::span<const uint32_t> triangles, size_t subMesh) {
    if (!TrianglesFit(triangles))
        return false;
    if (m_subMeshes.size() <= subMesh)
        m_subMeshes.resize(subMesh + 1);
    m_subMeshes[subMesh].assign(triangles.begin(), triangles.end());
    Touch();
    return true;
}

std::vector<uint32_t> Mesh::GetAllTriangles() const {
    std::vector<uint32_t> all;
    for (const auto& sub : m_subMeshes)
        all.insert(all.end(), sub.begin(), sub.end());
    return all;
}

void Mesh::Clear() {
    m_vertices.clear();
    m_normals.clear();
    m_tangents.clear();
    m_uv.clear();
    m_colors.clear();
    // One empty sub-mesh stays, as in a newly made mesh, so GetTriangles(0) remains valid.
    m_subMeshes.assign(1, {});
    m_bounds = Bounds{};
    Touch();
}

void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> normals(m_vertices.size(), glm::vec3(0.0f));
    for (const auto& sub : m_subMeshes)
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            const glm::vec3& a = m_vertices[sub[t]];
            // Left unnormalised on purpose of weighting: the length is twice the triangle's area,
            // so larger faces pull a shared vertex's normal further.
            glm::vec3 n = glm::cross(m_vertices[sub[t + 1]] - a, m_vertices[sub[t + 2]] - a);
            for (int k = 0; k < 3; ++k)
                normals[sub[t + static_cast<size_t>(k)]] += n;
        }
    for (glm::vec3& n : normals) {
        float length = glm::length(n);
        // Vertices used by no triangle, or only by degenerate ones, have a zero sum and get +Y
        // instead of a division by zero.
        n = length > 0.0f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    SetNormals(std::move(normals));
}

// Sums, per vertex, the directions in which U and V grow across its triangles, then makes the
// tangent perpendicular to the normal. The bitangent is not stored; only its side survives, as the
// sign in w.
void Mesh::RecalculateTangents() {
    std::vector<glm::vec3> tan(m_vertices.size(), glm::vec3(0.0f));
    std::vector<glm::vec3> bitan(m_vertices.size(), glm::vec3(0.0f));
    const bool haveUv = m_uv.size() == m_vertices.size();
    if (haveUv)
        for (const auto& sub : m_subMeshes)
            for (size_t t = 0; t + 2 < sub.size(); t += 3) {
                uint32_t i0 = sub[t], i1 = sub[t + 1], i2 = sub[t + 2];
                glm::vec3 e1 = m_vertices[i1] - m_vertices[i0], e2 = m_vertices[i2] - m_vertices[i0];
                glm::vec2 d1 = m_uv[i1] - m_uv[i0], d2 = m_uv[i2] - m_uv[i0];
                float det = d1.x * d2.y - d2.x * d1.y;
                // The UV triangle has almost no area, so its directions are undefined and it
                // contributes nothing.
                if (std::abs(det) < 1e-12f)
                    continue;
                float r = 1.0f / det;
                // Solves e1 = d1.x * sdir + d1.y * tdir and the same for e2. With e1 = (1,0,0), e2
                // = (0,1,0), d1 = (1,0) and d2 = (0,1), det is 1, sdir is +X and tdir is +Y.
                glm::vec3 sdir = (e1 * d2.y - e2 * d1.y) * r;
                glm::vec3 tdir = (e2 * d1.x - e1 * d2.x) * r;
                for (uint32_t i : {i0, i1, i2}) {
                    tan[i] += sdir;
                    bitan[i] += tdir;
                }
            }
    std::vector<glm::vec4> tangents(m_vertices.size());
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        glm::vec3 n = i < m_normals.size() ? m_normals[i] : glm::vec3(0.0f, 1.0f, 0.0f);
        glm::vec3 t = tan[i] - n * glm::dot(n, tan[i]);
        // Without usable UVs any direction perpendicular to the normal will do. X is crossed in
        // unless the normal lies close to it, where the product would shrink toward zero.
        if (glm::dot(t, t) < 1e-12f)
            t = std::abs(n.x) < 0.9f ? glm::cross(n, glm::vec3(1, 0, 0)) : glm::cross(n, glm::vec3(0, 1, 0));
        t = glm::normalize(t);
        // With normal +Z, tangent +X and bitangent +Y, w is 1. Mirroring U turns the tangent to -X
        // while the bitangent stays +Y, so w becomes -1.
        float w = glm::dot(glm::cross(n, t), bitan[i]) < 0.0f ? -1.0f : 1.0f;
        tangents[i] = glm::vec4(t, w);
    }
    SetTangents(std::move(tangents));
}

void Mesh::RecalculateBounds() {
    if (m_vertices.empty()) {
        m_bounds = Bounds{};
        return;
    }
    // Starting from the opposite extremes lets the first vertex set both corners. The version
    // stays as it is, since bounds are not part of the uploaded data.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const glm::vec3& v : m_vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    m_bounds = Bounds{lo, hi};
}

// Offsets come from the last Upload, so call that first; a sub-mesh it did not cover yields an
// empty range.
void Mesh::SubMeshRange(size_t subMesh, uint32_t& first, uint32_t& count) const {
    if (subMesh >= m_subMeshFirst.size()) {
        first = count = 0;
        return;
    }
    first = m_subMeshFirst[subMesh];
    count = static_cast<uint32_t>(m_subMeshes[subMesh].size());
}

uint32_t Mesh::Upload(RenderDevice& device) {
    constexpr size_t kFloats = 16; // position 3, normal 3, tangent 4, uv 2, colour 4
    if (m_device != &device || !m_geometry) {
        // A mesh moving to another device first releases its geometry on the old one, if that
        // still exists.
        if (m_geometry && RenderDevice::Alive(m_device))
            m_device->DestroyGeometry(m_geometry);
        // Byte offsets 0, 12, 24, 40 and 48 in a 64-byte vertex; they must match the order of the
        // values array below.
        const VertexAttribute layout[] = {{0, 3, false, 0},
                                          {1, 3, false, 3 * sizeof(float)},
                                          {2, 4, false, 6 * sizeof(float)},
                                          {3, 2, false, 10 * sizeof(float)},
                                          {4, 4, false, 12 * sizeof(float)}};
        m_device = &device;
        m_geometry = device.CreateGeometry(layout, std::size(layout), kFloats * sizeof(float));
        // The version starts at 1 and rises, so 0 makes the new geometry receive its data right
        // away.
        m_uploadedVersion = 0;
    }
    if (m_uploadedVersion == m_version)
        return m_geometry;
    m_uploadedVersion = m_version;
    const size_t n = m_vertices.size();
    // Upload scratch kept between uploads (device work is main-thread only), so dynamic meshes do not
    // allocate.
    static std::vector<float> interleaved;
    static std::vector<uint32_t> indices;
    interleaved.resize(n * kFloats);
    for (size_t i = 0; i < n; ++i) {
        float* v = &interleaved[i * kFloats];
        glm::vec3 normal = i < m_normals.size() ? m_normals[i] : glm::vec3(0, 1, 0);
        glm::vec4 tangent = i < m_tangents.size() ? m_tangents[i] : glm::vec4(1, 0, 0, 1);
        glm::vec2 uv = i < m_uv.size() ? m_uv[i] : glm::vec2(0.0f);
        glm::vec4 color = i < m_colors.size() ? m_colors[i] : glm::vec4(1.0f);
        const float values[kFloats] = {
            m_vertices[i].x, m_vertices[i].y, m_vertices[i].z, normal.x,  normal.y, normal.z,
            tangent.x,       tangent.y,       tangent.z,       tangent.w, uv.x,     uv.y,
            color.r,         color.g,         color.b,         color.a};
        std::copy(values, values + kFloats, v);
    }
    indices.clear();
    m_subMeshFirst.clear();
    for (const auto& sub : m_subMeshes) {
        // Recorded before appending: sub-meshes of 6 and 3 indices start at 0 and 6. The indices
        // themselves need no shift, as all sub-meshes share one vertex buffer.
        m_subMeshFirst.push_back(static_cast<uint32_t>(indices.size()));
        indices.insert(indices.end(), sub.begin(), sub.end());
    }
    device.UploadGeometry(m_geometry, interleaved.data(), interleaved.size() * sizeof(float), indices.data(),
                          indices.size(), m_dynamic, false);
    return m_geometry;
}

} // namespace engine
