#pragma once
// Renders only a chosen list of opaque renderers into two global textures,
// "_CustomCameraDepthTexture" and "_CustomCameraDepthNormalsTexture", through command buffers
// attached to the main camera before it draws opaque geometry: cheaper than asking the camera for
// depth of the whole scene. Renderers are grouped by their material's queue (ascending) and, within
// a queue, by world z at registration (ascending); transparent queues (>= 2500) are ignored.

#include "engine/content/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

#include <map>
#include <memory>
#include <string_view>
#include <vector>

class CustomDepthTextureRenderer : public engine::Component {
public:
    static constexpr std::string_view ShadowCasterPassName = "FORWARD";
    static constexpr std::string_view BufferUpdateDepthTextureName = "UpdateDepthTexture";
    static constexpr std::string_view BufferDepthNormalsTextureName = "UpdateDepthNormalsTexture";
    static constexpr std::string_view DepthNormalsTextureShader = "Hidden/Internal-DepthNormalsTexture";
    static inline const int DepthTexture_ID = engine::NameToId("_CustomCameraDepthTexture");
    static inline const int DepthNormalsTexture_ID = engine::NameToId("_CustomCameraDepthNormalsTexture");
    static constexpr int DepthFlag = 1;
    static constexpr int DepthNormalsFlag = 2;

    int depthTextureMode = 0;
    std::vector<engine::Ref<engine::Renderer>> initialRenderers;

    // Registers a renderer and rebuilds the buffers.
    void OnAddRenderer(engine::Renderer& renderer);
    void RefreshCommandBuffer();
    // The buffer built for a flag, or null.
    engine::CommandBuffer* commandBuffer(int flag) const;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(engine::TypeBuilder<CustomDepthTextureRenderer>& t);

private:
    void AddRenderer(engine::Renderer& renderer);
    void BuildCommandBuffers();
    void RemoveCommandBuffers();

    engine::Ref<engine::Camera> mainCamera;
    std::unique_ptr<engine::Material> depthNormalsMaterial;
    std::map<int, std::vector<engine::Ref<engine::Renderer>>> m_RenderersDictionary;
    std::map<int, std::unique_ptr<engine::CommandBuffer>> m_CommandBufferDictionary;
};

// Asks the camera of its own object for built-in depth textures (same bits as above). This
// renderer has no built-in depth pass, so the flags are kept on the component for shaders and
// tools to read; CustomDepthTextureRenderer is the working path.
class CameraDepthTextureMode : public engine::Component {
public:
    int depthTextureMode = 3;
    void OnCreate() override;
    void OnValidate() override { OnCreate(); }
    static void Reflect(engine::TypeBuilder<CameraDepthTextureMode>& t);
};
