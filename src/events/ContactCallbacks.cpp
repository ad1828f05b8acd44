/*
 * Supplies the tag test and the validation behind the two contact relays. Notify calls TagPasses
 * before it raises an event, and each OnValidate uses RequireCollider to match the collider's
 * trigger flag to the kind of contact relayed.
 */
#include "events/ContactCallbacks.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Tags.h"

#include <algorithm>

namespace detail {

bool TagPasses(const std::vector<std::string>& filter, const std::string& tag) {
    // The filter is searched first, so the registry is asked only about a listed tag.
    return std::find(filter.begin(), filter.end(), tag) != filter.end() &&
           engine::TagRegistry::Global().Contains(tag);
}

} // namespace detail

namespace {

void RequireCollider(engine::Component& relay, bool trigger) {
    auto* collider = relay.gameObject().GetComponent<engine::Collider>();
    if (!collider) {
        engine::Log::Warning("'" + relay.gameObject().name() +
                             "': a contact relay needs a collider on its object");
        return;
    }
    // Overwrites the authored flag; if both relays share an object, the one validated last decides
    // it.
    collider->SetIsTrigger(trigger);
}

} // namespace

void TriggerContactCallback::OnValidate() {
    RequireCollider(*this, true);
}
void CollisionContactCallback::OnValidate() {
    RequireCollider(*this, false);
}

void TriggerContactCallback::Reflect(engine::TypeBuilder<TriggerContactCallback>& t) {
    ReflectFields(t);
}

void CollisionContactCallback::Reflect(engine::TypeBuilder<CollisionContactCallback>& t) {
    ReflectFields(t);
}
