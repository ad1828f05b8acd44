#pragma once
// Transform operations on whole hierarchies.

#include "engine/core/Transform.h"

#include <vector>

namespace Tessmark::Utils {

class TransformExt {
public:
    TransformExt() = delete;

    // Local position zero, local rotation identity, local scale one.
    static void ResetTransform(engine::Transform& t);
    // World position and rotation of other; other's world scale carried into t's parent space as t's
    // local scale.
    static void CopyTransfrom(engine::Transform& t, const engine::Transform& other);
    // t itself, then the children pairwise (recursively, as many as both have), so every copied
    // object ends at its counterpart's world pose.
    static void CopyTransfromRecursive(engine::Transform& t, const engine::Transform& other);
    // Moves t and all its descendants, keeping their world poses, directly under container (the
    // scene root when null). With addParentConstraint each moved object that had a parent gets a
    // ParentConstraint on that former parent, so it keeps following it.
    static void Flattern(engine::Transform& t, bool addParentConstraint,
                         engine::Transform* container = nullptr);
    // Destroys every child, last first (at the end of the frame while the scene plays).
    static void DestroyChildren(engine::Transform& t);
    static std::vector<engine::Transform*> GetChildren(const engine::Transform& t);
};

} // namespace Tessmark::Utils
