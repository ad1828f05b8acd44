#include "engine/render/detail/UIPass.h"

#include "engine/core/FrameAlgorithms.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Shader.h"
#include "engine/render/detail/Gl.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/UISprites.h"

#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace engine::detail {

namespace {
constexpr GLint kSpriteUnit = 0;
constexpr GLint kFontUnit = 1;

unsigned MakeDistanceTexture(int size, const uint8_t* texels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, texels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

bool Drawable(const Canvas& canvas, const Scene& scene) {
    return &canvas.scene() == &scene && canvas.IsAlive() && canvas.isActiveAndEnabled();
}
} // namespace

UIPass::UIPass(ShaderLibrary& shaders) {
    Shader* shader = shaders.Find("Hidden/UI");
    if (shader->isError() || shader->passCount() == 0) {
        Log::Error("The UI shader Hidden/UI is missing or broken; canvases are not drawn");
        return;
    }
    m_pass = &shader->pass(0);
    glUseProgram(m_pass->program);
    m_canvasToClip = glGetUniformLocation(m_pass->program, "uCanvasToClip");
    glUniform1i(glGetUniformLocation(m_pass->program, "uSpriteAtlas"), kSpriteUnit);
    glUniform1i(glGetUniformLocation(m_pass->program, "uFontAtlas"), kFontUnit);
    glUseProgram(0);

    const UISpriteAtlas& sprites = UISpriteAtlas::Get();
    m_spriteTexture = MakeDistanceTexture(UISpriteAtlas::kSize, sprites.texels().data());

    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glGenBuffers(1, &m_ebo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ebo);
    auto attribute = [](GLuint location, GLint count, GLenum type, GLboolean normalized, size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, count, type, normalized, sizeof(UIVertex),
                              reinterpret_cast<const void*>(offset));
    };
    attribute(0, 2, GL_FLOAT, GL_FALSE, offsetof(UIVertex, position));
    attribute(1, 2, GL_FLOAT, GL_FALSE, offsetof(UIVertex, uv));
    attribute(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(UIVertex, color));
    attribute(3, 4, GL_FLOAT, GL_FALSE, offsetof(UIVertex, clip));
    // threshold and page sit next to each other: one two-component attribute.
    static_assert(offsetof(UIVertex, page) == offsetof(UIVertex, threshold) + sizeof(float));
    attribute(4, 2, GL_FLOAT, GL_FALSE, offsetof(UIVertex, threshold));
    glBindVertexArray(0);
}

UIPass::~UIPass() {
    if (!GlContextAlive())
        return;
    for (const FontPage& page : m_fonts)
        glDeleteTextures(1, &page.texture);
    if (m_spriteTexture)
        glDeleteTextures(1, &m_spriteTexture);
    if (m_vao) {
        glDeleteVertexArrays(1, &m_vao);
        glDeleteBuffers(1, &m_vbo);
        glDeleteBuffers(1, &m_ebo);
    }
}

void UIPass::Collect(Scene& scene, int screenWidth, int screenHeight, const Camera* mainCamera) {
    m_screenWidth = std::max(screenWidth, 1);
    m_screenHeight = std::max(screenHeight, 1);
    Canvas::SetScreenSize({static_cast<float>(m_screenWidth), static_cast<float>(m_screenHeight)});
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
    const glm::mat4 pixelsToClip = glm::ortho(0.0f, static_cast<float>(m_screenWidth), 0.0f,
                                              static_cast<float>(m_screenHeight), -1.0f, 1.0f);
    int calls = 0;
    for (Canvas* canvas : m_overlay) {
        const float scale = canvas->scaleFactor();
        calls += DrawCanvas(*canvas, glm::scale(pixelsToClip, glm::vec3(scale, scale, 1.0f)));
    }
    return calls;
}

int UIPass::DrawCanvas(Canvas& canvas, const glm::mat4& canvasToClip) {
    const UIMesh& mesh = canvas.mesh();
    if (mesh.indices.empty())
        return 0;
    glUseProgram(m_pass->program);
    glUniformMatrix4fv(m_canvasToClip, 1, GL_FALSE, glm::value_ptr(canvasToClip));
    glBindVertexArray(m_vao);
    Upload(mesh);
    glActiveTexture(GL_TEXTURE0 + kSpriteUnit);
    glBindTexture(GL_TEXTURE_2D, m_spriteTexture);
    int calls = 0;
    for (const UIBatch& batch : mesh.batches) {
        if (batch.indexCount == 0)
            continue;
        glActiveTexture(GL_TEXTURE0 + kFontUnit);
        glBindTexture(GL_TEXTURE_2D, batch.font ? FontTexture(*batch.font) : m_spriteTexture);
        glDrawElements(
            GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<const void*>(static_cast<uintptr_t>(batch.firstIndex) * sizeof(uint32_t)));
        ++calls;
    }
    glBindVertexArray(0);
    return calls;
}

void UIPass::Upload(const UIMesh& mesh) {
    // The buffers are orphaned and refilled per canvas: the driver hands out fresh storage instead
    // of waiting for the previous canvas's draw to finish reading.
    const size_t vertexBytes = mesh.vertices.size() * sizeof(UIVertex);
    const size_t indexBytes = mesh.indices.size() * sizeof(uint32_t);
    m_vertexCapacity = std::max(m_vertexCapacity, vertexBytes);
    m_indexCapacity = std::max(m_indexCapacity, indexBytes);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertexCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), mesh.vertices.data());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_indexCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), mesh.indices.data());
}

unsigned UIPass::FontTexture(const Font& font) {
    FontPage* page = nullptr;
    FontPage* free = nullptr;
    for (FontPage& p : m_fonts) {
        Font* live = p.font.Get();
        if (live == &font) {
            page = &p;
            break;
        }
        if (!live && !free)
            free = &p;
    }
    if (!page) {
        page = free ? free : &m_fonts.emplace_back();
        // The ref only watches the font's lifetime; the atlas is read, never changed.
        page->font = const_cast<Font*>(&font);
        page->version = font.atlasVersion() + 1;
    }
    if (page->version == font.atlasVersion() && page->size == font.atlasSize())
        return page->texture;
    const int size = font.atlasSize();
    // A font that failed to load has no texels: its texture stays blank.
    const uint8_t* texels = font.atlas().size() >= static_cast<size_t>(size) * static_cast<size_t>(size)
                                ? font.atlas().data()
                                : nullptr;
    if (page->texture && page->size == size && texels) {
        glBindTexture(GL_TEXTURE_2D, page->texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size, size, GL_RED, GL_UNSIGNED_BYTE, texels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    } else {
        if (page->texture)
            glDeleteTextures(1, &page->texture);
        page->texture = MakeDistanceTexture(size, texels);
    }
    page->version = font.atlasVersion();
    page->size = font.atlasSize();
    return page->texture;
}

} // namespace engine::detail
