/*
 * Keeps a tree of poses in which each node stores a position, rotation and scale relative to its
 * parent and derives its world values on demand. Setters write the local values, converting world
 * input through the parent first, then mark the whole subtree dirty. World getters rebuild a dirty
 * node from its parent, which may in turn rebuild its own ancestors, and cache the result. Changes
 * of parent or sibling order also edit the children lists and report to the scene once the links
 * are in place.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

void Transform::Invalidate() {
    InvalidateWith(scene().NextTransformStamp());
}

// Recurses through the subtree even where a node is already dirty, because version and stamp must
// record each change, not just the first since the last read. The whole subtree shares one stamp,
// so one change counts once in the scene.
void Transform::InvalidateWith(uint64_t stamp) {
    m_dirty = true;
    ++m_version;
    m_changeStamp = stamp;
    for (Transform* child : m_children)
        child->InvalidateWith(stamp);
}

void Transform::NotifyParentChanged() {
    scene().SendHierarchyChanged(*this, Scene::HierarchyChange::Parent);
}
void Transform::NotifyChildrenChanged() {
    scene().SendHierarchyChanged(*this, Scene::HierarchyChange::Children);
}

// Only unlinks: the erase keeps the order of the remaining siblings, but cached world values still
// reflect the old parent until the caller invalidates, as SetParent does.
void Transform::DetachFromParent() {
    if (!m_parent)
        return;
    auto& siblings = m_parent->m_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    m_parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // IsChildOf also walks up from the new parent to refuse a descendant; a cycle would make that
    // walk and the recursive refresh endless.
    if (parent == m_parent || parent == this || (parent && parent->IsChildOf(*this)))
        return;
    PLUMBROOK_ASSERT(!parent || &parent->scene() == &scene(), "a transform cannot be parented across scenes");
    if (parent && &parent->scene() != &scene()) {
        Log::Error("'" + gameObject().name() + "' cannot be parented to '" + parent->gameObject().name() +
                   "' of another scene");
        return;
    }
    // World values and the active state must be read before the links change, since afterwards
    // they would be computed against the new parent.
    glm::vec3 worldPosition = position();
    glm::quat worldRotation = rotation();
    glm::vec3 worldScale = lossyScale();
    bool wasActive = gameObject().activeInHierarchy();
    Transform* oldParent = m_parent;
    DetachFromParent();
    m_parent = parent;
    if (parent)
        parent->m_children.push_back(this);
    if (worldPositionStays) {
        m_localPosition = parent ? parent->InverseTransformPoint(worldPosition) : worldPosition;
        m_localRotation = parent ? glm::inverse(parent->rotation()) * worldRotation : worldRotation;
        // Divides by the magnitude and puts the sign back, so the clamp against zero also works
        // for mirrored parents. World scale 6 under parent scale -2 gives 6 / 2 * -1 = -3, and -3
        // * -2 is 6 again. A zero parent axis gives local scale 0 instead of a division by zero.
        glm::vec3 parentScale = parent ? parent->lossyScale() : glm::vec3(1.0f);
        m_localScale =
            worldScale / glm::max(glm::abs(parentScale), glm::vec3(1e-12f)) * glm::sign(parentScale);
    }
    // The cache is invalidated before activation and the notifications, so code they run reads the
    // new world pose.
    Invalidate();
    gameObject().OnHierarchyChanged(wasActive);
    if (oldParent)
        oldParent->NotifyChildrenChanged();
    if (parent)
        parent->NotifyChildrenChanged();
    NotifyParentChanged();
}

void Transform::SetSiblingIndex(size_t index) {
    if (!m_parent)
        return;
    auto& siblings = m_parent->m_children;
    const size_t from = GetSiblingIndex();
    // An index past the end means last place. The list holds at least this transform, so size
    // minus one cannot wrap.
    const size_t to = std::min(index, siblings.size() - 1);
    if (from == to)
        return;
    // Rotating only the range between both places shifts the siblings there by one and keeps their
    // order. In A B C D, moving index 1 to 3 gives A C D B, and moving 3 to 1 gives A D B C. No
    // pose depends on sibling order, so nothing is invalidated.
    if (from < to)
        std::rotate(siblings.begin() + static_cast<std::ptrdiff_t>(from),
                    siblings.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                    siblings.begin() + static_cast<std::ptrdiff_t>(to) + 1);
    else
        std::rotate(siblings.begin() + static_cast<std::ptrdiff_t>(to),
                    siblings.begin() + static_cast<std::ptrdiff_t>(from),
                    siblings.begin() + static_cast<std::ptrdiff_t>(from) + 1);
    m_parent->NotifyChildrenChanged();
}

void Transform::SetAsLastSibling() {
    if (m_parent)
        SetSiblingIndex(m_parent->m_children.size() - 1);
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
    m_localRotation = glm::normalize(q);
    Invalidate();
}
void Transform::SetLocalScale(const glm::vec3& s) {
    m_localScale = s;
    Invalidate();
}
// Sets all three parts with a single walk of the subtree, where separate setters would take three.
void Transform::SetLocalPose(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
    m_localPosition = position;
    m_localRotation = glm::normalize(rotation);
    m_localScale = scale;
    Invalidate();
}

void Transform::RefreshWorld() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), m_localPosition) * glm::mat4_cast(m_localRotation) *
                      glm::scale(glm::mat4(1.0f), m_localScale);
    if (m_parent) {
        // This call must come first: it refreshes a dirty parent, which makes the direct reads of
        // its rotation and scale below current.
        m_localToWorld = m_parent->localToWorldMatrix() * local;
        m_worldRotation = glm::normalize(m_parent->m_worldRotation * m_localRotation);
        // A per-axis product that ignores rotation, so it is only approximate when a rotated child
        // sits under a non-uniformly scaled parent.
        m_lossyScale = m_parent->m_lossyScale * m_localScale;
    } else {
        m_localToWorld = local;
        m_worldRotation = m_localRotation;
        m_lossyScale = m_localScale;
    }
    m_dirty = false;
}

const glm::mat4& Transform::localToWorldMatrix() const {
    if (m_dirty)
        RefreshWorld();
    return m_localToWorld;
}

// Inverts anew on each call; keep the result when converting many points.
glm::mat4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

glm::vec3 Transform::position() const {
    return glm::vec3(localToWorldMatrix()[3]);
}

glm::quat Transform::rotation() const {
    if (m_dirty)
        RefreshWorld();
    return m_worldRotation;
}

glm::vec3 Transform::lossyScale() const {
    if (m_dirty)
        RefreshWorld();
    return m_lossyScale;
}

void Transform::SetPosition(const glm::vec3& worldPosition) {
    SetLocalPosition(m_parent ? m_parent->InverseTransformPoint(worldPosition) : worldPosition);
}

void Transform::SetRotation(const glm::quat& worldRotation) {
    // Removes the parent's turn from the left: with plain yaws, a world 120 degrees under a parent
    // at 90 leaves a local 30.
    SetLocalRotation(m_parent ? glm::inverse(m_parent->rotation()) * worldRotation : worldRotation);
}

void Transform::SetPositionAndRotation(const glm::vec3& worldPosition, const glm::quat& worldRotation) {
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(worldPosition) : worldPosition;
    m_localRotation =
        glm::normalize(m_parent ? glm::inverse(m_parent->rotation()) * worldRotation : worldRotation);
    Invalidate();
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

namespace {

// Cosine and sine of half the angle, as an axis rotation takes them; exact for the common zero
// without calling either.
glm::vec2 HalfAngle(float degrees) {
    if (degrees == 0.0f)
        return {1.0f, 0.0f};
    const float half = glm::radians(degrees) * 0.5f;
    return {std::cos(half), std::sin(half)};
}

} // namespace

glm::quat RotationFromEulerDegrees(const glm::vec3& degrees) {
    // The product yaw * pitch * roll of the three axis rotations, written out without the terms
    // that are zero for them (animators build one per rotation track each frame).
    const glm::vec2 y = HalfAngle(degrees.y);
    const glm::vec2 p = HalfAngle(degrees.x);
    const glm::vec2 r = HalfAngle(degrees.z);
    // Yaw times pitch as w, x, yy, z; the return multiplies roll on the right. For yaw 90 alone, w
    // and yy are about 0.707 and the rest zero, which turns +Z to +X.
    const float w = y.x * p.x;
    const float x = y.x * p.y;
    const float yy = y.y * p.x;
    const float z = -(y.y * p.y);
    return glm::normalize(
        glm::quat(w * r.x - z * r.y, x * r.x + yy * r.y, yy * r.x - x * r.y, w * r.y + z * r.x));
}

// Points use w = 1 and take the translation, vectors use w = 0 and skip it, directions only rotate
// and keep their length. At x = 10 with scale 2 and no rotation, (1, 0, 0) becomes x = 12 as a
// point, 2 as a vector and 1 as a direction.
glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const {
    return rotation() * local;
}
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(rotation()) * world;
}
glm::vec3 Transform::TransformVector(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 0.0f));
}
glm::vec3 Transform::InverseTransformVector(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 0.0f));
}

} // namespace engine
