#pragma once
// A recorded list of GPU work: set a target, clear, set the view and projection, draw a renderer or
// a mesh with a material pass, blit with or without a material, take and release temporary
// targets, publish a texture globally. Record once and execute now (RenderSystem::Execute), or
// attach to a camera at one of its events so it runs every time the camera renders. Clearing keeps
// the capacity, so a buffer re-recorded every operation stops allocating after its first use.

#include "engine/core/Ref.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Camera;
class Material;
class Mesh;
class Renderer;

// A texture, a temporary target (by property name id) or the target of the camera being rendered.
struct RenderTarget {
    enum class Kind : uint8_t { Texture, Temporary, CameraTarget };
    Kind kind = Kind::CameraTarget;
    uint32_t value = 0;

    static RenderTarget Of(const Texture& texture) { return {Kind::Texture, texture.id()}; }
    static RenderTarget TextureId(uint32_t id) { return {Kind::Texture, id}; }
    static RenderTarget Temporary(int nameId) { return {Kind::Temporary, static_cast<uint32_t>(nameId)}; }
    static RenderTarget CameraTarget() { return {}; }
};

class CommandBuffer {
public:
    explicit CommandBuffer(std::string name = {}) : m_name(std::move(name)) {}
    ~CommandBuffer();
    CommandBuffer(const CommandBuffer&) = delete;
    CommandBuffer& operator=(const CommandBuffer&) = delete;

    const std::string& name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    void SetRenderTarget(RenderTarget target);
    // Linear colour; written as is into render textures.
    void ClearRenderTarget(bool clearDepth, bool clearColor, const glm::vec4& color);
    void SetViewProjectionMatrices(const glm::mat4& view, const glm::mat4& projection);
    // pass -1 draws every pass of the material in order.
    void DrawRenderer(Renderer& renderer, Material& material, int subMesh = 0, int pass = -1);
    void DrawMesh(std::shared_ptr<Mesh> mesh, const glm::mat4& matrix, Material& material, int subMesh = 0,
                  int pass = -1);
    // Without a material: a plain copy. With one: a full-target draw whose "_MainTex" is the source.
    void Blit(RenderTarget source, RenderTarget dest);
    void Blit(RenderTarget source, RenderTarget dest, Material& material, int pass = -1);
    // width or height <= 0 means the camera's pixel size (the screen's outside a camera).
    void GetTemporaryRT(int nameId, int width, int height, int depthBits = 0,
                        FilterMode filter = FilterMode::Bilinear,
                        TextureFormat format = TextureFormat::RGBA8);
    void ReleaseTemporaryRT(int nameId);
    void SetGlobalTexture(int nameId, RenderTarget texture);

    void Clear() { m_commands.clear(); }
    size_t size() const { return m_commands.size(); }

    enum class Op : uint8_t {
        SetTarget,
        Clear,
        SetViewProjection,
        DrawRenderer,
        DrawMesh,
        Blit,
        GetTemporary,
        ReleaseTemporary,
        SetGlobalTexture
    };
    struct Command {
        Op op;
        RenderTarget a;
        RenderTarget b;
        glm::mat4 m0{1.0f};
        glm::mat4 m1{1.0f};
        glm::vec4 color{0.0f};
        Ref<Renderer> renderer;
        Ref<Material> material;
        std::shared_ptr<Mesh> mesh;
        int subMesh = 0;
        int pass = -1;
        int nameId = 0;
        int width = 0;
        int height = 0;
        int depthBits = 0;
        FilterMode filter = FilterMode::Bilinear;
        TextureFormat format = TextureFormat::RGBA8;
        bool flagA = false;
        bool flagB = false;
    };
    const std::vector<Command>& commands() const { return m_commands; }

private:
    friend class Camera;
    Command& Add(Op op);

    std::string m_name;
    std::vector<Command> m_commands;
    // Cameras this buffer is attached to, so a buffer destroyed first detaches itself.
    std::vector<Ref<Camera>> m_attachedTo;
};

} // namespace engine
