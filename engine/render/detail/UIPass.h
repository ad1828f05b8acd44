#pragma once
// The renderer's UI pass. Every frame it takes the scene's enabled canvases and draws the mesh each
// one keeps (laid out and built again only when something in the canvas changed, so what moved
// during the frame's updates is drawn where it is now), uploads the vertices into one stream buffer
// and draws a call per batch with the sprite atlas and the batch's font atlas bound. Overlay canvases cover
// the display in screen pixels (their scaler applied to the drawable size) over everything else; world-space
// canvases are drawn inside each camera's view after its transparent geometry, depth-tested, farthest first.
// All lists and the mesh keep their capacity: a canvas that does not grow draws without allocating.

#include "engine/core/Ref.h"
#include "engine/ui/UIMesh.h"

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace engine {
class Camera;
class Canvas;
class Font;
class RenderDevice;
class Scene;
struct ShaderPass;
class ShaderLibrary;
} // namespace engine

namespace engine::detail {

class UIPass {
public:
    UIPass(RenderDevice& device, ShaderLibrary& shaders);
    ~UIPass();
    UIPass(const UIPass&) = delete;
    UIPass& operator=(const UIPass&) = delete;

    // The pass whose render state the renderer applies before drawing (alpha blend, no depth write,
    // no culling); null when the UI shader is missing, and then no UI is drawn.
    const ShaderPass* pass() const { return m_pass; }

    // Takes this frame's canvases of the scene and sets the screen size overlay canvases scale to;
    // world canvases that face the camera turn to the main camera, so drawing and hit tests agree.
    void Collect(Scene& scene, int screenWidth, int screenHeight, const Camera* mainCamera);
    bool hasOverlay() const { return !m_overlay.empty(); }
    // Draws the world canvases on the camera's layers into the bound target; returns the draw calls.
    int DrawWorld(const glm::mat4& viewProjection, const glm::vec3& cameraPosition, uint32_t cullingMask);
    // Draws the overlay canvases, lowest sorting order first, into a target of the screen size.
    int DrawOverlay();

private:
    struct FontPage {
        Ref<Font> font;
        uint32_t texture = 0;
        uint32_t version = 0;
        int size = 0;
    };
    struct WorldCanvas {
        Canvas* canvas;
        float distance;
    };

    int DrawCanvas(Canvas& canvas, const glm::mat4& canvasToClip);
    uint32_t FontTexture(const Font& font);
    uint32_t MakeDistanceTexture(int size, const uint8_t* texels);

    RenderDevice& m_device;
    const ShaderPass* m_pass = nullptr;
    int m_canvasToClip = -1;
    uint32_t m_spriteTexture = 0;
    uint32_t m_geometry = 0;
    int m_screenWidth = 1, m_screenHeight = 1;
    std::vector<Canvas*> m_overlay;
    std::vector<WorldCanvas> m_world;
    std::vector<FontPage> m_fonts;
};

} // namespace engine::detail
