/*
 * Loads a scene written as JSON and checks that raising a notifier's event code runs the reaction
 * a listener has bound to that code. The loader builds the objects, one step runs the scene, and
 * RaiseEvent then reaches the listener through the static LevelEventHandler. That handler is
 * shared by the whole process, so the test clears it at both ends.
 */
#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "events/LevelEventHandler.h"
#include "events/LevelEventNotifier.h"

#include <gtest/gtest.h>

namespace {

using namespace Orvelle::Events;

// A notifier raises OnWinLevel; a listener's scene-bound reaction opens the door.
const char* const kScene = R"({
  "format": "plumbrook.scene", "version": 1,
  "objects": [
    {"id": "door", "name": "Door", "active": false},
    {"id": "listeners", "name": "LevelEventListeners", "components": [{"type": "LevelEventListeners", "fields": {
      "listEvents": [{"eventType": "Orvelle.Events.LevelEventCode", "eventCode": "OnWinLevel",
                      "sceneEvent": [{"target": "door", "method": "GameObject.SetActive", "argument": true}]}]}}]},
    {"id": "notifier", "name": "LevelEventNotifier", "components": [{"type": "LevelEventNotifier", "fields": {
      "m_EventCode": {"m_EventType": "Orvelle.Events.LevelEventCode", "m_EventCode": "OnWinLevel"},
      "parameterObjects": ["door"]}}]}
  ]
})";

TEST(LevelEventSceneTest, AuthoredListenerReactsToAnAuthoredNotifier) {
    LevelEventHandler::RemoveAllAction();
    // Created before the load, so the zero-line check at the end covers loading, the step and the
    // event.
    engine::LogCapture log;
    engine::Scene scene;
    engine::AssetDatabase assets;
    engine::SceneLoader loader(scene, assets);
    ASSERT_TRUE(loader.LoadDocument(engine::Json::parse(kScene), "events.scene"));
    ASSERT_TRUE(loader.errors().empty()) << loader.errors().front();
    scene.Step(0.02f);

    std::vector<engine::GameObject*> roots;
    scene.GetRootObjects(roots);
    // The index relies on the door coming first in the document; the name check guards it.
    engine::GameObject* door = roots[0];
    ASSERT_EQ(door->name(), "Door");
    EXPECT_FALSE(door->activeSelf());

    LevelEventNotifier* notifier = scene.FindObjectOfType<LevelEventNotifier>();
    ASSERT_NE(notifier, nullptr);
    notifier->RaiseEvent();

    EXPECT_TRUE(door->activeSelf());
    EXPECT_EQ(log.Lines().size(), 0u);
    LevelEventHandler::RemoveAllAction();
}

} // namespace
