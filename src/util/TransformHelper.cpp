/*
 * Writes poses through the setters of Transform and RectTransform, straight from the source's
 * getters. The methods do not call each other and keep no state between calls.
 */
#include "util/TransformHelper.h"

namespace Orvelle::Helpers {

void TransformHelper::ResetTransform(engine::Transform& t) {
    // glm::quat takes w first, so 1, 0, 0, 0 is the identity rotation.
    t.SetLocalPose(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f), glm::vec3(1.0f));
}

void TransformHelper::CloneTransform(engine::Transform& t, const engine::Transform& target,
                                     TransformationConstraint constraint, Space space) {
    const bool world = space == Space::World;
    // With the default None (0) this test and the two below fail: 0 & 2 is 0, not 2.
    if (HasConstraint(constraint, TransformationConstraint::Position)) {
        if (world)
            t.SetPosition(target.position());
        else
            t.SetLocalPosition(target.localPosition());
    }
    if (HasConstraint(constraint, TransformationConstraint::Rotation)) {
        if (world)
            t.SetRotation(target.rotation());
        else
            t.SetLocalRotation(target.localRotation());
    }
    // space plays no part here, so even a World copy can end at a different world size when the
    // two parents are scaled differently.
    if (HasConstraint(constraint, TransformationConstraint::Scale))
        t.SetLocalScale(target.localScale());
}

void TransformHelper::CloneRectTransform(engine::RectTransform& t, const engine::RectTransform& target) {
    t.SetPivot(target.pivot());
    t.SetSizeDelta(target.sizeDelta());
    t.SetAnchorMin(target.anchorMin());
    t.SetAnchorMax(target.anchorMax());
    t.SetOffsetMin(target.offsetMin());
    t.SetOffsetMax(target.offsetMax());
    t.SetAnchoredPosition3D(target.anchoredPosition3D());
}

} // namespace Orvelle::Helpers
