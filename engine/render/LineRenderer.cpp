/*
 * Turns a list of points into a camera-facing strip of triangles. PrepareForCamera rebuilds the
 * mesh for one camera, and renderMesh and renderMatrix then supply what is drawn and where. The
 * strip depends on the eye position, so it has to be prepared again for each camera and after any
 * change to points, widths or colours. Fewer than two points give no mesh.
 */
#include "engine/render/LineRenderer.h"

#include "engine/content/TypeRegistry.h"
#include "engine/render/Camera.h"

#include <algorithm>

namespace engine {

void LineRenderer::Reflect(TypeBuilder<LineRenderer>& t) {
    t.Field("m_Positions", &LineRenderer::m_Positions)
        .Field("m_Loop", &LineRenderer::m_Loop)
        .Field("m_UseWorldSpace", &LineRenderer::m_UseWorldSpace)
        .Field("m_StartWidth", &LineRenderer::m_StartWidth)
        .Field("m_EndWidth", &LineRenderer::m_EndWidth)
        .Field("m_StartColor", &LineRenderer::m_StartColor)
        .Field("m_EndColor", &LineRenderer::m_EndColor);
}

void LineRenderer::SetPositionCount(int count) {
    m_Positions.resize(static_cast<size_t>(std::max(count, 0)));
}

// An index out of range reads as the origin, and SetPosition ignores one, so neither changes the
// point count.
glm::vec3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < positionCount() ? m_Positions[static_cast<size_t>(index)] : glm::vec3(0.0f);
}

void LineRenderer::SetPosition(int index, const glm::vec3& position) {
    if (index >= 0 && index < positionCount())
        m_Positions[static_cast<size_t>(index)] = position;
}

void LineRenderer::SetPositions(std::vector<glm::vec3> positions) {
    m_Positions = std::move(positions);
}

glm::mat4 LineRenderer::renderMatrix() const {
    return m_UseWorldSpace ? glm::mat4(1.0f) : transform().localToWorldMatrix();
}

Mesh* LineRenderer::renderMesh() {
    return m_Positions.size() >= 2 ? &m_mesh : nullptr;
}

void LineRenderer::PrepareForCamera(const Camera& camera) {
    const size_t n = m_Positions.size();
    if (n < 2)
        return;
    const glm::mat4 toWorld = renderMatrix();
    // The points are in the space of renderMatrix, so the eye is brought into that space too.
    // Widths are therefore scaled by the object's matrix unless world space is used.
    const glm::mat4 toLocal = glm::inverse(toWorld);
    const glm::vec3 eye = glm::vec3(toLocal * glm::vec4(camera.transform().position(), 1.0f));
    // A loop repeats its first point as a last pair of vertices, so the closing segment gets its
    // own end width, colour and uv. Four points make five pairs, the fifth at point 4 % 4 = 0.
    const size_t count = m_Loop ? n + 1 : n;
    m_vertices.resize(count * 2);
    m_colors.resize(count * 2);
    m_uv.resize(count * 2);
    m_triangles.clear();
    for (size_t i = 0; i < count; ++i) {
        const glm::vec3& p = m_Positions[i % n];
        const glm::vec3& next = m_Positions[(i + 1) % n];
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at i =
        // 0.
        const glm::vec3& previous = m_Positions[(i + n - 1) % n];
        // Inner points use the direction from previous to next neighbour; the two ends of an open
        // line use only their one segment.
        glm::vec3 tangent = (i + 1 < count || m_Loop ? next : p) - (i > 0 || m_Loop ? previous : p);
        glm::vec3 side = glm::cross(tangent, eye - p);
        float length = glm::length(side);
        // The cross product vanishes when the line points straight at the eye or neighbouring
        // points coincide. The strip then has zero width there instead of NaN vertices.
        side = length > 1e-9f ? side / length : glm::vec3(0.0f);
        // count is at least 2 here, so the divisor is never zero. Three open points give t = 0,
        // 0.5 and 1.
        const float t = static_cast<float>(i) / static_cast<float>(count - 1);
        const float halfWidth = 0.5f * glm::mix(m_StartWidth, m_EndWidth, t);
        const glm::vec4 color = glm::mix(m_StartColor, m_EndColor, t);
        m_vertices[i * 2] = p - side * halfWidth;
        m_vertices[i * 2 + 1] = p + side * halfWidth;
        m_colors[i * 2] = m_colors[i * 2 + 1] = color;
        m_uv[i * 2] = glm::vec2(t, 0.0f);
        m_uv[i * 2 + 1] = glm::vec2(t, 1.0f);
        if (i > 0) {
            // Joins the previous pair (a, b) to this one (c, d). At i = 1 that is 0, 1, 2, 3,
            // giving triangles 0 1 3 and 0 3 2.
            const uint32_t a = static_cast<uint32_t>(i * 2 - 2), b = a + 1, c = a + 2, d = a + 3;
            m_triangles.insert(m_triangles.end(), {a, b, d, a, d, c});
        }
    }
    // Vertices go in first: triangle indices are checked against the vertex count, and the bounds
    // are computed from the vertices.
    m_mesh.SetVertices(std::span<const glm::vec3>(m_vertices));
    m_mesh.SetColors(std::span<const glm::vec4>(m_colors));
    m_mesh.SetUVs(std::span<const glm::vec2>(m_uv));
    m_mesh.SetTriangles(std::span<const uint32_t>(m_triangles));
    m_mesh.RecalculateBounds();
}

} // namespace engine
