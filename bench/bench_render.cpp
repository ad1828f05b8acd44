// One frame of a 500-object low-poly scene at 1280x720, headless, at each quality level: through
// the renderer (`<level>/plumbrook`) and through a minimal hand-written GL loop that draws the same
// geometry with the same passes (shadow map, anti-aliasing) in the same binary (`<level>/minimal`):
// the limit of the device. Times are wall-clock per frame, GPU work finished (glFinish), since on
// a software rasteriser the pixel work runs on llvmpipe's own threads (LP_NUM_THREADS).

#include "GameTypes.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/detail/Gl.h"
#include "support/AllocationCounter.h"
#include "support/Comparison.h"
#include "support/HeadlessDevice.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

#ifndef PLUMBROOK_CONTENT_DIR
// Used when the build defines no content directory. This path is relative, so it resolves against
// the working directory; OurScene looks for its shaders in "/shaders" below it.
#define PLUMBROOK_CONTENT_DIR "content"
#endif

namespace {

// The size goes to the headless device, the minimal loop's off-screen targets, its viewport and
// its projection. The multisample blit copies the full rectangle one to one, so these uses must
// stay in step.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Columns run along x and rows along z: 25 * 20 = 500 boxes.
constexpr int kColumns = 25;
constexpr int kRows = 20;

// One box of the grid: its world matrix and an index that selects both an entry of kColors and an
// entry of OurScene::materials.
struct Object {
    glm::mat4 model;
    int material;
};

// SceneDescription takes indices modulo 5, so this table must keep at least five entries; a
// shorter one would be read past its end.
const glm::vec4 kColors[] = {{0.9f, 0.3f, 0.2f, 1},
                             {0.2f, 0.6f, 0.9f, 1},
                             {0.3f, 0.8f, 0.3f, 1},
                             {0.9f, 0.8f, 0.2f, 1},
                             {0.7f, 0.4f, 0.9f, 1}};

// The shared scene description both sides draw: a floor and 500 boxes on a grid, the camera
// looking down at them, the sun from the side.
struct SceneDescription {
    std::vector<Object> objects;
    glm::mat4 floor = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f));
    glm::vec3 cameraPosition{0.0f, 16.0f, -17.0f};
    // Angles are in degrees; both sides convert them with glm::radians. The view direction is the
    // rotated +z axis, so a positive x angle looks down.
    glm::vec3 cameraEuler{42.0f, 0.0f, 0.0f};
    glm::vec3 sunEuler{50.0f, -35.0f, 0.0f};
    SceneDescription() {
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                // The halves are integer divisions: 25 / 2 = 12 and 20 / 2 = 10. Column 0 lies at
                // x = -16.8 and column 24 at 16.8, while row 0 lies at z = -12 and row 19 at 10.8,
                // so the grid is centred in x but not quite in z.
                glm::vec3 at((c - kColumns / 2) * 1.4f, 0.5f, (r - kRows / 2) * 1.2f);
                // The rotation applies first and the translation after it, so a box turns about
                // its own centre line. The angle is in radians and grows by 0.3 per row and per
                // column.
                glm::mat4 model =
                    glm::translate(glm::mat4(1.0f), at) *
                    glm::rotate(glm::mat4(1.0f), 0.3f * static_cast<float>(r + c), glm::vec3(0, 1, 0));
                // With 25 columns and five colours the row drops out of the remainder, so a column
                // has a single colour: row 3, column 7 gives 82 % 5 = 2, the same as 7 % 5.
                objects.push_back({model, (r * kColumns + c) % 5});
            }
    }
};

// May return null when there is no OpenGL context. Both benchmarks test for that before they build
// anything, because OurScene dereferences the result and MinimalLoop issues GL calls in its
// constructor.
engine::GraphicsDevice* Device() {
    return bench::HeadlessDevice(kWidth, kHeight);
}

// ---- ours -----------------------------------------------------------------------------------------

struct OurScene {
    SceneDescription description;
    engine::Scene scene;
    std::unique_ptr<engine::RenderSystem> renderer;
    // Owns the materials; the mesh renderers are handed plain pointers to them. The colours sit at
    // the indices that Object::material uses, and the floor's material is appended after them so
    // that it shifts none.
    std::vector<std::unique_ptr<engine::Material>> materials;

