#pragma once
// The record a solid contact hands to OnCollisionEnter/Stay/Exit: the other collider and its
// object, up to four contact points and the relative velocity. It lives for the call only; keep
// what you need by value or as a Ref.

#include <array>
#include <cstdint>
#include <glm/glm.hpp>

namespace engine {

class Collider;
class GameObject;

struct ContactPoint {
    glm::vec3 point{0.0f};   // world space, midway between the two surfaces
    glm::vec3 normal{0.0f};  // world space, pointing from the other collider toward this one
    float separation = 0.0f; // negative while the two overlap
};

struct Collision {
    static constexpr int kMaxContacts = 4;

    Collider* collider = nullptr;     // the other collider
    GameObject* gameObject = nullptr; // the other collider's object
    glm::vec3 relativeVelocity{0.0f}; // the other body's velocity minus this one's, at the contact
    std::array<ContactPoint, kMaxContacts> contacts{};
    int contactCount = 0; // 0 on exit

    const ContactPoint& GetContact(int index) const { return contacts[static_cast<size_t>(index)]; }
};

} // namespace engine
