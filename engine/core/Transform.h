#pragma once
// Position, rotation and scale of a GameObject relative to its parent, with the world matrix
// cached until this transform or an ancestor changes. Every GameObject has exactly one.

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

    // Bumped on every change of this transform or an ancestor; cheap change detection for renderers.
    uint32_t version() const { return m_version; }

private:
    friend class GameObject;
    friend class Scene;
    void Invalidate();
    void DetachFromParent();

    glm::vec3 m_localPosition{0.0f};
    glm::quat m_localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_localScale{1.0f};
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    mutable glm::mat4 m_localToWorld{1.0f};
    mutable bool m_dirty = true;
    uint32_t m_version = 0;
};

// Euler angles in degrees as content authors them: yaw about Y, then pitch about X, then roll about Z.
glm::quat RotationFromEulerDegrees(const glm::vec3& degrees);

} // namespace engine
