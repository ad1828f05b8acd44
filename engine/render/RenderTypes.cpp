/*
 * Fills the caller's registry with the render module's materials, quality and lighting settings,
 * renderers, cameras and camera blends, each under a string equal to its C++ type name. The
 * function keeps no state and does nothing but make Register calls, so a further render type is
 * added with one more line here.
 */
#include "engine/render/RenderTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/Renderer.h"
#include "engine/render/VirtualCamera.h"

namespace engine {

void RegisterRenderTypes(TypeRegistry& registry) {
    registry.Register<MaterialColor>("MaterialColor");
    registry.Register<MaterialFloat>("MaterialFloat");
    registry.Register<Material>("Material");
    registry.Register<RenderQuality>("RenderQuality");
    registry.Register<RenderQualitySettings>("RenderQualitySettings");
    registry.Register<Renderer>("Renderer");
    // The second template argument names the base type, and Renderer's own line comes before the
    // three that use it. MeshRenderer declares no fields in its Reflect; its material and shadow
    // fields are declared in Renderer's.
    registry.Register<MeshRenderer, Renderer>("MeshRenderer");
    registry.Register<MeshFilter>("MeshFilter");
    registry.Register<LineRenderer, Renderer>("LineRenderer");
    registry.Register<ParticleBurst>("ParticleBurst");
    registry.Register<ParticleSystem, Renderer>("ParticleSystem");
    registry.Register<Camera>("Camera");
    registry.Register<Light>("Light");
    registry.Register<LightingSettings>("LightingSettings");
    registry.Register<CameraBlend>("CameraBlend");
    registry.Register<CustomCameraBlend>("CustomCameraBlend");
    registry.Register<CameraBlendSettings>("CameraBlendSettings");
    registry.Register<LensSettings>("LensSettings");
    registry.Register<VirtualCamera>("VirtualCamera");
    registry.Register<CameraBrain>("CameraBrain");
}

} // namespace engine
