/*
 * Draws the UI of one scene through the render device, in two steps per frame. Collect comes
 * first: it lays out the drawable canvases and sorts them into an overlay list and a world list.
 * DrawWorld, once per camera view, and DrawOverlay then walk those lists, and both hand each
 * canvas with its matrix to DrawCanvas. The lists hold raw canvas pointers, so a canvas must
 * outlive the draws that follow its Collect. Font atlases reach the GPU lazily, when a batch first
 * needs them or their version or size has changed.
 */
#include "engine/render/detail/UIPass.h"

#include "engine/core/FrameAlgorithms.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Shader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/UISprites.h"

#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <iterator>

namespace engine::detail {

namespace {
constexpr int kSpriteUnit = 0;
constexpr int kFontUnit = 1;

bool Drawable(const Canvas& canvas, const Scene& scene) {
    return &canvas.scene() == &scene && canvas.IsAlive() && canvas.isActiveAndEnabled();
}
} // namespace

// Makes a single-channel square texture that clamps at its edges, so sampling near a border does
// not pick up the opposite side. The texels may be null, as FontTexture passes them for a font
// without an atlas.
uint32_t UIPass::MakeDistanceTexture(int size, const uint8_t* texels) {
    const uint32_t texture = m_device.CreateTexture();
    m_device.SetTextureImage(texture, TextureKind::Flat, PixelFormat::R8, size, size, 1, texels);
    SamplingState sampling;
    sampling.repeat = false;
    m_device.SetSampling(texture, TextureKind::Flat, sampling);
    return texture;
}

// When the shader is unusable, m_pass stays null and the GPU handles stay 0. Collect then leaves
// both lists empty, so the draw methods never reach the null pass.
UIPass::UIPass(RenderDevice& device, ShaderLibrary& shaders) : m_device(device) {
    Shader* shader = shaders.Find("Hidden/UI");
    if (shader->isError() || shader->passCount() == 0) {
        Log::Error("The UI shader Hidden/UI is missing or broken; canvases are not drawn");
        return;
    }
    m_pass = &shader->pass(0);
    // The sampler units are set once here and persist in the program; the canvas matrix is set
    // again for each canvas.
    m_device.UseProgram(m_pass->program);
    m_canvasToClip = m_pass->UniformLocation("uCanvasToClip");
    m_device.SetUniformInt(m_pass->UniformLocation("uSpriteAtlas"), kSpriteUnit);
    m_device.SetUniformInt(m_pass->UniformLocation("uFontAtlas"), kFontUnit);
    m_device.UseProgram(0);

    const UISpriteAtlas& sprites = UISpriteAtlas::Get();
    m_spriteTexture = MakeDistanceTexture(UISpriteAtlas::kSize, sprites.texels().data());

    // threshold and page sit next to each other: one two-component attribute.
    static_assert(offsetof(UIVertex, page) == offsetof(UIVertex, threshold) + sizeof(float));
    const VertexAttribute layout[] = {{0, 2, false, offsetof(UIVertex, position)},
                                      {1, 2, false, offsetof(UIVertex, uv)},
                                      {2, 4, true, offsetof(UIVertex, color)},
                                      {3, 4, false, offsetof(UIVertex, clip)},
                                      {4, 2, false, offsetof(UIVertex, threshold)}};
    m_geometry = m_device.CreateGeometry(layout, std::size(layout), sizeof(UIVertex));
}

UIPass::~UIPass() {
    // The device may be destroyed before this pass, and its handles must not be released through
    // it then.
    if (!RenderDevice::Alive(&m_device))
        return;
    for (const FontPage& page : m_fonts)
        m_device.DestroyTexture(page.texture);
    if (m_spriteTexture)
        m_device.DestroyTexture(m_spriteTexture);
    if (m_geometry)
        m_device.DestroyGeometry(m_geometry);
}

void UIPass::Collect(Scene& scene, int screenWidth, int screenHeight, const Camera* mainCamera) {
    // At least 1 pixel each way, so the projection in DrawOverlay never divides by zero.
    m_screenWidth = std::max(screenWidth, 1);
    m_screenHeight = std::max(screenHeight, 1);
    Canvas::SetScreenSize({static_cast<float>(m_screenWidth), static_cast<float>(m_screenHeight)});
    // Cleared before the shader check, so hasOverlay is false when there is no pass.
    m_overlay.clear();
    m_world.clear();
    if (!m_pass)
        return;
    for (Canvas* canvas : Canvas::All()) {
        if (!Drawable(*canvas, scene))
            continue;
        // Before the cameras: a world canvas is drawn by every camera that sees it. A canvas the
        // event system laid out and that nothing changed since keeps that layout.
        canvas->UpdateLayout();
        if (canvas->renderMode() == Canvas::RenderMode::ScreenSpaceOverlay) {
            m_overlay.push_back(canvas);
            continue;
        }
        if (canvas->faceCamera() && mainCamera)
            canvas->transform().SetRotation(mainCamera->transform().rotation());
        // The distance is a placeholder: it depends on the camera and is filled in by DrawWorld.
        m_world.push_back({canvas, 0.0f});
    }
    // Equal orders keep their enabling order.
    StableSortShortList(
        m_overlay, [](const Canvas* a, const Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
}

int UIPass::DrawWorld(const glm::mat4& viewProjection, const glm::vec3& cameraPosition,
                      uint32_t cullingMask) {
    for (WorldCanvas& w : m_world)
        w.distance = glm::length(w.canvas->transform().position() - cameraPosition);
    // Insertion sort in place, farthest first: distances 2, 5, 3 become 5, 2, 3 and then 5, 3, 2.
    // The strict comparison leaves equally distant canvases in their present order.
    for (size_t i = 1; i < m_world.size(); ++i)
        for (size_t j = i; j > 0 && m_world[j].distance > m_world[j - 1].distance; --j)
            std::swap(m_world[j], m_world[j - 1]);
    int calls = 0;
    for (const WorldCanvas& w : m_world)
        if (cullingMask & (1u << (w.canvas->gameObject().layer() & 31)))
            calls += DrawCanvas(*w.canvas, viewProjection * w.canvas->transform().localToWorldMatrix());
    return calls;
}

int UIPass::DrawOverlay() {
    // Pixel (0, 0) maps to clip (-1, -1); on a screen 800 wide, x = 400 maps to 0.
    const glm::mat4 pixelsToClip = glm::ortho(0.0f, static_cast<float>(m_screenWidth), 0.0f,
                                              static_cast<float>(m_screenHeight), -1.0f, 1.0f);
    int calls = 0;
    for (Canvas* canvas : m_overlay) {
        const float scale = canvas->scaleFactor();
        // The scale applies to canvas units before the projection: at a factor of 2, canvas x =
        // 100 lands on pixel 200.
        calls += DrawCanvas(*canvas, glm::scale(pixelsToClip, glm::vec3(scale, scale, 1.0f)));
    }
    return calls;
}

int UIPass::DrawCanvas(Canvas& canvas, const glm::mat4& canvasToClip) {
    const UIMesh& mesh = canvas.mesh();
    if (mesh.indices.empty())
        return 0;
    m_device.UseProgram(m_pass->program);
    m_device.SetUniform(m_canvasToClip, UniformType::Mat4, glm::value_ptr(canvasToClip));
    // The stream buffer is refilled per canvas.
    m_device.UploadGeometry(m_geometry, mesh.vertices.data(), mesh.vertices.size() * sizeof(UIVertex),
                            mesh.indices.data(), mesh.indices.size(), true, true);
    m_device.BindTexture(kSpriteUnit, TextureKind::Flat, m_spriteTexture);
    int calls = 0;
    for (const UIBatch& batch : mesh.batches) {
        if (batch.indexCount == 0)
            continue;
        // A batch without a font gets the sprite atlas here too, so the font unit does not keep an
        // earlier batch's font.
        m_device.BindTexture(kFontUnit, TextureKind::Flat,
                             batch.font ? FontTexture(*batch.font) : m_spriteTexture);
        m_device.DrawIndexed(m_geometry, batch.firstIndex, batch.indexCount);
        ++calls;
    }
    return calls;
}

// Finds the font's page, or takes one over, and uploads the atlas when the page is out of date.
uint32_t UIPass::FontTexture(const Font& font) {
    FontPage* page = nullptr;
    FontPage* free = nullptr;
    for (FontPage& p : m_fonts) {
        Font* live = p.font.Get();
        if (live == &font) {
            page = &p;
            break;
        }
        // Remembers the first page whose font is gone but keeps searching, since this font's own
        // page may come later.
        if (!live && !free)
            free = &p;
    }
    if (!page) {
        page = free ? free : &m_fonts.emplace_back();
        // The ref only watches the font's lifetime; the atlas is read, never changed.
        page->font = const_cast<Font*>(&font);
        // A deliberately different version forces the upload below, even if a reused page has the
        // same size: atlas version 4 stores 5, which does not match.
        page->version = font.atlasVersion() + 1;
    }
    if (page->version == font.atlasVersion() && page->size == font.atlasSize())
        return page->texture;
    const int size = font.atlasSize();
    // A font that failed to load has no texels: its texture stays blank.
    const uint8_t* texels = font.atlas().size() >= static_cast<size_t>(size) * static_cast<size_t>(size)
                                ? font.atlas().data()
                                : nullptr;
    // A reused page still owns its old texture, which is overwritten if the size fits and replaced
    // otherwise. Without texels it is also replaced, so the former font's glyphs do not remain.
    if (page->texture && page->size == size && texels) {
        m_device.UpdateTextureImage(page->texture, PixelFormat::R8, size, size, texels);
    } else {
        if (page->texture)
            m_device.DestroyTexture(page->texture);
        page->texture = MakeDistanceTexture(size, texels);
    }
    // Recorded for a blank texture as well, so a font without texels is not uploaded again on each
    // draw.
    page->version = font.atlasVersion();
    page->size = font.atlasSize();
    return page->texture;
}

} // namespace engine::detail
