/*
 * Sends a press, a move and a release through the event system to one pad on a canvas, and checks
 * that the relay component passes on the pointer and drag records. Each frame applies a single
 * input event and steps the scene, and the recorder logs the callback name with the x position, so
 * one string shows both order and content.
 */
#include "events/TouchInteractionCallback.h"

#include "engine/core/Scene.h"
#include "engine/input/InputState.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

#include <gtest/gtest.h>

namespace {

TEST(TouchInteractionCallbackTest, RelaysTheEventSystemsPointerAndDragRecordsUnchanged) {
    engine::ScopedInput input;
    engine::Scene scene;
    scene.CreateGameObject("events").AddComponent<engine::EventSystem>();
    engine::GameObject& root = scene.CreateGameObject("canvas");
    root.AddComponent<engine::RectTransform>();
    root.AddComponent<engine::Canvas>();
    engine::Canvas::SetScreenSize({1080, 1920});
    engine::GameObject& pad = scene.CreateGameObject("pad", &root.transform());
    pad.AddComponent<engine::RectTransform>().SetSizeDelta({400, 400});
    pad.AddComponent<engine::Image>();
    auto& relay = pad.AddComponent<Orvelle::Events::TouchInteractionCallback>();
    struct Recorder {
        std::string log;
        glm::vec2 lastPress{0};
    } recorder;
    auto record = [&recorder](const char* name) {
        return engine::Delegate<void(const engine::PointerEventData&)>::Lambda(
            &recorder, [r = &recorder, name](const engine::PointerEventData& d) {
                r->log += std::string(name) + "(" + std::to_string(int(d.position.x)) + ") ";
                // Overwritten by each callback, so the final check reads the record of the last
                // one, the end of the drag.
                r->lastPress = d.pressPosition;
            });
    };
    relay.onPointerDown.Subscribe(record("down"));
    relay.onBeginDrag.Subscribe(record("begin"));
    relay.onDrag.Subscribe(record("drag"));
    relay.onEndDrag.Subscribe(record("end"));
    relay.onPointerUp.Subscribe(record("up"));
    auto frame = [&](engine::InputEventKind kind, float x) {
        engine::Input().BeginFrame();
        engine::Input().Apply(engine::InputEvent::Pointer(kind, 0, {x, 960}));
        scene.Step(1.0f / 60.0f);
    };
    // The press is at the centre of the 1080 by 1920 screen, and the move goes 60 pixels right.
    frame(engine::InputEventKind::PointerDown, 540);
    frame(engine::InputEventKind::PointerMove, 600);
    frame(engine::InputEventKind::PointerUp, 600);
    // One move gives both begin and drag, and on release the pointer goes up before the drag ends.
    EXPECT_EQ(recorder.log, "down(540) begin(600) drag(600) up(600) end(600) ");
    EXPECT_EQ(recorder.lastPress, glm::vec2(540, 960));
}

} // namespace
