/*
 * Copies, flattens and clears transform hierarchies. The recursive copy and the flattening both
 * handle a parent before its children.
 */
#include "util/TransformExt.h"

#include "engine/core/Scene.h"
#include "engine/physics/Constraints.h"
#include "util/TransformHelper.h"

#include <algorithm>

namespace Tessmark::Utils {
namespace {

void CollectHierarchy(engine::Transform& t, std::vector<engine::Transform*>& out) {
    out.push_back(&t);
    for (engine::Transform* child : t.children())
        CollectHierarchy(*child, out);
}

} // namespace

void TransformExt::ResetTransform(engine::Transform& t) {
    Orvelle::Helpers::TransformHelper::ResetTransform(t);
}

void TransformExt::CopyTransfrom(engine::Transform& t, const engine::Transform& other) {
    t.SetPosition(other.position());
    t.SetRotation(other.rotation());
    const glm::vec3 worldScale = other.lossyScale();
    t.SetLocalScale(t.parent() ? t.parent()->InverseTransformVector(worldScale) : worldScale);
}

void TransformExt::CopyTransfromRecursive(engine::Transform& t, const engine::Transform& other) {
    // The node before its children: moving it afterwards would carry the children off their copied poses.
    CopyTransfrom(t, other);
    // Children are matched by index, not by name; with 3 here against 2 in other, the third is
    // left as it is.
    const size_t pairs = std::min(t.childCount(), other.childCount());
    for (size_t i = 0; i < pairs; ++i)
        CopyTransfromRecursive(*t.GetChild(i), *other.GetChild(i));
}

void TransformExt::Flattern(engine::Transform& t, bool addParentConstraint, engine::Transform* container) {
    // The list is completed before anything moves, since SetParent changes the child lists that
    // the walk reads.
    std::vector<engine::Transform*> hierarchy;
    CollectHierarchy(t, hierarchy);
    // Parents come before their children, so each object's former parent is still its parent when it moves.
    for (engine::Transform* moved : hierarchy) {
        engine::Transform* formerParent = moved->parent();
        moved->SetParent(container);
        // An object that was already under container, or had no parent, gets no constraint. With a
        // container outside the hierarchy, and t having child a and grandchild b, a follows t and
        // b follows a.
        if (addParentConstraint && formerParent && formerParent != container)
            moved->gameObject().AddComponent<engine::ParentConstraint>().AddSource(*formerParent, 1.0f, true);
    }
}

void TransformExt::DestroyChildren(engine::Transform& t) {
    engine::Scene& scene = t.gameObject().scene();
    // Counting down keeps the remaining indices valid whether or not Destroy detaches a child at
    // once; testing before the decrement ends the loop at zero despite the unsigned index.
    for (size_t i = t.childCount(); i-- > 0;)
        scene.Destroy(t.GetChild(i)->gameObject());
}

std::vector<engine::Transform*> TransformExt::GetChildren(const engine::Transform& t) {
    return t.children();
}

} // namespace Tessmark::Utils
