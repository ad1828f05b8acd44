#pragma once
// Contact events that keep a list of what is inside, with include and exclude tag lists (both
// empty: every object passes; a tag in both lists is ignored). Used by the state behaviours that
// react to something entering a volume or touching a body.
//
// Enter appends to enteredObjects and then raises the entered event; exit removes the first entry
// of that collider (if any) and then raises the exited event; stay only raises. Entries are held
// weakly: one whose collider is gone is dropped before the next notification is handled. The
// physics world reports exits for colliders that are disabled, deactivated or destroyed inside.

#include "engine/content/Reflect.h"
#include "engine/core/Collider.h"
#include "engine/core/Collision.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/events/Event.h"

#include <string>
#include <vector>

// True when the tag passes an include list (empty: all) and is not in an exclude list.
bool TagFilterPasses(const std::vector<std::string>& include, const std::vector<std::string>& exclude,
                     const std::string& tag);

class TriggerEvent : public engine::Component {
public:
    using VolumeEvent = engine::Event<void(engine::Collider&)>;

    VolumeEvent OnVolumeEnteredEvent;
    VolumeEvent OnVolumeExitedEvent;
    VolumeEvent OnVolumeStayEvent;
    std::vector<std::string> TagFilter;
    std::vector<std::string> TagFilterExclude;

    // The live list, in order of entry.
    std::vector<engine::Ref<engine::Collider>>& GetEnteredObjects() { return enteredObjects; }

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<TriggerEvent>& t);

private:
    bool Passes(const engine::Collider& other);
    std::vector<engine::Ref<engine::Collider>> enteredObjects;
};

// One solid contact kept by ColliderEvent: the record of its enter and the collider it names.
struct ColliderContact {
    engine::Ref<engine::Collider> collider;
    engine::Collision collision; // its pointers are valid while collider is
};

class ColliderEvent : public engine::Component {
public:
    using ContactEvent = engine::Event<void(const engine::Collision&)>;

    ContactEvent OnColliderEnteredEvent;
    ContactEvent OnColliderExitedEvent;
    ContactEvent OnColliderStayEvent;
    std::vector<std::string> TagFilter;
    std::vector<std::string> TagFilterExclude;

    std::vector<ColliderContact>& GetEnteredObjects() { return enteredObjects; }

    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;

    static void Reflect(engine::TypeBuilder<ColliderEvent>& t);

private:
    bool Passes(const engine::Collision& collision);
    std::vector<ColliderContact> enteredObjects;
};
