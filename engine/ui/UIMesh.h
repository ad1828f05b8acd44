#pragma once
// The CPU side of drawing a canvas: every graphic writes its triangles, already in canvas units,
// into one vertex list; runs of graphics that use the same textures form one batch (one draw call).
// Sprites and the font atlas are both signed-distance textures: a fragment's coverage is the
// distance sampled from its page (0 the sprite atlas, 1 the font atlas) against the vertex's
// threshold, and it is discarded outside the vertex's clip rectangle (masks cost no extra batch).
// The lists keep their capacity, so a canvas that does not grow rebuilds without allocating.

#include "engine/ui/RectTransform.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

namespace engine {

class Font;

struct UIVertex {
    glm::vec2 position{0.0f}; // canvas units
    glm::vec2 uv{0.0f};
    glm::u8vec4 color{255};
    glm::vec4 clip{-1e9f, -1e9f, 1e9f, 1e9f}; // min x, min y, max x, max y in canvas units
    float threshold = 0.5f;                   // distance (0..1, 0.5 the outline) where coverage is half
    float page = 0.0f;                        // 0 sprite atlas, 1 font atlas
};

struct UIBatch {
    const Font* font = nullptr; // the font atlas bound for this batch (null: sprites only)
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

struct UIMesh {
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UIBatch> batches;
    void Clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
};

// Scale then offset: how an element's own space maps into canvas units.
struct UIAffine {
    glm::vec2 scale{1.0f};
    glm::vec2 offset{0.0f};
    glm::vec2 Apply(glm::vec2 p) const { return offset + scale * p; }
};

// What a graphic uses to add its triangles: positions in its own space, mapped by the element's
// affine, tinted by its colour and clipped to its masks.
class UIMeshWriter {
public:
    // alpha is the canvas groups' factor, applied to every colour the graphic sets.
    UIMeshWriter(UIMesh& mesh, const UIAffine& affine, glm::vec4 color, float alpha, glm::vec4 clip,
                 float page, const Font* font);
    // Bottom-left and top-right corners with their texture coordinates (uv y runs down the atlas).
    void AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax);
    // A convex polygon as a fan from its first point.
    void AddFan(const glm::vec2* points, const glm::vec2* uvs, size_t count);
    void SetColor(glm::vec4 color);
    void SetThreshold(float threshold) { m_threshold = threshold; }

private:
    uint32_t AddVertex(glm::vec2 p, glm::vec2 uv);
    UIMesh& m_mesh;
    UIAffine m_affine;
    glm::u8vec4 m_color;
    float m_alpha;
    glm::vec4 m_clip;
    float m_page;
    float m_threshold = 0.5f;
};

} // namespace engine