    explicit OurScene(const engine::RenderQuality& quality) {
        renderer = std::make_unique<engine::RenderSystem>(
            *Device(), std::string(PLUMBROOK_CONTENT_DIR) + "/shaders", quality);
        scene.MakeCurrent();
        for (const glm::vec4& color : kColors) {
            materials.push_back(std::make_unique<engine::Material>("Plumbrook/LitFlat"));
            materials.back()->SetColor("_Color", color);
        }
        // The same colour that MinimalLoop::DrawAll sets for its floor; change both together or
        // the two sides shade different scenes.
        auto floorMaterial = std::make_unique<engine::Material>("Plumbrook/LitFlat");
        floorMaterial->SetColor("_Color", glm::vec4(0.8f, 0.75f, 0.65f, 1.0f));
        engine::GameObject& floor = scene.CreateGameObject("Floor");
        // Has the same 60 by 60 extent as the plane the minimal loop builds.
        floor.AddComponent<engine::MeshFilter>().SetPrimitive(engine::PrimitiveShape::Plane,
                                                              glm::vec3(60, 1, 60));
        // The plain pointer is taken before the unique_ptr is moved into the list. Moving hands
        // over ownership without relocating the Material, so the pointer stays valid.
        floor.AddComponent<engine::MeshRenderer>().SetSharedMaterial(floorMaterial.get());
        materials.push_back(std::move(floorMaterial));
        for (const Object& o : description.objects) {
            engine::GameObject& box = scene.CreateGameObject("Box");
            // Column 3 of the matrix holds the translation. The upper 3x3 part is a pure rotation
            // because SceneDescription applies no scale, which is what quat_cast needs; a scaled
            // model would give a wrong rotation here.
            glm::vec3 position = glm::vec3(o.model[3]);
            box.transform().SetLocalPose(position, glm::quat_cast(glm::mat3(o.model)), glm::vec3(1.0f));
            box.AddComponent<engine::MeshFilter>().SetPrimitive(engine::PrimitiveShape::Box);
            box.AddComponent<engine::MeshRenderer>().SetSharedMaterial(
                materials[static_cast<size_t>(o.material)].get());
        }
        engine::GameObject& camera = scene.CreateGameObject("Camera");
        camera.SetTag("MainCamera");
        camera.transform().SetLocalPose(description.cameraPosition,
                                        glm::quat(glm::radians(description.cameraEuler)), glm::vec3(1.0f));
        // The far plane matches the 100 in MinimalLoop::Frame. Field of view and near plane keep
        // the component's defaults, while the minimal loop spells out 60 degrees and 0.3.
        camera.AddComponent<engine::Camera>().SetFarClipPlane(100.0f);
        engine::GameObject& sun = scene.CreateGameObject("Sun");
        sun.transform().SetLocalRotation(glm::quat(glm::radians(description.sunEuler)));
        sun.AddComponent<engine::Light>();
    }
    // A destructor's body runs before the members are destroyed, so the scene drops the system
    // while both still exist. The renderer is declared after the scene and is therefore destroyed
    // before it.
    ~OurScene() { scene.RemoveSystem(*renderer); }
};

// ---- the minimal loop -----------------------------------------------------------------------------

const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(uModel) * aNormal;
    gl_Position = uViewProjection * world;
})";

// uShadowParams packs texel size, tap count, shadow strength and an on flag. The taps form a
// square grid around the point: 9 taps give side 3 and offsets -1, 0, 1 texels; 4 give side 2 and
// offsets -0.5, 0.5. A count that is no square is rounded to one, so 5 takes 4 samples. At
// strength 0.6 a fully shadowed point keeps 0.4 of the sunlight. The lookup point is first pushed
// 40 texel sizes along the normal, in world units, against self-shadowing. The diffuse term wraps,
// reaching zero at a dot product of -0.25 instead of 0.
const char* kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uLightDirection;
uniform mat4 uShadowMatrix;
uniform sampler2DShadow uShadowMap;
uniform vec4 uShadowParams;
uniform vec3 uCameraPosition;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float lit = 1.0;
    if (uShadowParams.w > 0.5) {
        vec4 p = uShadowMatrix * vec4(vWorld + n * uShadowParams.x * 40.0, 1.0);
        int side = int(sqrt(uShadowParams.y) + 0.5);
        float start = -0.5 * float(side - 1);
        lit = 0.0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                lit += texture(uShadowMap, p.xyz + vec3((start + float(x)) * uShadowParams.x,
                                                         (start + float(y)) * uShadowParams.x, 0.0));
        lit = mix(1.0, lit / float(side * side), uShadowParams.z);
    }
    float d = clamp((dot(n, -uLightDirection) + 0.25) / 1.25, 0.0, 1.0);
    vec3 ambient = mix(vec3(0.35, 0.32, 0.3), vec3(0.55, 0.62, 0.75), n.y * 0.5 + 0.5);
    float rim = pow(1.0 - clamp(dot(n, normalize(uCameraPosition - vWorld)), 0.0, 1.0), 3.0) * 0.2;
    vec3 c = clamp(uColor.rgb * (ambient + vec3(1.0) * d * lit) + rim, 0.0, 1.0);
    fragColor = vec4(pow(c, vec3(1.0 / 2.4)), 1.0);
})";

