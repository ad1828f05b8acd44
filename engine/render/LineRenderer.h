#pragma once
// A polyline drawn as a strip that turns to face each camera. Points are in the object's local
// space unless useWorldSpace is set; width and colour run from start to end along the points.

#include "engine/render/Renderer.h"

#include <vector>

namespace engine {

class LineRenderer final : public Renderer {
public:
    int positionCount() const { return static_cast<int>(m_Positions.size()); }
    // Negative counts are treated as 0; new points start at the origin.
    void SetPositionCount(int count);
    glm::vec3 GetPosition(int index) const;
    void SetPosition(int index, const glm::vec3& position);
    void SetPositions(std::vector<glm::vec3> positions);
    const std::vector<glm::vec3>& positions() const { return m_Positions; }

    bool loop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    bool useWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool world) { m_UseWorldSpace = world; }
    void SetWidth(float start, float end) {
        m_StartWidth = start;
        m_EndWidth = end;
    }
    void SetColors(const glm::vec4& start, const glm::vec4& end) {
        m_StartColor = start;
        m_EndColor = end;
    }

    Mesh* renderMesh() override;
    glm::mat4 renderMatrix() const override;
    void PrepareForCamera(const Camera& camera) override;
    static void Reflect(TypeBuilder<LineRenderer>& t);

private:
    std::vector<glm::vec3> m_Positions;
    bool m_Loop = false;
    bool m_UseWorldSpace = false;
    float m_StartWidth = 0.1f;
    float m_EndWidth = 0.1f;
    glm::vec4 m_StartColor{1.0f};
    glm::vec4 m_EndColor{1.0f};
    Mesh m_mesh;
    std::vector<glm::vec3> m_vertices;
    std::vector<glm::vec4> m_colors;
    std::vector<glm::vec2> m_uv;
    std::vector<uint32_t> m_triangles;
};

} // namespace engine
