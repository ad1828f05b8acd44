/*
 * Drives the contact components by calling their trigger and collision methods directly, with no
 * physics step, and checks which contacts they pass on. Relays supplies a scene, the object that
 * carries the component under test and hand-made contacts. The first tests cover tag filters and
 * the link between a relay's event and its scene event. The last one follows the list of entered
 * objects through repeated contacts, an exit and the destruction of an object.
 */
#include "engine/core/Scene.h"
#include "engine/core/Tags.h"
#include "engine/events/Delegate.h"
#include "events/ContactCallbacks.h"
#include "events/ContactEvents.h"

#include <gtest/gtest.h>

namespace {

// A collider that takes part in no world: the relays only read its object.
class PlainCollider : public engine::Collider {};

struct Relays {
    // Makes a new object on each call, so two contacts with equal names and tags still come from
    // different colliders.
    engine::Collider& Other(const std::string& name, const std::string& tag) {
        engine::GameObject& object = scene.CreateGameObject(name);
        object.SetTag(tag);
        return object.AddComponent<PlainCollider>();
    }
    // Sets just the collider and its object; a relay that reads more of the collision needs it
    // filled in here.
    engine::Collision Touch(engine::Collider& other) {
        engine::Collision c;
        c.collider = &other;
        c.gameObject = &other.gameObject();
        return c;
    }
    engine::Scene scene;
    // Has to stay below `scene`: members are initialised in declaration order, and this one is
    // created from the scene.
    engine::GameObject& self = scene.CreateGameObject("self");
};

// Global because Delegate::Of takes a plain function, which has no object to count in. It keeps
// its value between tests, so reset it before use.
int g_sceneCalls = 0;
void CountSceneCall() {
    ++g_sceneCalls;
}

TEST(ContactRelayTest, CallbacksPassOnlyTagsOfTheirFilter) {
    struct Case {
        std::vector<std::string> filter;
        const char* tag;
        bool passes;
    };
    // A tag passes only if the filter lists it, so an empty filter lets nothing through. NoSuchTag
    // is listed and set on the object yet still fails, unlike Purchasable, which is registered
    // first.
    const Case cases[] = {{{"Untagged"}, "Untagged", true},
                          {{"Untagged"}, "Player", false},
                          {{}, "Untagged", false},
                          {{"Player", "Purchasable"}, "Purchasable", true},
                          {{"NoSuchTag"}, "NoSuchTag", false}};
    engine::TagRegistry::Global().Add("Purchasable"); // as the project file does
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // A fresh scene per case keeps components, filters and counters from carrying over.
        Relays r;
        auto& trigger = r.self.AddComponent<TriggerContactCallback>();
        auto& collision = r.self.AddComponent<CollisionContactCallback>();
        trigger.tagFilter = c.filter;
        collision.tagFilter = c.filter;
        engine::Collider& other = r.Other("other", c.tag);
        other.gameObject().SetTag(c.tag);
        int triggerCalls = 0, collisionCalls = 0;
        trigger.onEnter.Subscribe(engine::Delegate<void(engine::Collider&)>::Lambda(
            &triggerCalls, [p = &triggerCalls](engine::Collider&) { ++*p; }));
        collision.onExit.Subscribe(engine::Delegate<void(const engine::Collision&)>::Lambda(
            &collisionCalls, [p = &collisionCalls](const engine::Collision&) { ++*p; }));
        // The trigger relay is tried on enter and the collision relay on exit, so the same table
        // covers both directions.
        trigger.OnTriggerEnter(other);
        collision.OnCollisionExit(r.Touch(other));
        EXPECT_EQ(triggerCalls, c.passes ? 1 : 0);
        EXPECT_EQ(collisionCalls, c.passes ? 1 : 0);
    }
}

