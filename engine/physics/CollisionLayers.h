#pragma once
// Which layers collide with which: a symmetric 32 x 32 matrix, all layers colliding by default.
// The project file sets it:
//   "collisionMatrix": {"UI": ["UI"], "PaintableRenderer": ["Default", "PaintableRenderer"]}
// Each entry lists every layer the named layer collides with; layers left out of an entry no longer
// collide with it (in both directions), layers without an entry keep colliding with every layer
// not excluded by another entry. A pair of colliders (or trigger and collider) meets only when
// their layers collide. Queries do not use the matrix; they take a layer mask.

#include "engine/core/Json.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class CollisionLayers {
public:
    static CollisionLayers& Global();

    bool Collide(int layerA, int layerB) const;
    void SetCollide(int layerA, int layerB, bool collide);
    // The layers that collide with this one, as a mask.
    uint32_t MaskOf(int layer) const;
    void Reset();

    // Reads the project's "collisionMatrix"; problems (unknown layer names, wrong shapes) go to fail
    // one line each and leave the rest as read.
    void ReadProject(const Json& matrix, const std::function<void(const std::string&)>& fail);

private:
    CollisionLayers();
    std::array<uint32_t, 32> m_masks{};
};

} // namespace engine
