/*
 * Finds the nearest triangle under a world-space ray by testing renderers one after another. Each
 * candidate passes cheap filters (scene, layer, readable mesh, bounding box) before its triangles
 * are tested in the mesh's local space. The best distance so far is shared by all the tests, so it
 * shrinks with each accepted hit and rules out farther boxes and triangles.
 */
#include "engine/render/MeshRaycast.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <limits>

namespace engine {

namespace {

// Slab test: the ray's interval [near, far] is cut by each axis in turn and must not become empty.
// Starting near at 0 drops boxes behind the origin and accepts an origin inside the box. The
// interval counts in lengths of the direction, so it matches maxDistance for a unit direction.
bool RayHitsBox(const Ray& ray, const Bounds& box, float maxDistance) {
    float near = 0.0f, far = maxDistance;
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this pair of planes can't be divided by its direction; it passes only
        // if it starts between them.
        if (std::abs(ray.direction[axis]) < 1e-12f) {
            if (ray.origin[axis] < box.min[axis] || ray.origin[axis] > box.max[axis])
                return false;
            continue;
        }
        float a = (box.min[axis] - ray.origin[axis]) / ray.direction[axis];
        float b = (box.max[axis] - ray.origin[axis]) / ray.direction[axis];
        // The min and max put entry before exit for a negative direction too.
        near = std::max(near, std::min(a, b));
        far = std::min(far, std::max(a, b));
        if (near > far)
            return false;
    }
    return true;
}

// Möller-Trumbore; t is along the (unnormalised) local ray.
bool RayHitsTriangle(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& a,
                     const glm::vec3& b, const glm::vec3& c, float& t, float& u, float& v) {
    const glm::vec3 e1 = b - a, e2 = c - a;
    const glm::vec3 p = glm::cross(direction, e2);
    const float det = glm::dot(e1, p);
    // Near zero when the ray is parallel to the triangle or the triangle has no area. Only the
    // magnitude is tested, so triangles are hit from both sides.
    if (std::abs(det) < 1e-12f)
        return false;
    const float inverse = 1.0f / det;
    const glm::vec3 s = origin - a;
    u = glm::dot(s, p) * inverse;
    if (u < 0.0f || u > 1.0f)
        return false;
    const glm::vec3 q = glm::cross(s, e1);
    v = glm::dot(direction, q) * inverse;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    t = glm::dot(e2, q) * inverse;
    return t >= 0.0f;
}

} // namespace

// The hit is written only when a triangle is accepted; on a false result it keeps its old content.
bool RaycastRenderers(const Scene& scene, const Ray& ray, RendererRaycastHit& hit, uint32_t layerMask,
                      float maxDistance) {
    bool found = false;
    float best = maxDistance;
    for (Renderer* renderer : Renderer::All()) {
        if (&renderer->scene() != &scene || !(layerMask & (1u << (renderer->gameObject().layer() & 31))))
            continue;
        Mesh* mesh = renderer->renderMesh();
        if (!mesh || !mesh->isReadable() || !RayHitsBox(ray, renderer->bounds(), best))
            continue;
        const glm::mat4 model = renderer->renderMatrix();
        const glm::mat4 toLocal = glm::inverse(model);
        const glm::vec3 origin = glm::vec3(toLocal * glm::vec4(ray.origin, 1.0f));
        // w = 0 leaves out the translation. The direction is not normalised again, so scale stays
        // in it.
        const glm::vec3 direction = glm::vec3(toLocal * glm::vec4(ray.direction, 0.0f));
        const auto& vertices = mesh->vertices();
        const auto& uv = mesh->uv();
        for (size_t sub = 0; sub < mesh->subMeshCount(); ++sub) {
            const auto& triangles = mesh->GetTriangles(sub);
            for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
                const uint32_t ia = triangles[i], ib = triangles[i + 1], ic = triangles[i + 2];
                float t, u, v;
                if (!RayHitsTriangle(origin, direction, vertices[ia], vertices[ib], vertices[ic], t, u, v))
                    continue;
                const glm::vec3 worldPoint = glm::vec3(model * glm::vec4(origin + direction * t, 1.0f));
                // Measured in world space, because local distances from differently scaled
                // renderers can't be compared. On a tie the earlier hit stays.
                const float distance = glm::distance(ray.origin, worldPoint);
                if (distance >= best)
                    continue;
                best = distance;
                found = true;
                // The inverse transpose keeps the normal perpendicular to the surface under
                // non-uniform scale.
                glm::vec3 normal =
                    glm::normalize(glm::transpose(glm::mat3(toLocal)) *
                                   glm::cross(vertices[ib] - vertices[ia], vertices[ic] - vertices[ia]));
                if (glm::dot(normal, ray.direction) > 0.0f)
                    normal = -normal;
                hit.point = worldPoint;
                hit.normal = normal;
                hit.distance = distance;
                // u and v are the weights of the second and third corner, and the first gets the
                // rest: u = v = 0.25 leaves it 0.5.
                hit.textureCoord = uv.size() == vertices.size()
                                       ? uv[ia] * (1.0f - u - v) + uv[ib] * u + uv[ic] * v
                                       : glm::vec2(0.0f);
                hit.renderer = renderer;
            }
        }
    }
    return found;
}

} // namespace engine
