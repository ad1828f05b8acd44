#pragma once
// Procedural meshes for a level without art files. All are centred on the origin (the plane and the
// quad lie in it), with outward normals, UVs and tangents, one sub-mesh, and the winding the
// renderer treats as front-facing (cross(b - a, c - a) points outward). Segment counts are clamped
// to sane minimums, so any input gives a valid mesh.

#include "engine/content/EnumNames.h"
#include "engine/render/Mesh.h"

#include <glm/vec3.hpp>
#include <memory>

namespace engine {

enum class PrimitiveShape : uint8_t { Box, RoundedBox, Plane, Cylinder, Capsule, Sphere, Cone, Quad };

template <> struct EnumNames<PrimitiveShape> {
    static constexpr std::pair<PrimitiveShape, std::string_view> values[] = {
        {PrimitiveShape::Box, "Box"},         {PrimitiveShape::RoundedBox, "RoundedBox"},
        {PrimitiveShape::Plane, "Plane"},     {PrimitiveShape::Cylinder, "Cylinder"},
        {PrimitiveShape::Capsule, "Capsule"}, {PrimitiveShape::Sphere, "Sphere"},
        {PrimitiveShape::Cone, "Cone"},       {PrimitiveShape::Quad, "Quad"}};
};

namespace MeshPrimitives {
std::shared_ptr<Mesh> Box(const glm::vec3& size = glm::vec3(1.0f));
// A box whose edges and corners are rounded with the given radius (at most half the smallest side).
std::shared_ptr<Mesh> RoundedBox(const glm::vec3& size, float radius, int segments = 3);
// In the XZ plane, facing +Y, divided into cells along each side.
std::shared_ptr<Mesh> Plane(float width = 10.0f, float depth = 10.0f, int cells = 1);
// Along Y, from -height/2 to height/2, with flat caps.
std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 16);
// Along Y; height is the total height, at least 2 * radius.
std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 16);
std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 16);
// Base at -height/2, tip at +height/2.
std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1.0f, int segments = 16);
// In the XY plane, facing -Z (toward a camera that looks along +Z).
std::shared_ptr<Mesh> Quad(float width = 1.0f, float height = 1.0f);
} // namespace MeshPrimitives

} // namespace engine
