#pragma once
// The renderer as a frame service: at the Render stage it draws every camera of the scene in depth
// order (shadow map first, then opaque geometry sorted by state, then transparent geometry back to
// front, with the cameras' command buffers at their events), then resolves anti-aliasing and render
// scale into the display, and draws the UI: world-space canvases inside each camera's view after its
// transparent geometry, overlay canvases over the finished display (engine/render/detail/UIPass.h).
// It also executes command buffers on request, at once, for code that
// renders into textures outside a camera (painting, copies).
//
// One render system exists per graphics device; RenderSystem::Current() is the live one. It draws
// through a RenderDevice (engine/render/RenderDevice.h): the window's GL device, or a null device
// that records what it was given. Colours
// are lit in linear space; what reaches the display is sRGB-encoded by the shaders (uOutputSrgb),
// while render textures keep raw values.

#include "engine/core/FrameSystem.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/Shader.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Camera;
class GraphicsDevice;
class RenderDevice;
class Light;
class Material;
class Mesh;
class Renderer;
class RenderTexture;
class Texture2D;
namespace detail {
class UIPass;
}

class RenderSystem final : public FrameSystem {
public:
    struct FrameStats {
        int drawCalls = 0; // every glDraw* of the frame, shadow and post passes included
        int shadowDrawCalls = 0;
        int uiDrawCalls = 0; // canvas batches, world and overlay
        int visibleRenderers = 0;
        int culledRenderers = 0;
    };

    RenderSystem(GraphicsDevice& display, std::filesystem::path shaderRoot,
                 const RenderQuality& quality = RenderQuality::Default());
    RenderSystem(RenderDevice& device, std::filesystem::path shaderRoot,
                 const RenderQuality& quality = RenderQuality::Default());
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    static RenderSystem* Current();
    // Makes system the current one and gives back the previous (a host switching to its own).
    static RenderSystem* ExchangeCurrent(RenderSystem* system);

    void RunStage(FrameStage stage, Scene& scene) override;
    // Draws one frame of the scene into the display (not presented).
    void RenderFrame(Scene& scene);

    // Runs the buffer's commands now; "camera target" means the display outside a camera.
    void Execute(const CommandBuffer& buffer);

    void SetGlobalTexture(int nameId, uint32_t textureId);
    uint32_t GetGlobalTexture(int nameId) const;

    const RenderQuality& quality() const { return m_quality; }
    void SetQuality(const RenderQuality& quality);
    const FrameStats& stats() const { return m_stats; }
    // World to shadow-map texture coordinates (x, y in 0..1, z the depth) of the last frame.
    const glm::mat4& shadowMatrix() const { return m_shadowMatrix; }
    ShaderLibrary& shaders() { return m_shaders; }
    RenderDevice& device() { return m_device; }

    // The display as RGBA8, top row first.
    void ReadScreen(std::vector<uint8_t>& rgba) const;
    bool SaveScreenshot(const std::string& path) const;

private:
    struct DrawItem {
        Renderer* renderer;
        Mesh* mesh;
        Material* material;
        const ShaderPass* pass;
        int subMesh;
        int queue;
        float distance;
    };
    struct View {
        glm::mat4 view{1.0f};
        glm::mat4 projection{1.0f};
        glm::mat4 viewProjection{1.0f};
        glm::vec3 position{0.0f};
        bool outputSrgb = false;
    };
    struct Temporary {
        std::unique_ptr<RenderTexture> texture;
        int nameId = 0;
        bool inUse = false;
    };
    struct ExecutionState;

    // Passes are drawn without the shadow lookup while the frame has no shadow map.
    ShaderVariant Variant() const {
        return m_shadowParams.w > 0.0f ? ShaderVariant::Shadows : ShaderVariant::NoShadows;
    }
    void RenderCamera(Camera& camera, Scene& scene);
    void FitShadowRegion(Scene& scene, const Camera& camera, float shadowDistance,
                         const glm::quat& lightRotation, glm::vec3& centre, float& radius) const;
    void RenderShadowMap(Scene& scene, const Light& light, const Camera* mainCamera);
    void DrawQueue(const std::vector<DrawItem>& items);
    void Draw(Mesh& mesh, const glm::mat4& model, Material* material, const MaterialPropertyBlock* block,
              int subMesh, int passIndex);
    void DrawPass(Mesh& mesh, const glm::mat4& model, const Material* material,
                  const MaterialPropertyBlock* block, int subMesh, const ShaderPass& pass);
    void UploadProperties(const ShaderPass& pass, const Material* material,
                          const MaterialPropertyBlock* block);
    void BlitPass(uint32_t sourceId, uint32_t sourceHandle, Material* material, int pass, int width,
                  int height);
    void BindTarget(const RenderTarget& target, ExecutionState& state);
    RenderTexture* ResolveTarget(const RenderTarget& target) const;
    RenderTexture* AcquireTemporary(int nameId, int width, int height, int depthBits, FilterMode filter,
                                    TextureFormat format);
    void ReleaseTemporary(int nameId);
    void PrepareSceneTarget();
    void FinishSceneTarget();
    void ExecuteCommands(const CommandBuffer& buffer, Camera* camera);
    void DrawWorldCanvases(const Camera& camera);
    void DrawOverlayCanvases();
    void ForgetDrawState();

    RenderDevice& m_device;
    ShaderLibrary m_shaders;
    RenderQuality m_quality;
    FrameStats m_stats;
    View m_view;
    std::unique_ptr<Texture2D> m_white;
    std::shared_ptr<Mesh> m_blitQuad;
    std::unique_ptr<Material> m_copyMaterial;
    std::unique_ptr<Material> m_fxaaMaterial;
    std::unique_ptr<Material> m_shadowMaterial;
    std::unique_ptr<Material> m_errorMaterial;
    std::unique_ptr<RenderTexture> m_shadowMap;
    std::unique_ptr<detail::UIPass> m_ui;
    glm::mat4 m_shadowMatrix{1.0f};
    glm::vec4 m_shadowParams{0.0f};
    glm::vec3 m_lightDirection{0.0f, -1.0f, 0.0f};
    glm::vec3 m_lightColor{0.0f};
    glm::vec3 m_ambientSky{0.5f};
    glm::vec3 m_ambientGround{0.3f};
    MaterialPropertyBlock m_blitBlock;
    std::unordered_map<int, uint32_t> m_globals;
    std::vector<Temporary> m_temporaries;
    std::vector<DrawItem> m_opaque;
    std::vector<DrawItem> m_transparent;
    std::vector<Camera*> m_cameras;
    // Display targets when anti-aliasing or render scale needs them.
    uint32_t m_msaaTarget = 0;
    std::unique_ptr<RenderTexture> m_sceneTexture;
    int m_sceneWidth = 0;
    int m_sceneHeight = 0;
    uint32_t m_sceneTarget = 0; // where display cameras draw this frame (0: the display itself)
    // Draw-state caches, reset at every camera and buffer.
    uint32_t m_boundProgram = 0;
    const Material* m_boundMaterial = nullptr;
    const MaterialPropertyBlock* m_boundBlock = nullptr;
    uint32_t m_boundBlockVersion = 0;
    uint32_t m_viewStamp = 1;
    float m_time = 0.0f;
};

} // namespace engine
