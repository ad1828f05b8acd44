#pragma once
// Shaders are GLSL sources under the shader folder, found by name: "Hidden/PaintBleedingShader" is
// the file Hidden/PaintBleedingShader.glsl. A file holds passes that share its leading text:
//
//   #queue 2000                      default render queue of materials using it (optional)
//   ...shared GLSL...                #include "Common.glsl" pulls in another file of the folder
//   #pass FORWARD                    a named pass, then its render state and its own GLSL
//   #cull back|front|off   #ztest lequal|less|always|equal   #zwrite on|off
//   #blend off|alpha|additive|premultiplied|multiply
//
// Each pass is compiled twice over, once with VERTEX and once with FRAGMENT defined, after a version
// line that is the only difference between desktop GL 3.3 and GL ES 3.0. A file that tests SHADOWS
// (#ifdef SHADOWS) is built as two variants, with SHADOWS defined and without: a frame without a
// shadow map draws the second, so a software rasteriser never runs the shadow lookup it would skip. Uniforms
// whose names start with an underscore are material properties; keywords are int uniforms of the keyword's
// name (1 on, 0 off). A shader that is missing or fails to compile logs once (with the compile log) and is
// replaced by the error shader, which draws a loud magenta.

#include "engine/render/RenderDevice.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

enum class ShaderVariant : uint8_t { Shadows, NoShadows };

// Uniforms the renderer itself sets, by the name the GLSL declares.
enum class BuiltinUniform : uint8_t {
    Model,          // uModel (mat4)
    NormalMatrix,   // uNormalMatrix (mat3)
    View,           // uView (mat4)
    Projection,     // uProjection (mat4)
    ViewProjection, // uViewProjection (mat4)
    CameraPosition, // uCameraPosition (vec3)
    LightDirection, // uLightDirection (vec3, the way the light travels)
    LightColor,     // uLightColor (vec3, linear, intensity applied)
    AmbientSky,     // uAmbientSky (vec3)
    AmbientGround,  // uAmbientGround (vec3)
    ShadowMatrix,   // uShadowMatrix (mat4: world to shadow-map texture space)
    ShadowMap,      // uShadowMap (sampler2DShadow)
    ShadowParams,   // uShadowParams (vec4: texel size, filter taps, strength, 1 when shadows are on)
    MainTexelSize,  // uMainTexelSize (vec4: 1/w, 1/h, w, h of the blit source)
    OutputSrgb,     // uOutputSrgb (int: 1 when the shader must encode its output as sRGB)
    Time,           // uTime (float, seconds)
    Count
};

struct ShaderPass {
    struct Property {
        int nameId;
        int location;
        UniformType type;
        int textureUnit; // -1 for non-samplers
    };
    std::string name;
    RenderState state;
    uint32_t program = 0; // the device's handle
    std::array<int, static_cast<size_t>(BuiltinUniform::Count)> builtins{};
    std::vector<Property> properties;
    std::vector<ProgramUniform> uniforms; // every active uniform, for passes with uniforms of their own
    // The render system's view counter when this pass last received the camera and light uniforms.
    mutable uint32_t viewStamp = 0;

    int Location(BuiltinUniform u) const { return builtins[static_cast<size_t>(u)]; }
    // -1 when the program has no active uniform of that name.
    int UniformLocation(std::string_view uniformName) const;
};

class Shader {
public:
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    const std::string& name() const { return m_name; }
    // True for the stand-in drawn in place of a missing or broken shader.
    bool isError() const { return m_error; }
    int renderQueue() const { return m_queue; }
    size_t passCount() const { return m_passes.size(); }
    const ShaderPass& pass(size_t index) const { return m_passes[index]; }
    // The pass as built for the variant; shaders that do not test SHADOWS have one build for both.
    const ShaderPass& pass(size_t index, ShaderVariant variant) const {
        return variant == ShaderVariant::NoShadows && !m_unshadowed.empty() ? m_unshadowed[index]
                                                                            : m_passes[index];
    }
    bool hasVariants() const { return !m_unshadowed.empty(); }
    // -1 when the shader has no pass of that name.
    int FindPass(std::string_view passName) const;

private:
    friend class ShaderLibrary;
    Shader() = default;
    RenderDevice* m_device = nullptr;
    std::string m_name;
    int m_queue = 2000;
    bool m_error = false;
    std::vector<ShaderPass> m_passes;     // with SHADOWS defined
    std::vector<ShaderPass> m_unshadowed; // the same passes without, when the source tests it
};

class ShaderLibrary {
public:
    // "#version 330 core" for desktop GL; a browser build passes "#version 300 es".
    ShaderLibrary(RenderDevice& device, std::filesystem::path root,
                  std::string versionLine = "#version 330 core");
    ~ShaderLibrary();
    ShaderLibrary(const ShaderLibrary&) = delete;
    ShaderLibrary& operator=(const ShaderLibrary&) = delete;

    // Never null: a shader that cannot be loaded is the error shader (reported once per name).
    Shader* Find(std::string_view name);
    // True when the name loads as a real shader (loads it if needed).
    bool Exists(std::string_view name) { return !Find(name)->isError(); }
    Shader& errorShader() { return *m_error; }
    const std::filesystem::path& root() const { return m_root; }

private:
    std::unique_ptr<Shader> Load(const std::string& name, std::string& problem);
    std::unique_ptr<Shader> Build(const std::string& name, const std::string& text, std::string& problem);
    // Compiles and links one pass after the given defines; false with the logs in problem.
    bool BuildPass(ShaderPass& pass, const std::string& defines, const std::string& source,
                   std::string& problem);
    bool ReadWithIncludes(const std::filesystem::path& file, std::string& out, int depth,
                          std::string& problem);

    RenderDevice& m_device;
    std::filesystem::path m_root;
    std::string m_version;
    std::unique_ptr<Shader> m_error;
    std::unordered_map<std::string, std::unique_ptr<Shader>> m_shaders;
};

} // namespace engine
