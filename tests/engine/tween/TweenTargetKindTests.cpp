// A target kind made outside the tween layer, as a module adds one: it gets the whole contract
// (eases, sequences and their loops, a destroyed target, a kind that throws) without the system
// knowing it.

#include "engine/core/Log.h"
#include "engine/tween/TweenTargetKind.h"
#include "engine/tween/TweenTestSupport.h"

#include <glm/vec4.hpp>
#include <stdexcept>

namespace {

using namespace tween_test;

class Lamp : public engine::Component {
public:
    glm::vec4 color{0.0f, 0.0f, 0.0f, 1.0f};
    int writes = 0;
    bool brittle = false; // throws on the first write past half way
};

// Holds no state of its own: start and end values sit in the state passed in, so one constant
// object can serve any number of lamp tweens. The casts to Lamp hold because TweenLampColor
// accepts nothing else as a target.
class LampColorKind final : public engine::TweenTargetKind {
public:
    void Capture(engine::TweenTargetState& s) const override {
        engine::StoreVec4(s.values.from, static_cast<Lamp&>(s.target).color);
    }
    void Apply(engine::TweenTargetState& s, float eased, float) const override {
        Lamp& lamp = static_cast<Lamp&>(s.target);
        // Thrown before the write, so the lamp keeps the colour of the last step that succeeded.
        if (lamp.brittle && eased > 0.5f)
            throw std::runtime_error("bulb blew");
        lamp.color = glm::mix(engine::LoadVec4(s.values.from), engine::LoadVec4(s.values.to), eased);
        ++lamp.writes;
    }
};

const LampColorKind kLampColor;

// Fills in just the end value. The start is left to Capture, which reads it from the lamp when the
// tween first runs.
engine::Tween TweenLampColor(engine::TweenSystem& tweens, Lamp& lamp, const glm::vec4& to, float duration) {
    engine::TweenValues values;
    engine::StoreVec4(values.to, to);
    return tweens.Make(kLampColor, lamp, nullptr, values, duration);
}

class TargetKindTest : public TweenTest {
protected:
    Lamp& MakeLamp(const char* name) { return scene.CreateGameObject(name).AddComponent<Lamp>(); }
};

// The start is (0.5, 0, 0, 1), set after the tween was made. Half way, at frame 16 of 32, red is
// 0.5 + 0.5 * 0.5 = 0.75 and green 0.5. Had the start been taken at creation, red would be 0.5.
TEST_F(TargetKindTest, ANewKindStartsWhereItsTargetIsAndFollowsTheEase) {
    Lamp& lamp = MakeLamp("lamp");
    TweenLampColor(tweens, lamp, {1, 1, 1, 1}, 0.5f).SetEase(engine::Ease::Linear);
    lamp.color = {0.5f, 0.0f, 0.0f, 1.0f}; // before the first update: the tween starts from here
    Frames(FramesFor(0.25f));
    EXPECT_NEAR(lamp.color.r, 0.75f, 1e-5f);
    EXPECT_NEAR(lamp.color.g, 0.5f, 1e-5f);
    Frames(FramesFor(0.25f));
    EXPECT_EQ(lamp.color, glm::vec4(1.0f));
    EXPECT_EQ(tweens.activeCount(), 0);
    EXPECT_EQ(tweens.CountTweensOf(lamp), 0);
}

// One loop is 16 + 16 = 32 frames. At frame 24 the colour step is done. At frame 40 the second
// loop is 8 frames in, half of the colour step, so red is 0.5 again; starting over from the
// reached colour would give 1. Frame 72 lies past the end of both loops, at 64.
TEST_F(TargetKindTest, ANewKindLoopsInASequenceRewindingToItsStart) {
    Lamp& lamp = MakeLamp("lamp");
    engine::Transform& t = MakeObject("box");
    engine::Sequence blink = tweens.MakeSequence();
    blink.Append(TweenLampColor(tweens, lamp, {1, 1, 1, 1}, 0.25f).SetEase(engine::Ease::Linear));
    blink.Append(tweens.Scale(t, {2, 2, 2}, 0.25f));
    blink.SetLoops(2).OnComplete(*recorder, Note("blinked"));
    Frames(FramesFor(0.25f) + FramesFor(0.125f)); // the second step half way
    EXPECT_EQ(lamp.color, glm::vec4(1.0f));
    Frames(FramesFor(0.25f)); // into the second loop: the colour starts over from its start
    EXPECT_NEAR(lamp.color.r, 0.5f, 1e-5f);
    EXPECT_EQ(lamp.color.a, 1.0f);
    Frames(FramesFor(0.5f));
    EXPECT_EQ(lamp.color, glm::vec4(1.0f));
    EXPECT_EQ(recorder->lines, (std::vector<std::string>{"blinked"}));
}

TEST_F(TargetKindTest, ANewKindStopsQuietlyWithItsTargetAndIsLoggedWhenItThrows) {
    Lamp& gone = MakeLamp("gone");
    engine::Tween dropped = TweenLampColor(tweens, gone, {1, 1, 1, 1}, 0.5f);
    dropped.OnComplete(*recorder, Note("never"));
    Frames(2);
    scene.Destroy(gone.gameObject());
    Frames(FramesFor(0.5f));
    EXPECT_FALSE(dropped.IsActive());
    EXPECT_TRUE(recorder->lines.empty());

    // Capturing begins after the destroyed-target half of the test, so the count below covers the
    // throwing kind alone.
    engine::LogCapture log;
    Lamp& brittle = MakeLamp("brittle");
    brittle.brittle = true;
    engine::Tween broken = TweenLampColor(tweens, brittle, {1, 1, 1, 1}, 0.5f).SetEase(engine::Ease::Linear);
    Lamp& other = MakeLamp("other");
    TweenLampColor(tweens, other, {1, 1, 1, 1}, 0.5f);
    // With a linear ease over 32 frames, frame 16 writes 0.5 and frame 17 is past half way and
    // throws. The tween must end there: if it stayed active it would throw again in each later
    // frame and log more than the one error.
    Frames(FramesFor(0.5f));
    EXPECT_FALSE(broken.IsActive());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("'brittle' Lamp.TweenSetter failed: bulb blew"));
    EXPECT_NEAR(brittle.color.r, 0.5f, 0.05f) << "written until it threw";
    EXPECT_EQ(other.color, glm::vec4(1.0f)) << "the other tween goes on";
}

} // namespace
