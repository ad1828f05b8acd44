/*
 * Declares the OpenGL implementation of RenderDevice, which hands out GL object names as plain
 * 32-bit handles. Two tables map geometry and target handles to the extra GL objects each one
 * owns, and m_state mirrors what ApplyState last sent to GL. The object owns neither window nor
 * context; it reads the display's size and pixels through a reference, and its methods need that
 * context to be current.
 */
#pragma once
// The OpenGL 3.3 core / ES 3.0 device behind the renderer's seam, made by the window's
// GraphicsDevice with its context. Render state is cached so unchanged state costs no call.

#include "engine/render/RenderDevice.h"

#include <unordered_map>

namespace engine {

class GraphicsDevice;

class GlRenderDevice final : public RenderDevice {
public:
    // The display is kept by reference and must outlive this device.
    explicit GlRenderDevice(const GraphicsDevice& display);
    ~GlRenderDevice() override;

    const char* shaderVersionLine() const override;
    int width() const override;
    int height() const override;
    void ReadDisplay(std::vector<uint8_t>& rgba) const override;

    // Returns 0 on failure, with the reasons appended to log.
    uint32_t CreateProgram(const std::string& vertex, const std::string& fragment,
                           std::vector<ProgramUniform>& uniforms, std::string& log) override;
    void DestroyProgram(uint32_t program) override;
    void UseProgram(uint32_t program) override;
    void SetUniform(int location, UniformType type, const float* values) override;
    void SetUniformInt(int location, int value) override;

    uint32_t CreateGeometry(const VertexAttribute* attributes, size_t attributeCount, size_t stride) override;
    // stream suits contents replaced for nearly every draw; otherwise dynamic only picks the usage
    // hint.
    void UploadGeometry(uint32_t geometry, const void* vertices, size_t vertexBytes, const uint32_t* indices,
                        size_t indexCount, bool dynamic, bool stream) override;
    void DestroyGeometry(uint32_t geometry) override;
    void DrawIndexed(uint32_t geometry, uint32_t firstIndex, uint32_t indexCount) override;

    uint32_t CreateTexture() override;
    void SetTextureImage(uint32_t texture, TextureKind kind, PixelFormat format, int width, int height,
                         int layers, const void* pixels) override;
    void UpdateTextureImage(uint32_t texture, PixelFormat format, int width, int height,
                            const void* pixels) override;
    void SetSampling(uint32_t texture, TextureKind kind, const SamplingState& sampling) override;
    void GenerateMipmaps(uint32_t texture, TextureKind kind) override;
    void DestroyTexture(uint32_t texture) override;
    void BindTexture(int unit, TextureKind kind, uint32_t texture) override;

    uint32_t CreateTarget(const TargetDescription& description) override;
    void DestroyTarget(uint32_t target) override;
    void BindTarget(uint32_t target) override;
    uint32_t boundTarget() const override;
    void SetViewport(const glm::ivec4& rect) override;
    glm::ivec4 viewport() const override;
    void Clear(bool color, const glm::vec4& value, bool depth, const glm::ivec4& rect) override;
    void BlitTarget(uint32_t from, int fromWidth, int fromHeight, uint32_t to, int toWidth,
                    int toHeight) override;
    void ReadTarget(uint32_t target, int width, int height, void* rgba) const override;

    void ApplyState(const RenderState& state) override;
    void SetDepthOffset(bool on) override;
    void ForgetState() override;

private:
    // Geometry handles are vertex array names, target handles framebuffer names.
    struct Geometry {
        unsigned vbo = 0, ebo = 0;
        // In bytes, the largest stream upload so far; other uploads neither read nor change them.
        size_t vertexCapacity = 0, indexCapacity = 0;
    };
    // A zero name means there is no such renderbuffer.
    struct Target {
        unsigned color = 0, depth = 0; // renderbuffers the target owns
    };

    const GraphicsDevice& m_display;
    std::unordered_map<uint32_t, Geometry> m_geometry;
    std::unordered_map<uint32_t, Target> m_targets;
    // Meaningful as a whole only while m_stateKnown is true.
    RenderState m_state;
    // Starts false because the defaults in m_state need not match a new context, so the first
    // ApplyState sends everything.
    bool m_stateKnown = false;
};

} // namespace engine
