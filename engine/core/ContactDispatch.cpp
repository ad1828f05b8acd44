/*
 * Passes one trigger or collision contact to the components of a single object. Both senders drop
 * the contact when the receiver is dead or inactive, then go through one shared loop that filters
 * components and contains their exceptions. The phase picks both the hook to call and the name
 * logged if it throws. Listens applies the same component filter without calling a hook, and does
 * not look at the receiver's own state.
 */
#include "engine/core/ContactDispatch.h"

#include "engine/content/FieldCodec.h"
#include "engine/core/Collision.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/detail/SceneWalk.h"

#include <exception>
#include <string>

namespace engine {
namespace {

// Call this only from inside a catch block: the bare throw rethrows the exception being handled to
// learn its type, and with none in flight it would terminate the program.
void ReportFailure(const GameObject& receiver, const Component& component, const char* hook) {
    std::string what = "unknown failure";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Log::Error("'" + receiver.name() + "': " + detail::Demangle(typeid(component).name()) + "." + hook +
               " threw: " + what);
}

const char* TriggerHookName(ContactPhase phase) {
    return phase == ContactPhase::Enter  ? "OnTriggerEnter"
           : phase == ContactPhase::Stay ? "OnTriggerStay"
                                         : "OnTriggerExit";
}

const char* CollisionHookName(ContactPhase phase) {
    return phase == ContactPhase::Enter  ? "OnCollisionEnter"
           : phase == ContactPhase::Stay ? "OnCollisionStay"
                                         : "OnCollisionExit";
}

} // namespace

// The mask has one bit per kind, not per hook: a type overriding only OnTriggerEnter also passes
// for Stay and Exit, where the base hook runs.
bool ContactDispatch::Accepts(const Component& c, ContactKind kind) {
    return (c.m_contactMask & kind) && c.m_live && c.IsAlive();
}

template <class Call>
void ContactDispatch::Send(GameObject& receiver, ContactKind kind, const char* hook, Call&& call) {
    detail::ForEachComponent(receiver.m_components, [&](Component& c) {
        // Tested when each component's turn comes, so changes made by an earlier hook of the same
        // contact count.
        if (!Accepts(c, kind))
            return;
        try {
            call(c);
        } catch (...) {
            ReportFailure(receiver, c, hook);
        }
    });
}

void ContactDispatch::SendTrigger(GameObject& receiver, ContactPhase phase, Collider& other) {
    if (!receiver.IsAlive() || !receiver.activeInHierarchy())
        return;
    Send(receiver, kTriggerContacts, TriggerHookName(phase), [&](Component& c) {
        if (phase == ContactPhase::Enter)
            c.OnTriggerEnter(other);
        else if (phase == ContactPhase::Stay)
            c.OnTriggerStay(other);
        else
            c.OnTriggerExit(other);
    });
}

void ContactDispatch::SendCollision(GameObject& receiver, ContactPhase phase, const Collision& collision) {
    if (!receiver.IsAlive() || !receiver.activeInHierarchy())
        return;
    Send(receiver, kCollisionContacts, CollisionHookName(phase), [&](Component& c) {
        if (phase == ContactPhase::Enter)
            c.OnCollisionEnter(collision);
        else if (phase == ContactPhase::Stay)
            c.OnCollisionStay(collision);
        else
            c.OnCollisionExit(collision);
    });
}

bool ContactDispatch::Listens(const GameObject& receiver, ContactKind kind) {
    for (const auto& c : receiver.components())
        if (Accepts(*c, kind))
            return true;
    return false;
}

} // namespace engine