TEST(ContactRelayTest, ReEnablingTwiceStillInvokesTheSceneEventOncePerContact) {
    Relays r;
    auto& relay = r.self.AddComponent<CollisionContactCallback>();
    relay.onEnterEvent.AddListener(engine::Delegate<void()>::Of<&CountSceneCall>());
    // If enabling linked the scene event without disabling it again, the first enable and these
    // two rounds would leave three links, and one contact would count 3 instead of 1.
    for (int i = 0; i < 2; ++i) {
        relay.SetEnabled(false);
        relay.SetEnabled(true);
    }
    g_sceneCalls = 0;
    // tagFilter is left at its default here, which lets Untagged through.
    relay.OnCollisionEnter(r.Touch(r.Other("other", "Untagged")));
    EXPECT_EQ(g_sceneCalls, 1);
    relay.SetEnabled(false);
    // Raising onEnter directly goes around OnCollisionEnter and its filter, so the unchanged count
    // shows that disabling cuts the link from onEnter to the scene event.
    relay.onEnter.Invoke(r.Touch(r.Other("again", "Untagged")));
    EXPECT_EQ(g_sceneCalls, 1);
}

TEST(ContactRelayTest, TriggerEventFiltersByIncludeAndExcludeLists) {
    struct Case {
        std::vector<std::string> include, exclude;
        const char* tag;
        bool passes;
    };
    // An empty include list lets contacts through, unlike the empty tagFilter of the callbacks.
    // The last row names Player in both lists and is refused, so exclusion wins over inclusion.
    const Case cases[] = {{{}, {}, "Anything", true},
                          {{"Player"}, {}, "Player", true},
                          {{"Player"}, {}, "Untagged", false},
                          {{}, {"Player"}, "Player", false},
                          {{"Player"}, {"Player"}, "Player", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Relays r;
        auto& events = r.self.AddComponent<TriggerEvent>();
        events.TagFilter = c.include;
        events.TagFilterExclude = c.exclude;
        engine::Collider& other = r.Other("other", c.tag);
        events.OnTriggerEnter(other);
        EXPECT_EQ(events.GetEnteredObjects().size(), c.passes ? 1u : 0u);
    }
}

TEST(ContactRelayTest, EnteredObjectsKeepOrderCountTwiceAndLoseTheDead) {
    Relays r;
    auto& volume = r.self.AddComponent<TriggerEvent>();
    auto& body = r.self.AddComponent<ColliderEvent>();
    engine::Collider& a = r.Other("a", "Untagged");
    engine::Collider& b = r.Other("b", "Untagged");
    std::vector<std::string> order;
    volume.OnVolumeExitedEvent.Subscribe(engine::Delegate<void(engine::Collider&)>::Lambda(
        &order, [p = &order](engine::Collider& c) { p->push_back("exit " + c.gameObject().name()); }));
    // `a` enters twice without leaving, and both contacts are kept: the list is a, b, a.
    for (engine::Collider* c : {&a, &b, &a}) {
        volume.OnTriggerEnter(*c);
        body.OnCollisionEnter(r.Touch(*c));
    }
    ASSERT_EQ(volume.GetEnteredObjects().size(), 3u);
    // One exit removes one entry, the oldest match: a, b, a becomes b, a. Removing the newest
    // would leave a, b instead.
    volume.OnTriggerExit(a);
    body.OnCollisionExit(r.Touch(a));
    ASSERT_EQ(volume.GetEnteredObjects().size(), 2u);
    EXPECT_EQ(volume.GetEnteredObjects()[0].Get(), &b);
    EXPECT_EQ(volume.GetEnteredObjects()[1].Get(), &a);
    ASSERT_EQ(body.GetEnteredObjects().size(), 2u);
    EXPECT_EQ(body.GetEnteredObjects()[0].collider.Get(), &b);
    EXPECT_EQ(order, std::vector<std::string>{"exit a"});

    // Leaves a dead entry at the front of both lists. After a Stay call for `a` just the living
    // entry remains, although `b` never sent an exit.
    r.scene.Destroy(b.gameObject());
    volume.OnTriggerStay(a);
    body.OnCollisionStay(r.Touch(a));
    ASSERT_EQ(volume.GetEnteredObjects().size(), 1u);
    EXPECT_EQ(volume.GetEnteredObjects()[0].Get(), &a);
    EXPECT_EQ(body.GetEnteredObjects().size(), 1u);
}

} // namespace
