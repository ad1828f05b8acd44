/*
 * Stores each pose relative to its parent and derives world values from the chain of parents.
 * Local setters and SetParent end in Invalidate, which marks the subtree dirty; localToWorldMatrix
 * rebuilds a dirty matrix when it is next read. World rotation and scale are multiplied up the
 * chain on each call instead. World setters convert through the parent and then use the local
 * setters.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

void Transform::Invalidate() {
    m_dirty = true;
    // Children that are already dirty are visited as well, since their version must change with
    // every move of an ancestor.
    ++m_version;
    for (Transform* child : m_children)
        child->Invalidate();
}

void Transform::DetachFromParent() {
    if (!m_parent)
        return;
    auto& siblings = m_parent->m_children;
    // Needs the search to succeed, so m_parent and the parent's child list must be changed
    // together. Erasing keeps the order of the other siblings.
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    m_parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Parenting to a descendant would close a loop, and the recursive walks up and down the
    // hierarchy would not end.
    if (parent == m_parent || parent == this || (parent && parent->IsChildOf(*this)))
        return;
    PLUMBROOK_ASSERT(!parent || &parent->scene() == &scene(), "a transform cannot be parented across scenes");
    if (parent && &parent->scene() != &scene()) {
        Log::Error("'" + gameObject().name() + "' cannot be parented to '" + parent->gameObject().name() +
                   "' of another scene");
        return;
    }
    // World values and activity are read before detaching, as they depend on the old parent.
    glm::vec3 worldPosition = position();
    glm::quat worldRotation = rotation();
    glm::vec3 worldScale = lossyScale();
    bool wasActive = gameObject().activeInHierarchy();
    DetachFromParent();
    m_parent = parent;
    if (parent)
        parent->m_children.push_back(this);
    if (worldPositionStays) {
        // With an unrotated, unscaled parent at (10, 0, 0), a world position of (12, 0, 0) becomes
        // a local (2, 0, 0).
        m_localPosition = parent ? parent->InverseTransformPoint(worldPosition) : worldPosition;
        m_localRotation = parent ? glm::inverse(parent->rotation()) * worldRotation : worldRotation;
        glm::vec3 parentScale = parent ? parent->lossyScale() : glm::vec3(1.0f);
        // Divides by the size of the parent scale and puts its sign back: world 6 under parent -2
        // gives 6 / 2 * -1 = -3. For a parent scale of 0 the lower bound avoids dividing by zero
        // and the sign makes the result 0.
        m_localScale =
            worldScale / glm::max(glm::abs(parentScale), glm::vec3(1e-12f)) * glm::sign(parentScale);
    }
    // Needed even when the local values are kept, because the new parent changes the world matrix.
    Invalidate();
    gameObject().OnHierarchyChanged(wasActive);
}

size_t Transform::GetSiblingIndex() const {
    if (!m_parent)
        return 0;
    const auto& siblings = m_parent->m_children;
    return static_cast<size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

// A transform counts as a child of itself, since the walk starts at this.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &ancestor)
            return true;
    return false;
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    m_localPosition = p;
    Invalidate();
}
void Transform::SetLocalRotation(const glm::quat& q) {
    // Normalized, so rounding errors do not build up over repeated rotations.
    m_localRotation = glm::normalize(q);
    Invalidate();
}
void Transform::SetLocalScale(const glm::vec3& s) {
    m_localScale = s;
    Invalidate();
}
void Transform::SetLocalPose(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
    m_localPosition = position;
    m_localRotation = glm::normalize(rotation);
    m_localScale = scale;
    // One call for all three values, so the subtree is walked once instead of three times.
    Invalidate();
}

const glm::mat4& Transform::localToWorldMatrix() const {
    if (m_dirty) {
        // Applied from right to left: scale, then rotation, then translation.
        glm::mat4 local = glm::translate(glm::mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                          glm::scale(glm::mat4(1.0f), m_localScale);
        // The recursion brings dirty ancestors up to date first.
        m_localToWorld = m_parent ? m_parent->localToWorldMatrix() * local : local;
        m_dirty = false;
    }
    return m_localToWorld;
}

glm::mat4 Transform::worldToLocalMatrix() const {
    // Computed on each call, not cached; needs a non-zero scale on every axis up the chain.
    return glm::inverse(localToWorldMatrix());
}

glm::vec3 Transform::position() const {
    return glm::vec3(localToWorldMatrix()[3]);
}

glm::quat Transform::rotation() const {
    return m_parent ? glm::normalize(m_parent->rotation() * m_localRotation) : m_localRotation;
}

glm::vec3 Transform::lossyScale() const {
    // Multiplied per axis, ignoring rotations between levels: a child turned 90 degrees about z
    // under a parent scale of (2, 1, 1) still reads (2, 1, 1), though its y axis is the stretched
    // one.
    return m_parent ? m_parent->lossyScale() * m_localScale : m_localScale;
}

void Transform::SetPosition(const glm::vec3& worldPosition) {
    SetLocalPosition(m_parent ? m_parent->InverseTransformPoint(worldPosition) : worldPosition);
}

void Transform::SetRotation(const glm::quat& worldRotation) {
    SetLocalRotation(m_parent ? glm::inverse(m_parent->rotation()) * worldRotation : worldRotation);
}

glm::vec3 Transform::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}
glm::vec3 Transform::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}

glm::quat RotationFromEulerDegrees(const glm::vec3& degrees) {
    const glm::quat yaw = glm::angleAxis(glm::radians(degrees.y), glm::vec3(0, 1, 0));
    const glm::quat pitch = glm::angleAxis(glm::radians(degrees.x), glm::vec3(1, 0, 0));
    const glm::quat roll = glm::angleAxis(glm::radians(degrees.z), glm::vec3(0, 0, 1));
    // Roll about z is applied first, then pitch about x, then yaw about y. Degrees of (0, 90, 0)
    // turn +z to +x.
    return glm::normalize(yaw * pitch * roll);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const {
    // Uses the rotation alone, so the length is kept whatever the scale.
    return rotation() * local;
}
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(rotation()) * world;
}
glm::vec3 Transform::TransformVector(const glm::vec3& local) const {
    // The w of 0 drops the translation but keeps the scale: under a uniform scale of 2, (1, 0, 0)
    // comes out with length 2.
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 0.0f));
}
glm::vec3 Transform::InverseTransformVector(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 0.0f));
}

} // namespace engine
