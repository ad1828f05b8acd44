#pragma once
// The static geometry the navigation mesh is built from: boxes placed on scene objects. A surface
// is walkable where its top faces are flat enough (floors); an obstacle's whole volume is cut out
// of the mesh (walls, furniture). Boxes are given in the object's local space, so the object's
// position, rotation and scale apply. Sources are read when the mesh is built (NavigationMesh);
// a disabled source component is left out, a source on an inactive object is not, since level
// geometry that is hidden for a while (a locked room's walls) still stands where it will appear.

#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace engine {

template <class T> class TypeBuilder;

class NavMeshSource : public Component {
public:
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};

    virtual bool isWalkable() const = 0;

    static void Reflect(TypeBuilder<NavMeshSource>& t);
};

class NavMeshSurface final : public NavMeshSource {
public:
    bool isWalkable() const override { return true; }
};

class NavMeshObstacle final : public NavMeshSource {
public:
    bool isWalkable() const override { return false; }
};

} // namespace engine
