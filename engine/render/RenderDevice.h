#pragma once
// The renderer's device seam: every GPU object (programs, geometry buffers, textures, targets) and
// every call the renderer makes (baked pass state, uniforms, clears, draws) goes through a
// RenderDevice. Resources hold the device's handles (0: none), never a GL name. GlRenderDevice
// (the default, made with the window) talks to OpenGL; NullRenderDevice records what it was given,
// so culling, sorting, command buffers and UI batching run and can be checked without a GPU.
//
// Resources are made on the active device (the last one made that is still alive) and released
// on the device that made them, only while it lives: a texture that outlives its device is
// simply forgotten.

#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

namespace engine {

enum class BlendMode : uint8_t { Off, Alpha, Additive, Premultiplied, Multiply };
enum class CullMode : uint8_t { Back, Front, Off };
enum class DepthTest : uint8_t { LessEqual, Less, Always, Equal };

// A pass's fixed-function state, baked from its directives.
struct RenderState {
    BlendMode blend = BlendMode::Off;
    CullMode cull = CullMode::Back;
    DepthTest zTest = DepthTest::LessEqual;
    bool zWrite = true;
    bool depthTest = true;
    bool operator==(const RenderState&) const = default;
};

enum class UniformType : uint8_t {
    Float,
    Vec2,
    Vec3,
    Vec4,
    Int,
    Bool,
    Mat3,
    Mat4,
    Sampler2D,
    Sampler2DArray,
    Sampler2DShadow,
    Other
};

// An active uniform of a linked program.
struct ProgramUniform {
    std::string name; // without an array suffix
    UniformType type;
    int location;
};

enum class TextureKind : uint8_t { Flat, Array };
enum class PixelFormat : uint8_t { RGBA8, SRGBA8, RGBA16F, Depth24, R8 };

struct SamplingState {
    bool linear = true;
    bool mipmaps = false;
    bool trilinear = false;
    bool repeat = true;
    bool compareDepth = false; // a depth texture sampled as a shadow map
};

// One vertex input of a geometry's interleaved buffer.
struct VertexAttribute {
    uint32_t location;
    int components;
    bool normalizedBytes; // unsigned bytes mapped to 0..1; floats otherwise
    size_t offset;
};

// What a target draws into: a colour texture (with an optional depth buffer), a depth texture,
// or multisampled buffers of its own (colour and depth) when samples > 0.
struct TargetDescription {
    uint32_t texture = 0;
    bool depthTexture = false;
    int width = 1;
    int height = 1;
    int depthBits = 0;
    int samples = 0;
};

class RenderDevice {
public:
    RenderDevice();
    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    // The device new resources are made on; null when none lives.
    static RenderDevice* Active();
    // False once the device is destroyed: resources it made then have nothing to release.
    static bool Alive(const RenderDevice* device);

    // The first line of every shader stage for this device's GLSL.
    virtual const char* shaderVersionLine() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The display as RGBA8, top row first.
    virtual void ReadDisplay(std::vector<uint8_t>& rgba) const = 0;

    // Programs: 0 and the compile or link log when the sources do not build.
    virtual uint32_t CreateProgram(const std::string& vertex, const std::string& fragment,
                                   std::vector<ProgramUniform>& uniforms, std::string& log) = 0;
    virtual void DestroyProgram(uint32_t program) = 0;
    virtual void UseProgram(uint32_t program) = 0;
    // On the program in use; count values of the type (a mat4 is 16 floats).
    virtual void SetUniform(int location, UniformType type, const float* values) = 0;
    virtual void SetUniformInt(int location, int value) = 0;

    // Geometry: an interleaved vertex buffer and a 32-bit index buffer behind one handle.
    virtual uint32_t CreateGeometry(const VertexAttribute* attributes, size_t attributeCount,
                                    size_t stride) = 0;
    // stream: refilled every frame (the old storage is orphaned); dynamic: changed now and then.
    virtual void UploadGeometry(uint32_t geometry, const void* vertices, size_t vertexBytes,
                                const uint32_t* indices, size_t indexCount, bool dynamic, bool stream) = 0;
    virtual void DestroyGeometry(uint32_t geometry) = 0;
    virtual void DrawIndexed(uint32_t geometry, uint32_t firstIndex, uint32_t indexCount) = 0;

    // Textures: the image is (re)specified whole; pixels may be null for storage only.
    virtual uint32_t CreateTexture() = 0;
    virtual void SetTextureImage(uint32_t texture, TextureKind kind, PixelFormat format, int width,
                                 int height, int layers, const void* pixels) = 0;
    // The same size and format as before, new texels (a 2D texture).
    virtual void UpdateTextureImage(uint32_t texture, PixelFormat format, int width, int height,
                                    const void* pixels) = 0;
    virtual void SetSampling(uint32_t texture, TextureKind kind, const SamplingState& sampling) = 0;
    virtual void GenerateMipmaps(uint32_t texture, TextureKind kind) = 0;
    virtual void DestroyTexture(uint32_t texture) = 0;
    virtual void BindTexture(int unit, TextureKind kind, uint32_t texture) = 0;

    // Targets: 0 is the display. Creation logs (returning the target anyway) when the driver
    // refuses the combination.
    virtual uint32_t CreateTarget(const TargetDescription& description) = 0;
    virtual void DestroyTarget(uint32_t target) = 0;
    virtual void BindTarget(uint32_t target) = 0;
    virtual uint32_t boundTarget() const = 0;
    virtual void SetViewport(const glm::ivec4& rect) = 0;
    virtual glm::ivec4 viewport() const = 0;
    // Colour and depth of the bound target; within the rect when it is given (width > 0).
    virtual void Clear(bool color, const glm::vec4& value, bool depth,
                       const glm::ivec4& rect = glm::ivec4(0)) = 0;
    virtual void BlitTarget(uint32_t from, int fromWidth, int fromHeight, uint32_t to, int toWidth,
                            int toHeight) = 0;
    // An RGBA8 target's texels, rows from v = 0 upward.
    virtual void ReadTarget(uint32_t target, int width, int height, void* rgba) const = 0;

    virtual void ApplyState(const RenderState& state) = 0;
    virtual void SetDepthOffset(bool on) = 0;
    // Sets every cached state again on the next change (after code outside the device drew).
    virtual void ForgetState() = 0;
};

} // namespace engine
