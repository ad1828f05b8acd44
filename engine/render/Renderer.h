#pragma once
// What the render system draws: a Renderer component supplies a mesh, a world matrix and one
// material per sub-mesh. MeshRenderer takes its mesh from the MeshFilter beside it; line renderers
// and particle systems build theirs. Every live renderer of every scene is listed, so a frame walks
// a dense array instead of searching the scene.
//
// Materials: sharedMaterial() is the authored one; material() makes (once) a private copy for this
// renderer, which is what it draws with from then on. A property block overrides material values
// for this renderer only, without a copy. Material float tweens drive this block, starting from the
// value drawn (the block's, else the material's).

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/tween/TweenTargets.h"

#include <memory>
#include <vector>

namespace engine {

class Camera;

class Renderer : public Component, public IMaterialPropertyTarget {
public:
    ~Renderer() override;

    Material* sharedMaterial() const { return MaterialAt(0); }
    void SetSharedMaterial(Material* material);
    const std::vector<Ref<Material>>& sharedMaterials() const { return m_Materials; }
    // This renderer's private copy of its first material, made on first use.
    Material* material();
    // The material drawn for a sub-mesh: the private copy when one exists, else the shared one.
    Material* MaterialAt(size_t subMesh) const;
    void SetMaterials(std::vector<Material*> materials);

    void SetPropertyBlock(const MaterialPropertyBlock& block) { m_block = block; }
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = m_block; }
    const MaterialPropertyBlock& propertyBlock() const { return m_block; }
    MaterialPropertyBlock& propertyBlock() { return m_block; }
    float CurrentFloat(int nameId, float fallback) override;
    void SetMaterialFloat(int nameId, float value) override { m_block.SetFloat(nameId, value); }
    bool HasPropertyBlock() const { return !m_block.empty(); }

    bool castShadows() const { return m_CastShadows; }
    void SetCastShadows(bool cast) { m_CastShadows = cast; }
    bool receiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive; }

    // The mesh to draw (null: nothing to draw) and its world matrix.
    virtual Mesh* renderMesh() = 0;
    virtual glm::mat4 renderMatrix() const;
    // The world-space box around what is drawn.
    Bounds bounds();
    // Called before the renderer is drawn for a camera; camera-facing geometry is built here.
    virtual void PrepareForCamera(const Camera& /*camera*/) {}

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Renderer>& t);
    // Every enabled renderer on an active object, across scenes, in enabling order.
    static const std::vector<Renderer*>& All();

private:
    void Unlist();

    std::vector<Ref<Material>> m_Materials;
    bool m_CastShadows = true;
    bool m_ReceiveShadows = true;
    std::unique_ptr<Material> m_instance;
    MaterialPropertyBlock m_block;
    int32_t m_listIndex = -1;
};

// Holds the mesh a MeshRenderer draws. Content names a primitive; code may set any mesh. Primitive
// meshes with equal parameters are shared, so a level of identical boxes uploads one mesh.
class MeshFilter final : public Component {
public:
    const std::shared_ptr<Mesh>& sharedMesh();
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { m_mesh = std::move(mesh); }
    // A private copy of the mesh, made on first use, for code that edits its vertices.
    Mesh* mesh();

    void SetPrimitive(PrimitiveShape shape, const glm::vec3& size = glm::vec3(1.0f), float radius = 0.5f,
                      float height = 1.0f, int segments = 16);

    static void Reflect(TypeBuilder<MeshFilter>& t);

private:
    void BuildPrimitive();

    PrimitiveShape m_Shape = PrimitiveShape::Box;
    glm::vec3 m_Size{1.0f};
    float m_Radius = 0.5f;
    float m_Height = 1.0f;
    int m_Segments = 16;
    bool m_HasPrimitive = true;
    std::shared_ptr<Mesh> m_mesh;
    bool m_ownCopy = false;
};

class MeshRenderer final : public Renderer {
public:
    Mesh* renderMesh() override;
    static void Reflect(TypeBuilder<MeshRenderer>& t);

private:
    Ref<MeshFilter> m_filter;
};

} // namespace engine
