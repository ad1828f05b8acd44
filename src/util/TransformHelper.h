#pragma once
// Resetting and copying transforms.

#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "util/TransformationConstraint.h"

namespace Orvelle::Helpers {

// Whether a pose is read and written in world terms or relative to the parent.
enum class Space { World, Self };

class TransformHelper {
public:
    TransformHelper() = delete;

    // Local position zero, local rotation identity, local scale one.
    static void ResetTransform(engine::Transform& t);
    // Copies from target what the constraint names: position and rotation in the given space, and
    // always the local scale. None copies nothing.
    static void CloneTransform(engine::Transform& t, const engine::Transform& target,
                               TransformationConstraint constraint = TransformationConstraint::None,
                               Space space = Space::World);
    // Copies, in this order, pivot, size delta, anchors, offsets and the anchored position with its z.
    static void CloneRectTransform(engine::RectTransform& t, const engine::RectTransform& target);
};

} // namespace Orvelle::Helpers
