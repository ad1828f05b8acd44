#pragma once
// A device without a GPU: it hands out handles, keeps what was uploaded, and records every clear
// and draw with the state, target, textures and uniform values it was made with, so tests can
// check what the renderer submitted. Programs "link" from their sources' uniform declarations
// (every declared uniform is active, whatever the preprocessor would drop).

#include "engine/render/RenderDevice.h"

#include <array>
#include <map>
#include <string_view>

namespace engine {

class NullRenderDevice final : public RenderDevice {
public:
    static constexpr int kUnits = 8;

    struct Draw {
        uint32_t program = 0;
        uint32_t geometry = 0;
        uint32_t target = 0;
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
        RenderState state;
        std::array<uint32_t, kUnits> textures{};
        // The program's uniform values at the draw, by name (16 floats; ints as floats).
        std::map<std::string, std::array<float, 16>, std::less<>> uniforms;

        // The value's first components; zeros when the program never received it.
        glm::vec4 Vec4(std::string_view name) const;
        glm::mat4 Mat4(std::string_view name) const;
    };
    struct Cleared {
        uint32_t target;
        bool color;
        bool depth;
        glm::vec4 value;
    };
    struct Geometry {
        std::vector<uint8_t> vertices;
        std::vector<uint32_t> indices;
        size_t stride = 0;
    };

    NullRenderDevice(int width = 1280, int height = 720) : m_width(width), m_height(height) {}

    const std::vector<Draw>& draws() const { return m_draws; }
    const std::vector<Cleared>& clears() const { return m_clears; }
    // What the geometry holds now; null for an unknown handle.
    const Geometry* geometry(uint32_t handle) const;
    // The program's uniform location of the name, -1 when it has none.
    int UniformLocation(uint32_t program, std::string_view name) const;
    size_t liveTextures() const { return m_textures.size(); }
    void ClearRecords() {
        m_draws.clear();
        m_clears.clear();
    }

    const char* shaderVersionLine() const override { return "#version 330 core"; }
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    void ReadDisplay(std::vector<uint8_t>& rgba) const override;

    uint32_t CreateProgram(const std::string& vertex, const std::string& fragment,
                           std::vector<ProgramUniform>& uniforms, std::string& log) override;
    void DestroyProgram(uint32_t program) override;
    void UseProgram(uint32_t program) override { m_program = program; }
    void SetUniform(int location, UniformType type, const float* values) override;
    void SetUniformInt(int location, int value) override;

    uint32_t CreateGeometry(const VertexAttribute* attributes, size_t attributeCount, size_t stride) override;
    void UploadGeometry(uint32_t geometry, const void* vertices, size_t vertexBytes, const uint32_t* indices,
                        size_t indexCount, bool dynamic, bool stream) override;
    void DestroyGeometry(uint32_t geometry) override { m_geometry.erase(geometry); }
    void DrawIndexed(uint32_t geometry, uint32_t firstIndex, uint32_t indexCount) override;

    uint32_t CreateTexture() override;
    void SetTextureImage(uint32_t, TextureKind, PixelFormat, int, int, int, const void*) override {}
    void UpdateTextureImage(uint32_t, PixelFormat, int, int, const void*) override {}
    void SetSampling(uint32_t, TextureKind, const SamplingState&) override {}
    void GenerateMipmaps(uint32_t, TextureKind) override {}
    void DestroyTexture(uint32_t texture) override;
    void BindTexture(int unit, TextureKind kind, uint32_t texture) override;

    uint32_t CreateTarget(const TargetDescription& description) override;
    void DestroyTarget(uint32_t) override {}
    void BindTarget(uint32_t target) override { m_target = target; }
    uint32_t boundTarget() const override { return m_target; }
    void SetViewport(const glm::ivec4& rect) override { m_viewport = rect; }
    glm::ivec4 viewport() const override { return m_viewport; }
    void Clear(bool color, const glm::vec4& value, bool depth, const glm::ivec4& rect) override;
    void BlitTarget(uint32_t, int, int, uint32_t, int, int) override {}
    void ReadTarget(uint32_t target, int width, int height, void* rgba) const override;

    void ApplyState(const RenderState& state) override { m_state = state; }
    void SetDepthOffset(bool) override {}
    void ForgetState() override {}

private:
    struct Program {
        std::vector<ProgramUniform> uniforms;
        std::vector<std::array<float, 16>> values; // by location
    };

    int m_width;
    int m_height;
    uint32_t m_next = 1;
    uint32_t m_program = 0;
    uint32_t m_target = 0;
    glm::ivec4 m_viewport{0};
    RenderState m_state;
    std::array<uint32_t, kUnits> m_units{};
    std::map<uint32_t, Program> m_programs;
    std::map<uint32_t, Geometry> m_geometry;
    std::vector<uint32_t> m_textures;
    std::vector<Draw> m_draws;
    std::vector<Cleared> m_clears;
};

} // namespace engine