// Uses the same matrix names and the same position attribute slot as the lit program, so DrawAll
// and the GpuMesh vertex arrays serve both programs.
const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0); })";

// The colour goes nowhere, since the shadow framebuffer has its draw buffer set to none; the pass
// is there for its depth values.
const char* kDepthFragment = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(1.0); })";

// Derives positions from the vertex number, without a vertex buffer. Numbers 0, 1 and 2 give p =
// (0,0), (2,0) and (0,2), hence clip positions (-1,-1), (3,-1) and (-1,3). Within the visible
// square vUV runs from 0 to 1.
const char* kQuadVertex = R"(#version 330 core
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})";

// Compares the brightness of a pixel with its four diagonal neighbours and returns it unchanged
// when the contrast is below max(0.0312, hi / 8); for hi = 0.8 that limit is 0.1. Otherwise it
// blurs along the edge: a averages two samples at -1/6 and +1/6 of dir, and b mixes in two more at
// -1/2 and +1/2. If b's brightness leaves the range of the neighbourhood, it has reached across
// another edge, and a is used instead.
const char* kFxaaFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uImage;
uniform vec2 uTexel;
out vec4 fragColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec3 m = texture(uImage, vUV).rgb;
    float lm = Luma(m);
    float nw = Luma(texture(uImage, vUV + vec2(-uTexel.x, uTexel.y)).rgb);
    float ne = Luma(texture(uImage, vUV + uTexel).rgb);
    float sw = Luma(texture(uImage, vUV - uTexel).rgb);
    float se = Luma(texture(uImage, vUV + vec2(uTexel.x, -uTexel.y)).rgb);
    float lo = min(lm, min(min(nw, ne), min(sw, se))), hi = max(lm, max(max(nw, ne), max(sw, se)));
    if (hi - lo < max(0.0312, hi * 0.125)) { fragColor = vec4(m, 1.0); return; }
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 a = 0.5 * (texture(uImage, vUV + dir * (1.0 / 3.0 - 0.5)).rgb + texture(uImage, vUV + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(uImage, vUV - dir * 0.5).rgb + texture(uImage, vUV + dir * 0.5).rgb);
    float lb = Luma(b);
    fragColor = vec4((lb < lo || lb > hi) ? a : b, 1.0);
})";

GLuint Program(const char* vertex, const char* fragment) {
    auto stage = [](GLenum kind, const char* source) {
        GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    };
    GLuint program = glCreateProgram();
    GLuint vs = stage(GL_VERTEX_SHADER, vertex), fs = stage(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader just marks it; GL frees it once the program that holds it is
    // deleted. Deleting the program is then enough for cleanup.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

// Owns one vertex array and its two buffers, so a current GL context is needed both when it is
// created and when it is destroyed.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
    explicit GpuMesh(const engine::Mesh& mesh) {
        std::vector<float> data;
        // Positions and normals are interleaved, six floats per vertex. Both are read with the
        // same index, so the mesh must have a normal for each vertex.
        for (size_t i = 0; i < mesh.vertices().size(); ++i) {
            const glm::vec3 &p = mesh.vertices()[i], &n = mesh.normals()[i];
            data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
        // Submesh 0 is the part that gets uploaded and drawn.
        const auto& indices = mesh.GetTriangles(0);
        count = static_cast<GLsizei>(indices.size());
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &ebo);
        // The element buffer binding is stored in the bound vertex array, so the array must be
        // bound first. DrawAll then needs to bind just the vertex array before it draws.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        // The stride is 24 bytes, and the normal starts 12 bytes in, after the three position
        // floats.
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                              reinterpret_cast<void*>(3 * sizeof(float)));
    }
    ~GpuMesh() {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ebo);
    }
};

