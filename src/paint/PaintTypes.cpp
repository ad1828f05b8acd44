/*
 * Enters the painting components, assets and their helper types into the type registry, each under
 * a fixed text name. The names leave out namespaces and enclosing classes, so the nested
 * MaterialProperty is entered by its short name.
 */
#include "paint/PaintTypes.h"

#include "engine/content/TypeRegistry.h"
#include "paint/CustomDepthTextureRenderer.h"
#include "paint/MaterialPropertySetter.h"
#include "paint/PaintRendererManager.h"
#include "paint/PaintableMeshRenderer.h"
#include "paint/RayCastDetector.h"
#include "paint/TextureArraySO.h"

void RegisterPaintTypes(engine::TypeRegistry& registry) {
    registry.Register<Brush>("Brush");
    registry.Register<PaintRendererManager>("PaintRendererManager");
    registry.Register<PaintableMeshRenderer>("PaintableMeshRenderer");
    // The second template argument names the base class; CleanableMeshRenderer's own Reflect is
    // empty and repeats none of the base's fields.
    registry.Register<CleanableMeshRenderer, PaintableMeshRenderer>("CleanableMeshRenderer");
    registry.Register<CustomDepthTextureRenderer>("CustomDepthTextureRenderer");
    registry.Register<CameraDepthTextureMode>("CameraDepthTextureMode");
    registry.Register<Orvelle::Optimizations::MaterialPropertySetter::MaterialProperty>("MaterialProperty");
    registry.Register<Orvelle::Optimizations::MaterialPropertySetter>("MaterialPropertySetter");
    registry.Register<TextureArraySO>("TextureArraySO");
    registry.Register<RayCastDetector>("RayCastDetector");
}
