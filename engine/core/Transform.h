#pragma once
// Position, rotation and scale of a GameObject relative to its parent, with the world matrix,
// rotation and lossy scale cached until this transform or an ancestor changes. Every GameObject has
// exactly one, made with it; adding a second one is refused. UI objects keep their Transform and
// add a RectTransform component (engine/ui) for their rectangle.
//
// Change detection for systems that mirror poses (physics, rendering): every change of a
// transform or an ancestor stamps it with the scene's next transform stamp. A system remembers
// Scene::transformStamp() when it syncs and later asks ChangedSince(thatStamp), which is one
// comparison per transform and needs no registration.

#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace engine {

class Transform final : public Component {
public:
    Transform* parent() const { return m_parent; }
    // Keeps the world pose when worldPositionStays is true (the default), else keeps the local pose.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    size_t childCount() const { return m_children.size(); }
    Transform* GetChild(size_t index) const { return m_children[index]; }
    const std::vector<Transform*>& children() const { return m_children; }
    size_t GetSiblingIndex() const;
    // Moves this transform among its parent's children (clamped to the last place); draw order
    // and layout of UI follow it. Root objects have no siblings to order and ignore it.
    void SetSiblingIndex(size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform& ancestor) const;

    const glm::vec3& localPosition() const { return m_localPosition; }
    const glm::quat& localRotation() const { return m_localRotation; }
    const glm::vec3& localScale() const { return m_localScale; }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s);
    void SetLocalPose(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale);

    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void SetPosition(const glm::vec3& worldPosition);
    void SetRotation(const glm::quat& worldRotation);
    // Both world values in one change, as physics and navigation write them back.
    void SetPositionAndRotation(const glm::vec3& worldPosition, const glm::quat& worldRotation);

    glm::vec3 forward() const; // +Z
    glm::vec3 up() const;      // +Y
    glm::vec3 right() const;   // +X

    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;
    glm::vec3 TransformVector(const glm::vec3& local) const;
    glm::vec3 InverseTransformVector(const glm::vec3& world) const;

    // Bumped on every change of this transform or an ancestor.
    uint32_t version() const { return m_version; }
    // The scene's transform stamp at this transform's last change (or an ancestor's).
    uint64_t changeStamp() const { return m_changeStamp; }
    bool ChangedSince(uint64_t stamp) const { return m_changeStamp > stamp; }

private:
    friend class GameObject;
    friend class Scene;
    void Invalidate();
    void InvalidateWith(uint64_t stamp);
    void DetachFromParent();
    void RefreshWorld() const;
    // Hooks of the components concerned, after a change of parent or of children.
    void NotifyParentChanged();
    void NotifyChildrenChanged();

    glm::vec3 m_localPosition{0.0f};
    glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_localScale{1.0f};
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    mutable glm::mat4 m_localToWorld{1.0f};
    mutable glm::quat m_worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 m_lossyScale{1.0f};
    mutable bool m_dirty = true;
    uint32_t m_version = 0;
    uint64_t m_changeStamp = 0;
};

// Euler angles in degrees as content authors them: yaw about Y, then pitch about X, then roll about Z.
glm::quat RotationFromEulerDegrees(const glm::vec3& degrees);

} // namespace engine
