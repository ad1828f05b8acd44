/*
 * Follows one component through creation, activation, start, deactivation and removal, and checks
 * which callbacks it relays at each step. Every step has a scene-bound event and a code event;
 * both write to one shared journal, so its order proves that the scene-bound one fires first. The
 * journal is emptied between phases.
 */
#include "events/LifeCycleEvent.h"

#include "engine/core/Scene.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Orvelle::Events::LifeCycleEvent;
using Journal = std::vector<std::string>;

struct Entry {
    Journal* journal;
    const char* text;
};

// Notes "scene:<step>" from the scene-bound event and "code:<step>" from a code subscriber.
void Watch(LifeCycleEvent::StepEvent& step, engine::SceneEvent& sceneBound, Entry* entries) {
    // The lambdas keep pointers into the caller's array, so the entries and the journal must
    // outlive the component.
    sceneBound.AddListener(engine::Delegate<void()>::Lambda(
        &entries[0], [entry = &entries[0]] { entry->journal->push_back(entry->text); }));
    step.Subscribe(LifeCycleEvent::StepEvent::Handler::Lambda(
        &entries[1], [entry = &entries[1]](engine::GameObject&) { entry->journal->push_back(entry->text); }));
}

TEST(LifeCycleEventTest, RelaysEachStepSceneBoundFirstAndStartsOnce) {
    // Declared before the scene and so destroyed after it: callbacks raised while the scene is
    // torn down would still find them.
    Journal journal;
    Entry entries[5][2] = {{{&journal, "scene:created"}, {&journal, "code:created"}},
                           {{&journal, "scene:activated"}, {&journal, "code:activated"}},
                           {{&journal, "scene:started"}, {&journal, "code:started"}},
                           {{&journal, "scene:deactivated"}, {&journal, "code:deactivated"}},
                           {{&journal, "scene:removed"}, {&journal, "code:removed"}}};
    engine::Scene scene;
    engine::GameObject& object = scene.CreateGameObject("watched");
    object.SetActive(false);
    auto& events = object.AddComponent<LifeCycleEvent>();
    Watch(events.onCreated, events.onCreatedEvent, entries[0]);
    Watch(events.onActivated, events.onActivatedEvent, entries[1]);
    Watch(events.onStarted, events.onStartedEvent, entries[2]);
    Watch(events.onDeactivated, events.onDeactivatedEvent, entries[3]);
    Watch(events.onRemoved, events.onRemovedEvent, entries[4]);

    scene.Step(0.02f);
    EXPECT_TRUE(journal.empty()) << "an inactive object is not created yet";

    object.SetActive(true);
    scene.Step(0.02f);
    EXPECT_EQ(std::exchange(journal, {}), (Journal{"scene:created", "code:created", "scene:activated",
                                                   "code:activated", "scene:started", "code:started"}));

    // Toggling the component repeats deactivation and activation, but created and started must not
    // come again.
    events.SetEnabled(false);
    events.SetEnabled(true);
    scene.Step(0.02f);
    EXPECT_EQ(std::exchange(journal, {}),
              (Journal{"scene:deactivated", "code:deactivated", "scene:activated", "code:activated"}));

    // An enabled component is deactivated before it is removed, so both pairs are expected.
    scene.Destroy(object);
    scene.Step(0.02f);
    EXPECT_EQ(journal, (Journal{"scene:deactivated", "code:deactivated", "scene:removed", "code:removed"}));
}

} // namespace
