#pragma once
// Collider shapes. While enabled (and its object active) a collider takes part in the scene's
// PhysicsWorld. A solid one becomes part of the shape of the Rigidbody on its object or on its
// nearest ancestor that has one, at its pose relative to that body (moving it relative to the body
// moves it in the shape); else it stands on its own (static, or a trigger that follows its object).
// Disabling the component, deactivating or destroying its object takes it out and reports the exits
// of its contacts.
//
// Sizes are in the object's local units and follow its world scale when the collider joins the
// world (or is changed). Bad sizes (zero, negative, non-finite) are logged once with the object's
// name and replaced by a small safe shape; a mesh collider without triangles takes no part.

#include "engine/content/EnumNames.h"
#include "engine/content/Reflect.h"
#include "engine/core/Collider.h"
#include "engine/physics/PhysicsTypes.h"

#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Rigidbody;

class PhysicsCollider : public Collider {
public:
    const glm::vec3& center() const { return m_Center; }
    void SetCenter(const glm::vec3& center);
    // The body this collider is part of, or null when it is static or a trigger on its own.
    Rigidbody* attachedRigidbody() const;
    bool isInWorld() const { return m_handle.valid(); }
    // Surface response; a body takes them from its first solid collider.
    float friction() const { return m_Friction; }
    void SetFriction(float friction);
    float bounciness() const { return m_Bounciness; }
    void SetBounciness(float bounciness);
    // Reports a bad size once, naming the object.
    void ReportBadShape(const char* problem);

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

    static void Reflect(TypeBuilder<PhysicsCollider>& t);

protected:
    friend struct PhysicsWorldAccess;
    void OnColliderChanged() override;

    glm::vec3 m_Center{0.0f};
    float m_Friction = 0.6f;
    float m_Bounciness = 0.0f;
    PhysicsHandle m_handle;
    bool m_reportedBadShape = false;
};

class BoxCollider : public PhysicsCollider {
public:
    const glm::vec3& size() const { return m_Size; }
    void SetSize(const glm::vec3& size);
    static void Reflect(TypeBuilder<BoxCollider>& t);

private:
    friend struct PhysicsWorldAccess;
    glm::vec3 m_Size{1.0f};
};

class SphereCollider : public PhysicsCollider {
public:
    float radius() const { return m_Radius; }
    void SetRadius(float radius);
    static void Reflect(TypeBuilder<SphereCollider>& t);

private:
    friend struct PhysicsWorldAccess;
    float m_Radius = 0.5f;
};

class CapsuleCollider : public PhysicsCollider {
public:
    enum class Axis : uint8_t { X = 0, Y = 1, Z = 2 };
    float radius() const { return m_Radius; }
    void SetRadius(float radius);
    // End to end, caps included.
    float height() const { return m_Height; }
    void SetHeight(float height);
    Axis direction() const { return m_Direction; }
    void SetDirection(Axis axis);
    static void Reflect(TypeBuilder<CapsuleCollider>& t);

private:
    friend struct PhysicsWorldAccess;
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    Axis m_Direction = Axis::Y;
};

// A static triangle mesh (it never joins a body): vertices in the object's local space and three
// indices per triangle. Indices out of range and degenerate triangles are dropped (logged once).
class MeshCollider : public PhysicsCollider {
public:
    void SetMesh(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices);
    const std::vector<glm::vec3>& vertices() const { return m_Vertices; }
    const std::vector<uint32_t>& indices() const { return m_Indices; }
    static void Reflect(TypeBuilder<MeshCollider>& t);

private:
    friend struct PhysicsWorldAccess;
    std::vector<glm::vec3> m_Vertices;
    std::vector<uint32_t> m_Indices;
};

} // namespace engine

template <> struct engine::EnumNames<engine::CapsuleCollider::Axis> {
    static constexpr std::pair<engine::CapsuleCollider::Axis, std::string_view> values[] = {
        {engine::CapsuleCollider::Axis::X, "X"},
        {engine::CapsuleCollider::Axis::Y, "Y"},
        {engine::CapsuleCollider::Axis::Z, "Z"}};
};
