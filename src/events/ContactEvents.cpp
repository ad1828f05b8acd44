/*
 * Filters contacts by tag, maintains enteredObjects and raises the matching event, in the same way
 * for trigger volumes and solid contacts. Each contact callback starts with Passes, which prunes
 * entries whose collider is gone and then applies TagFilterPasses. The list is updated before the
 * event is raised, so entered listeners find the new entry and exited listeners find it removed.
 */
#include "events/ContactEvents.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"

#include <algorithm>

// With include {A, B} and exclude {B}, tag A passes, B fails the second test and C fails the
// first.
bool TagFilterPasses(const std::vector<std::string>& include, const std::vector<std::string>& exclude,
                     const std::string& tag) {
    if (!include.empty() && std::find(include.begin(), include.end(), tag) == include.end())
        return false;
    return exclude.empty() || std::find(exclude.begin(), exclude.end(), tag) == exclude.end();
}

// Does more than test: it prunes even when the tag is then rejected, so iterators into
// enteredObjects may not survive a call.
bool TriggerEvent::Passes(const engine::Collider& other) {
    std::erase_if(enteredObjects, [](const engine::Ref<engine::Collider>& entry) { return !entry; });
    return TagFilterPasses(TagFilter, TagFilterExclude, other.gameObject().tag());
}

void TriggerEvent::OnTriggerEnter(engine::Collider& other) {
    if (!Passes(other))
        return;
    enteredObjects.emplace_back(other);
    OnVolumeEnteredEvent.Invoke(other);
}

void TriggerEvent::OnTriggerStay(engine::Collider& other) {
    if (Passes(other))
        OnVolumeStayEvent.Invoke(other);
}

void TriggerEvent::OnTriggerExit(engine::Collider& other) {
    if (!Passes(other))
        return;
    // Enter does not look for duplicates, so one exit removes one entry: a collider entered twice
    // stays listed until its second exit.
    auto first =
        std::find_if(enteredObjects.begin(), enteredObjects.end(),
                     [&](const engine::Ref<engine::Collider>& entry) { return entry.Get() == &other; });
    if (first != enteredObjects.end())
        enteredObjects.erase(first);
    // Raised even when no entry was found, as when the collider's tag began to pass only after it
    // entered.
    OnVolumeExitedEvent.Invoke(other);
}

void TriggerEvent::Reflect(engine::TypeBuilder<TriggerEvent>& t) {
    t.Field("TagFilter", &TriggerEvent::TagFilter).Field("TagFilterExclude", &TriggerEvent::TagFilterExclude);
}

bool ColliderEvent::Passes(const engine::Collision& collision) {
    std::erase_if(enteredObjects, [](const ColliderContact& entry) { return !entry.collider; });
    return TagFilterPasses(TagFilter, TagFilterExclude, collision.gameObject->tag());
}

void ColliderEvent::OnCollisionEnter(const engine::Collision& collision) {
    if (!Passes(collision))
        return;
    // The record is copied next to a Ref because its raw pointers cannot show that the collider is
    // gone; Passes tests the Ref instead.
    enteredObjects.push_back({engine::Ref<engine::Collider>(collision.collider), collision});
    OnColliderEnteredEvent.Invoke(collision);
}

void ColliderEvent::OnCollisionStay(const engine::Collision& collision) {
    if (Passes(collision))
        OnColliderStayEvent.Invoke(collision);
}

void ColliderEvent::OnCollisionExit(const engine::Collision& collision) {
    if (!Passes(collision))
        return;
    // Each contact hands out a fresh record, so the entry is found by the collider it names.
    auto first =
        std::find_if(enteredObjects.begin(), enteredObjects.end(), [&](const ColliderContact& entry) {
            return entry.collider.Get() == collision.collider;
        });
    if (first != enteredObjects.end())
        enteredObjects.erase(first);
    OnColliderExitedEvent.Invoke(collision);
}

void ColliderEvent::Reflect(engine::TypeBuilder<ColliderEvent>& t) {
    t.Field("TagFilter", &ColliderEvent::TagFilter)
        .Field("TagFilterExclude", &ColliderEvent::TagFilterExclude);
}
