/*
 * Gives a mesh its paint layer and connects it to the painting pipeline. OnStart finds the
 * renderer, makes the textures, lets FillLayer put in the starting content and then binds the
 * paint texture to the material. Before OnStart the texture getters return null, which
 * PaintRendererManager checks for before it draws.
 */
#include "paint/PaintableMeshRenderer.h"

#include "core/Const.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "paint/PaintRendererManager.h"
#include "util/SceneObjectExt.h"

void PaintableMeshRenderer::Reflect(engine::TypeBuilder<PaintableMeshRenderer>& t) {
    t.Field("m_PaintTextureResolution", &PaintableMeshRenderer::m_PaintTextureResolution)
        .Field("m_MeshRenderer", &PaintableMeshRenderer::m_MeshRenderer)
        .Field("m_UnitBrushScaler", &PaintableMeshRenderer::m_UnitBrushScaler)
        .Method<&PaintableMeshRenderer::Clear>("Clear")
        .Method<&PaintableMeshRenderer::BlendPaintTexture>("BlendPaintTexture");
}

void CleanableMeshRenderer::Reflect(engine::TypeBuilder<CleanableMeshRenderer>&) {}

// An assigned renderer wins; otherwise the one on this object is looked up. The result is null if
// there is neither.
engine::MeshRenderer* PaintableMeshRenderer::renderer() const {
    if (engine::MeshRenderer* own = m_MeshRenderer.Get())
        return own;
    return gameObject().GetComponent<engine::MeshRenderer>();
}

engine::RenderTexture* PaintableMeshRenderer::paintBrushTexture() const {
    return m_PaintRenderTexture ? m_PaintRenderTexture->paintBrushTexture() : nullptr;
}
engine::RenderTexture* PaintableMeshRenderer::paintTexture() const {
    return m_PaintRenderTexture ? m_PaintRenderTexture->paintTexture() : nullptr;
}
engine::RenderTexture* PaintableMeshRenderer::lastPaintTexture() const {
    return m_PaintRenderTexture ? m_PaintRenderTexture->lastPaintTexture() : nullptr;
}

void PaintableMeshRenderer::OnStart() {
    engine::MeshRenderer* meshRenderer = renderer();
    // Without a renderer the layer is still built below, but nothing is bound to a material and
    // the origin texture stays 0.
    if (meshRenderer) {
        m_MeshRenderer = meshRenderer;
        m_PaintableMaterial = meshRenderer->material();
        m_OriginTexture = m_PaintableMaterial->GetTexture("_MainTex");
    }
    // The resolution is read here once, so SetPaintTextureResolution has to be called before
    // OnStart to matter.
    m_PaintRenderTexture =
        std::make_unique<PaintRenderTexture>(paintTextureResolution(), 0, engine::TextureFormat::RGBA8,
                                             engine::FilterMode::Bilinear, engine::WrapMode::Clamp);
    FillLayer();
    if (m_PaintableMaterial)
        m_PaintableMaterial->SetTexture("_PaintTex", m_PaintRenderTexture->paintTexture()->id());
    SceneObjectExt::SetTag(gameObject(), Orvelle::Const::SceneTag::PaintableRendererTag, true);
    // A negative index means there is no such layer to assign, and the objects keep the layer they
    // have.
    if (int layer = Orvelle::Const::SceneLayerMask::PaintableRendererLayer(); layer >= 0)
        SceneObjectExt::SetLayer(gameObject(), layer, true);
}

void PaintableMeshRenderer::OnDestroy() {
    if (m_PaintRenderTexture)
        m_PaintRenderTexture->Dispose();
}

// FillLayer is not run again here, so a cleanable surface ends up transparent, without its
// starting dirt.
void PaintableMeshRenderer::Clear() {
    if (m_PaintRenderTexture)
        m_PaintRenderTexture->Clear();
}

void PaintableMeshRenderer::BlendPaintTexture() {
    if (PaintRendererManager* manager = PaintRendererManager::Instance())
        manager->BlendPaintTexture(*this);
}

// Relies on OnStart having made the textures just before. The manager must also be enabled by
// then, since BlitCopy does nothing without its command buffer.
void CleanableMeshRenderer::FillLayer() {
    PaintRendererManager* manager = PaintRendererManager::Instance();
    engine::Texture* dirt = engine::Texture::Resolve(dirtyTexture);
    if (!manager || !dirt)
        return;
    manager->BlitCopy(*dirt, *m_PaintRenderTexture->paintTexture());
    // The last texture needs the dirt too: Clean rebuilds the paint texture from it, so with only
    // the first copy the dirt would vanish at the first stroke.
    manager->BlitCopy(*dirt, *m_PaintRenderTexture->lastPaintTexture());
}
