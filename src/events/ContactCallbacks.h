#pragma once
// Relays of the contacts on their own object, for the scene and for code, after a tag filter.
//
// TriggerContactCallback (trigger volumes) and CollisionContactCallback (solid contacts) pass a
// contact when the other object's tag equals an entry of tagFilter (default: "Untagged"; an empty
// filter lets nothing pass, a tag the project does not define never matches). A passing contact
// raises onEnter/onStay/onExit with the other collider (or the collision record); while the
// component is enabled, each of those also invokes the scene-bound onEnterEvent/onStayEvent/
// onExitEvent once, however often the component was enabled before.

#include "engine/content/Reflect.h"
#include "engine/core/Collider.h"
#include "engine/core/Collision.h"
#include "engine/core/Component.h"
#include "engine/events/Event.h"
#include "engine/events/SceneEvent.h"

#include <string>
#include <vector>

namespace detail {

// True when the tag is one of the filter's entries and a tag the project defines.
bool TagPasses(const std::vector<std::string>& filter, const std::string& tag);

template <class Contact> class ContactCallback : public engine::Component {
public:
    using ContactEvent = engine::Event<void(Contact)>;

    std::vector<std::string> tagFilter{"Untagged"};
    engine::SceneEvent onEnterEvent;
    engine::SceneEvent onStayEvent;
    engine::SceneEvent onExitEvent;
    ContactEvent onEnter;
    ContactEvent onStay;
    ContactEvent onExit;

    void OnEnable() override {
        onEnter.Subscribe(Relay<&ContactCallback::RelayEnter>());
        onStay.Subscribe(Relay<&ContactCallback::RelayStay>());
        onExit.Subscribe(Relay<&ContactCallback::RelayExit>());
    }
    void OnDisable() override {
        onEnter.Unsubscribe(Relay<&ContactCallback::RelayEnter>());
        onStay.Unsubscribe(Relay<&ContactCallback::RelayStay>());
        onExit.Unsubscribe(Relay<&ContactCallback::RelayExit>());
    }

protected:
    template <class T> static void ReflectFields(engine::TypeBuilder<T>& t) {
        t.Field("tagFilter", static_cast<std::vector<std::string> T::*>(&ContactCallback::tagFilter))
            .Field("onEnterEvent", static_cast<engine::SceneEvent T::*>(&ContactCallback::onEnterEvent))
            .Field("onStayEvent", static_cast<engine::SceneEvent T::*>(&ContactCallback::onStayEvent))
            .Field("onExitEvent", static_cast<engine::SceneEvent T::*>(&ContactCallback::onExitEvent));
    }
    void Notify(ContactEvent& event, Contact contact, const std::string& otherTag) {
        if (TagPasses(tagFilter, otherTag))
            event.Invoke(contact);
    }

private:
    template <void (ContactCallback::*Method)(Contact)> typename ContactEvent::Handler Relay() {
        return ContactEvent::Handler::template Of<Method>(this);
    }
    void RelayEnter(Contact) { onEnterEvent.Invoke(); }
    void RelayStay(Contact) { onStayEvent.Invoke(); }
    void RelayExit(Contact) { onExitEvent.Invoke(); }
};

} // namespace detail

class TriggerContactCallback : public detail::ContactCallback<engine::Collider&> {
public:
    void OnTriggerEnter(engine::Collider& other) override {
        Notify(onEnter, other, other.gameObject().tag());
    }
    void OnTriggerStay(engine::Collider& other) override { Notify(onStay, other, other.gameObject().tag()); }
    void OnTriggerExit(engine::Collider& other) override { Notify(onExit, other, other.gameObject().tag()); }
    // Makes the object's collider a trigger.
    void OnValidate() override;
    static void Reflect(engine::TypeBuilder<TriggerContactCallback>& t);
};

class CollisionContactCallback : public detail::ContactCallback<const engine::Collision&> {
public:
    void OnCollisionEnter(const engine::Collision& c) override { Notify(onEnter, c, c.gameObject->tag()); }
    void OnCollisionStay(const engine::Collision& c) override { Notify(onStay, c, c.gameObject->tag()); }
    void OnCollisionExit(const engine::Collision& c) override { Notify(onExit, c, c.gameObject->tag()); }
    // Makes the object's collider solid.
    void OnValidate() override;
    static void Reflect(engine::TypeBuilder<CollisionContactCallback>& t);
};
