#pragma once
// Hands a contact to the live components of one object. Only components whose type overrides the
// hook of that kind are called (known at compile time, like the frame phases), so an object full
// of other components costs one mask test per component. A hook that throws is logged with the
// object, the component's type and the hook, and the remaining components still get the contact.

#include <cstdint>

namespace engine {

class Collider;
class Component;
class GameObject;
struct Collision;

enum class ContactPhase : uint8_t { Enter, Stay, Exit };

// Bits of Component::m_contactMask.
enum ContactKind : uint8_t { kTriggerContacts = 1u << 0, kCollisionContacts = 1u << 1 };

struct ContactDispatch {
    static void SendTrigger(GameObject& receiver, ContactPhase phase, Collider& other);
    static void SendCollision(GameObject& receiver, ContactPhase phase, const Collision& collision);
    // True when some live component of the object listens to contacts of this kind.
    static bool Listens(const GameObject& receiver, ContactKind kind);

private:
    static bool Accepts(const Component& component, ContactKind kind);
    template <class Call>
    static void Send(GameObject& receiver, ContactKind kind, const char* hook, Call&& call);
};

} // namespace engine