struct MinimalLoop {
    SceneDescription description;
    engine::RenderQuality quality;
    // A GL name of 0 means the quality level did not ask for that object. Frame relies on this: it
    // picks its target by testing msaaFbo and sceneFbo, of which the constructor creates at most
    // one.
    GLuint lit = 0, depth = 0, fxaa = 0, emptyVao = 0;
    GLuint shadowTexture = 0, shadowFbo = 0;
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
    GLuint sceneFbo = 0, sceneTexture = 0, sceneDepth = 0;
    std::unique_ptr<GpuMesh> box, floor;
    // Identity, because the floor mesh is already built at its full size.
    glm::mat4 floorModel{1.0f};
    int drawCalls = 0;

    explicit MinimalLoop(const engine::RenderQuality& q) : quality(q) {
        lit = Program(kLitVertex, kLitFragment);
        depth = Program(kDepthVertex, kDepthFragment);
        fxaa = Program(kQuadVertex, kFxaaFragment);
        // Core-profile GL requires a bound vertex array for a draw, even when the shader reads no
        // attributes.
        glGenVertexArrays(1, &emptyVao);
        box = std::make_unique<GpuMesh>(*engine::MeshPrimitives::Box());
        floor = std::make_unique<GpuMesh>(*engine::MeshPrimitives::Plane(60, 60, 1));
        // A size of 0 turns shadows off: no map is created here, and Frame skips the depth pass.
        if (quality.shadowMapSize > 0) {
            glGenTextures(1, &shadowTexture);
            glBindTexture(GL_TEXTURE_2D, shadowTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, quality.shadowMapSize, quality.shadowMapSize,
                         0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
            // The default minification filter expects mipmaps, and there is only level 0, so it
            // has to be replaced for the texture to be usable. With comparison on, linear
            // filtering usually blends the results of neighbouring texels within one tap.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            // A sampler2DShadow needs comparison mode. With LEQUAL a lookup yields 1, meaning lit,
            // where the point is no farther from the light than the stored depth.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            glGenFramebuffers(1, &shadowFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
            // There is no colour attachment to write to, so the draw buffer is switched off for
            // this framebuffer.
            GLenum none = GL_NONE;
            glDrawBuffers(1, &none);
        }
        // Multisampling takes precedence; FXAA targets are considered when the sample count is 0.
        // Colour and depth must use the same sample count, or the framebuffer is incomplete.
        if (int samples = quality.msaaSamples()) {
            glGenRenderbuffers(1, &msaaColor);
            glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, kWidth, kHeight);
            glGenRenderbuffers(1, &msaaDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, kWidth, kHeight);
            glGenFramebuffers(1, &msaaFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
        } else if (quality.antiAliasing == engine::AntiAliasing::FXAA) {
            // Colour goes to a texture because the FXAA shader samples it; depth is not read back,
            // so a renderbuffer is enough.
            glGenTextures(1, &sceneTexture);
            glBindTexture(GL_TEXTURE_2D, sceneTexture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glGenRenderbuffers(1, &sceneDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
            glGenFramebuffers(1, &sceneFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTexture, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    ~MinimalLoop() {
        // GL ignores the name 0 in these delete calls, so objects a quality level did not create
        // need no test. The two meshes release their own objects after this body, when their
        // unique_ptrs are destroyed.
        glDeleteProgram(lit);
        glDeleteProgram(depth);
        glDeleteProgram(fxaa);
        glDeleteVertexArrays(1, &emptyVao);
        glDeleteTextures(1, &shadowTexture);
        glDeleteFramebuffers(1, &shadowFbo);
        glDeleteRenderbuffers(1, &msaaColor);
        glDeleteRenderbuffers(1, &msaaDepth);
        glDeleteFramebuffers(1, &msaaFbo);
        glDeleteTextures(1, &sceneTexture);
        glDeleteRenderbuffers(1, &sceneDepth);
        glDeleteFramebuffers(1, &sceneFbo);
    }

    // Draws the floor and the 500 boxes, 501 calls, with whatever program is in use; the caller
    // must have bound it and set its other uniforms. The locations must come from that same
    // program. A negative colorAt means the program takes no colour, as in the depth pass.
    void DrawAll(GLint modelAt, GLint colorAt) {
        glBindVertexArray(floor->vao);
        glUniformMatrix4fv(modelAt, 1, GL_FALSE, glm::value_ptr(floorModel));
        if (colorAt >= 0)
            glUniform4f(colorAt, 0.8f, 0.75f, 0.65f, 1.0f);
        glDrawElements(GL_TRIANGLES, floor->count, GL_UNSIGNED_INT, nullptr);
        ++drawCalls;
        glBindVertexArray(box->vao);
        for (const Object& o : description.objects) {
            glUniformMatrix4fv(modelAt, 1, GL_FALSE, glm::value_ptr(o.model));
            if (colorAt >= 0)
                glUniform4fv(colorAt, 1, glm::value_ptr(kColors[o.material]));
            glDrawElements(GL_TRIANGLES, box->count, GL_UNSIGNED_INT, nullptr);
            ++drawCalls;
        }
    }

    // The shadow map is drawn before the lit pass, which samples it. GL state is set explicitly at
    // the start instead of being taken over from the previous frame.
    void Frame() {
        drawCalls = 0;
        // The scene looks along +z, while glm's projection here expects the view along -z.
        // Negating z in view space bridges the two: a point 10 units ahead of the camera goes from
        // z = 10 to z = -10.
        const glm::mat4 flip = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1));
        const glm::quat cameraRotation(glm::radians(description.cameraEuler));
        const glm::mat4 view =
            flip * glm::inverse(glm::translate(glm::mat4(1.0f), description.cameraPosition) *
                                glm::mat4_cast(cameraRotation));
        // The cast makes the division a float one, about 1.78; integer division would give 1 and
        // stretch the picture.
        const glm::mat4 projection =
            glm::perspective(glm::radians(60.0f), static_cast<float>(kWidth) / kHeight, 0.3f, 100.0f);
        // The direction in which the light travels, about (-0.37, -0.77, 0.53) for these angles.
        // The lit shader negates it to get the direction towards the sun.
        const glm::vec3 lightDirection = glm::quat(glm::radians(description.sunEuler)) * glm::vec3(0, 0, 1);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        // Stays the identity when shadows are off; the shader does not use it then, as the flag in
        // uShadowParams is 0.
        glm::mat4 shadowMatrix(1.0f);
        if (quality.shadowMapSize > 0) {
            const float radius = 20.0f;
            // Holds a rotation and no translation, so the shadow volume is centred on the world
            // origin: 40 units across and, with the planes at -120 and 120, 240 deep.
            glm::mat4 lightView =
                flip * glm::inverse(glm::mat4_cast(glm::quatLookAtLH(lightDirection, glm::vec3(0, 1, 0))));
            glm::mat4 lightProjection =
                glm::ortho(-radius, radius, -radius, radius, -radius - 100.0f, radius + 100.0f);
            glm::mat4 lightViewProjection = lightProjection * lightView;
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
            glViewport(0, 0, quality.shadowMapSize, quality.shadowMapSize);
            glClear(GL_DEPTH_BUFFER_BIT);
            // With culling off, both sides of a surface write depth. The polygon offset pushes the
            // stored depths away from the light, more on steep slopes, so that surfaces do not
            // shadow themselves.
            glDisable(GL_CULL_FACE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.5f, 3.0f);
            glUseProgram(depth);
            glUniformMatrix4fv(glGetUniformLocation(depth, "uViewProjection"), 1, GL_FALSE,
                               glm::value_ptr(lightViewProjection));
            DrawAll(glGetUniformLocation(depth, "uModel"), -1);
            // Both changes are undone here, or the lit pass would inherit the offset and draw
            // without culling.
            glDisable(GL_POLYGON_OFFSET_FILL);
            glEnable(GL_CULL_FACE);
            // Maps clip coordinates from -1..1 to the 0..1 range of texture lookups and depth: -1
            // becomes 0, 0 becomes 0.5 and 1 stays 1. The projection is orthographic, so w is 1
            // and the shader needs no division.
            shadowMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) *
                           glm::scale(glm::mat4(1.0f), glm::vec3(0.5f)) * lightViewProjection;
        }
        // Falls back to 0, the default framebuffer, when neither anti-aliasing target exists; the
        // lit pass then draws straight into it.
        const GLuint target = msaaFbo ? msaaFbo : sceneFbo;
        glBindFramebuffer(GL_FRAMEBUFFER, target);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.75f, 0.9f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The uniform calls that follow act on the program in use, so this must come before them.
        glUseProgram(lit);
        glUniformMatrix4fv(glGetUniformLocation(lit, "uViewProjection"), 1, GL_FALSE,
                           glm::value_ptr(projection * view));
        glUniformMatrix4fv(glGetUniformLocation(lit, "uShadowMatrix"), 1, GL_FALSE,
                           glm::value_ptr(shadowMatrix));
        glUniform3fv(glGetUniformLocation(lit, "uLightDirection"), 1, glm::value_ptr(lightDirection));
        glUniform3fv(glGetUniformLocation(lit, "uCameraPosition"), 1,
                     glm::value_ptr(description.cameraPosition));
        // The max keeps the division valid when shadows are off and the size is 0. A 2048 map
        // gives a texel size of about 0.00049. The last value is the flag the shader tests against
        // 0.5.
        glUniform4f(glGetUniformLocation(lit, "uShadowParams"), 1.0f / std::max(quality.shadowMapSize, 1),
                    static_cast<float>(quality.shadowFilterTaps), 0.6f,
                    quality.shadowMapSize > 0 ? 1.0f : 0.0f);
        glUniform1i(glGetUniformLocation(lit, "uShadowMap"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        DrawAll(glGetUniformLocation(lit, "uModel"), glGetUniformLocation(lit, "uColor"));
        if (msaaFbo) {
            // The blit averages the samples into single pixels. GL demands source and destination
            // rectangles of equal size when it resolves a multisampled source.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        } else if (sceneFbo) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDisable(GL_DEPTH_TEST);
            glUseProgram(fxaa);
            glUniform2f(glGetUniformLocation(fxaa, "uTexel"), 1.0f / kWidth, 1.0f / kHeight);
            glBindTexture(GL_TEXTURE_2D, sceneTexture);
            glBindVertexArray(emptyVao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++drawCalls;
            glEnable(GL_DEPTH_TEST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

void BM_Plumbrook(benchmark::State& state, engine::RenderQuality quality) {
    if (!Device()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    OurScene ours(quality);
    // One frame is drawn before timing, so that work done on first use is not measured. The
    // glFinish after it keeps that frame's GPU work out of the first timed iteration, and the
    // allocation meter starts later still.
    ours.renderer->RenderFrame(ours.scene);
    glFinish();
    bench::AllocationMeter allocations;
    for (auto _ : state) {
        ours.renderer->RenderFrame(ours.scene);
        glFinish();
    }
    allocations.Report(state);
    bench::SetItemsPerIteration(state, 1);
    // Read after the loop, so it describes the last frame drawn and is not a total.
    state.counters["draw_calls"] = ours.renderer->stats().drawCalls;
    // kIsRate divides the count by the elapsed time: 200 iterations in 4 seconds report 50.
    // UseRealTime in main makes that wall-clock time.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Keeps the same shape as BM_Plumbrook, with one untimed frame first and a glFinish inside the
// timed loop, so that the two times can be compared. Allocations are not metered here.
void BM_Minimal(benchmark::State& state, engine::RenderQuality quality) {
    if (!Device()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    MinimalLoop loop(quality);
    loop.Frame();
    glFinish();
    for (auto _ : state) {
        loop.Frame();
        glFinish();
    }
    bench::SetItemsPerIteration(state, 1);
    // Frame resets the counter at its start, so this is the count of a single frame.
    state.counters["draw_calls"] = loop.drawCalls;
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv) {
    RegisterGameTypes(engine::TypeRegistry::Global());
    // Pairs benchmarks by name for the comparison, so the names pushed below must match the
    // registered ones exactly.
    std::vector<bench::Comparison> comparisons;
    for (const engine::RenderQuality& level : engine::RenderQuality::Levels()) {
        // The quality level is copied into the registered benchmark, so the loop's reference need
        // not outlive this pass.
        benchmark::RegisterBenchmark((level.name + "/plumbrook").c_str(), BM_Plumbrook, level)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((level.name + "/minimal").c_str(), BM_Minimal, level)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        // The Low level has the most per-draw overhead relative to its pixels: its goal is looser.
        comparisons.push_back(
            {level.name + "/plumbrook", level.name + "/minimal", level.name == "Low" ? 1.2 : 1.1});
    }
    // Registration above runs nothing yet; the benchmarks run from here, once the list of pairs is
    // complete.
    return bench::RunBenchmarks(argc, argv, comparisons);
}
