/*
 * Writes a graphic's triangles into a shared UIMesh and groups them into batches by font. The
 * constructor opens a batch or joins the last one, and AddQuad and AddFan then append vertices,
 * indices and the batch's index count together. They count into whichever batch is last, so one
 * writer has to finish before the next is constructed.
 */
#include "engine/ui/UIMesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
glm::u8vec4 ToBytes(glm::vec4 c) {
    // Clamping first keeps out-of-range colours from wrapping in the byte; 0.5 becomes 128.
    auto b = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}
} // namespace

UIMeshWriter::UIMeshWriter(UIMesh& mesh, const UIAffine& affine, glm::vec4 color, float alpha, glm::vec4 clip,
                           float page, const Font* font)
    : m_mesh(mesh), m_affine(affine), m_color(ToBytes(color * glm::vec4(1, 1, 1, alpha))), m_alpha(alpha),
      m_clip(clip), m_page(page) {
    // Sprites, then font A, then sprites share one batch, which takes on A along the way; font B
    // after that opens another at this index.
    const uint32_t first = static_cast<uint32_t>(mesh.indices.size());
    // A sprite graphic fits into any batch; a text needs its font's batch.
    if (mesh.batches.empty() || (font && mesh.batches.back().font && mesh.batches.back().font != font))
        mesh.batches.push_back({font, first, 0});
    else if (font)
        mesh.batches.back().font = font;
}

void UIMeshWriter::SetColor(glm::vec4 color) {
    // Affects later vertices only, as each vertex stores its own copy.
    m_color = ToBytes(color * glm::vec4(1, 1, 1, m_alpha));
}

uint32_t UIMeshWriter::AddVertex(glm::vec2 p, glm::vec2 uv) {
    UIVertex v;
    v.position = m_affine.Apply(p);
    v.uv = uv;
    v.color = m_color;
    v.clip = m_clip;
    v.threshold = m_threshold;
    v.page = m_page;
    m_mesh.vertices.push_back(v);
    return static_cast<uint32_t>(m_mesh.vertices.size() - 1);
}

void UIMeshWriter::AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax) {
    const uint32_t a = AddVertex(min, {uvMin.x, uvMax.y});
    const uint32_t b = AddVertex({max.x, min.y}, uvMax);
    const uint32_t c = AddVertex(max, {uvMax.x, uvMin.y});
    const uint32_t d = AddVertex({min.x, max.y}, uvMin);
    m_mesh.indices.insert(m_mesh.indices.end(), {a, b, c, a, c, d});
    m_mesh.batches.back().indexCount += 6;
}

void UIMeshWriter::AddFan(const glm::vec2* points, const glm::vec2* uvs, size_t count) {
    // Also keeps count - 2 below from wrapping around; 5 points give 3 triangles and 9 indices.
    if (count < 3)
        return;
    const uint32_t first = AddVertex(points[0], uvs[0]);
    for (size_t i = 1; i < count; ++i)
        AddVertex(points[i], uvs[i]);
    for (uint32_t i = 1; i + 1 < count; ++i)
        m_mesh.indices.insert(m_mesh.indices.end(), {first, first + i, first + i + 1});
    m_mesh.batches.back().indexCount += static_cast<uint32_t>((count - 2) * 3);
}

} // namespace engine
