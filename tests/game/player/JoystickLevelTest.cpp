// The joystick on the real level, driven as a player drags: the base and knob show where the
// steering anchor and the finger are, in the level's joystick canvas, and the run blend reaches
// the player's animator; locking the controls zeroes it.

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/input/InputState.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "events/EventCodes.h"
#include "events/LevelEventHandler.h"
#include "game/LevelFixture.h"
#include "player/JoystickCharacterControl.h"
#include "player/VirtualJoyStick.h"

#include <gtest/gtest.h>

namespace {

using engine::InputEvent;
using engine::InputEventKind;

class JoystickLevelTest : public LevelFixture {
protected:
    void SetUp() override {
        // Set before the level is set up, so the level comes up at this scale. TearDown puts back
        // 1080 x 1920 because the size is static and would carry over into other tests.
        engine::Canvas::SetScreenSize({540, 960}); // half the reference: a scale factor of 0.5
        LevelFixture::SetUp();
        base = Image("joystick_base_image");
        knob = Image("joystick_knob_image");
    }
    void TearDown() override {
        // Actions are registered statically, so those added during the test are removed here and
        // do not reach the next one.
        Orvelle::Events::LevelEventHandler::RemoveAllAction();
        engine::Canvas::SetScreenSize({1080, 1920});
    }

    engine::Image* Image(const std::string& id) {
        // Gives null when the id is missing or names another type; the first test asserts both
        // images before it uses them.
        return dynamic_cast<engine::Image*>(scene->FindByContentId(id));
    }
    glm::vec2 Position(engine::Image* image) {
        return image->gameObject().GetComponent<engine::RectTransform>()->anchoredPosition();
    }
    void Frame(InputEventKind kind, glm::vec2 at) {
        engine::Input().BeginFrame();
        engine::Input().Apply(InputEvent::Pointer(kind, 0, at));
        Frames(1);
    }

    engine::ScopedInput input;
    engine::Image* base = nullptr;
    engine::Image* knob = nullptr;
};

TEST_F(JoystickLevelTest, BaseAndKnobFollowTheDragAndHideOnRelease) {
    ASSERT_TRUE(base && knob);
    Frames(2);
    EXPECT_FALSE(base->enabled() || knob->enabled()) << "hidden until a drag starts";

    Frame(InputEventKind::PointerDown, {200, 300});
    EXPECT_TRUE(base->enabled() && knob->enabled());
    EXPECT_EQ(Position(base), glm::vec2(400, 600)) << "at the press point, in canvas units";
    EXPECT_EQ(Position(knob), glm::vec2(400, 600));

    Frame(InputEventKind::PointerMove, {250, 300});
    EXPECT_EQ(Position(base), glm::vec2(400, 600)) << "within the 80-pixel radius the base stays";
    EXPECT_EQ(Position(knob), glm::vec2(500, 600));

    // The finger is now 200 pixels from the anchor, past the radius of 80, so the anchor moves to
    // 400 - 80 = 320 pixels. Over the 0.5 scale that is 640 for the base and 400 / 0.5 = 800 for
    // the knob.
    Frame(InputEventKind::PointerMove, {400, 300});
    EXPECT_EQ(Position(knob), glm::vec2(800, 600));
    EXPECT_EQ(Position(base), glm::vec2(640, 600)) << "the base trails the knob at the radius";

    Frame(InputEventKind::PointerUp, {400, 300});
    EXPECT_FALSE(base->enabled() || knob->enabled());
}

TEST_F(JoystickLevelTest, TheRunBlendReachesThePlayersAnimatorAndLockingZeroesIt) {
    auto* control = scene->FindObjectOfType<Tessmark::Template::JoystickCharacterControl>();
    ASSERT_NE(control, nullptr);
    auto* rig = dynamic_cast<engine::Animator*>(scene->FindByContentId("player_animator_component"));
    ASSERT_NE(rig, nullptr);
    engine::Animator& animator = *rig;

    Frame(InputEventKind::PointerDown, {270, 300});
    EXPECT_EQ(animator.GetFloat(control->MovingBlendKey()), 0.0f) << "touch-down stands";
    for (int i = 1; i <= 4; ++i)
        Frame(InputEventKind::PointerMove, {270.0f, 300.0f + 20.0f * static_cast<float>(i)});
    EXPECT_EQ(animator.GetFloat("MovingBlendKey"), 1.0f);

    Orvelle::Events::LevelEventHandler::Invoke(Orvelle::Events::PlayerEventCode::OnLockControl);
    // Read straight after the call, with no frame between, so the lock itself has to bring the
    // zero to the animator.
    EXPECT_EQ(animator.GetFloat("MovingBlendKey"), 0.0f);
    Frame(InputEventKind::PointerMove, {270, 500});
    EXPECT_EQ(animator.GetFloat("MovingBlendKey"), 0.0f) << "drags do nothing while locked";

    // No new press is sent: the pointer has been down since the start, so opening the controls
    // must let the same drag steer again.
    Orvelle::Events::LevelEventHandler::Invoke(Orvelle::Events::PlayerEventCode::OnOpenControl);
    for (float y : {560.0f, 580.0f, 600.0f})
        Frame(InputEventKind::PointerMove, {270, y});
    EXPECT_EQ(animator.GetFloat("MovingBlendKey"), 1.0f);
    Frame(InputEventKind::PointerUp, {270, 600});
    // Two more frames run before the blend is read, which leaves the zero time to reach the
    // animator after the release.
    Frames(2);
    EXPECT_EQ(animator.GetFloat("MovingBlendKey"), 0.0f);
}

} // namespace
