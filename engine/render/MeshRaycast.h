#pragma once
// Rays against the triangles of the meshes being drawn: picking for code that needs what is under
// the pointer without a physics collider.

#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

#include <cstdint>

namespace engine {

class Scene;

struct RendererRaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f}; // of the hit triangle, in world space, facing the ray
    float distance = 0.0f;
    glm::vec2 textureCoord{0.0f};
    Ref<Renderer> renderer;
};

// The nearest hit among the scene's enabled renderers on the layers of the mask, up to maxDistance.
bool RaycastRenderers(const Scene& scene, const Ray& ray, RendererRaycastHit& hit,
                      uint32_t layerMask = 0xffffffffu, float maxDistance = 1e30f);

} // namespace engine
