// What each tween kind does to its target: the shapes the game relies on (punch ends on its
// start, jump arc height, the shorter way round) and the targets that are not transforms.

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenTestSupport.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformTweens.h"

#include <glm/gtc/quaternion.hpp>

namespace {

using namespace tween_test;

// Two tweens run on one transform at the same time. Values half way are compared with a tolerance,
// while ends are compared exactly, because a finished tween must land on its end value and not
// merely near it.
TEST_F(TweenTest, MoveScaleAndAxisReachTheirEndsAfterTheirDuration) {
    engine::Transform& t = MakeObject("moved");
    t.SetPosition({1, 2, 3});
    tweens.Move(t, {5, 2, 3}, 0.5f).SetEase(engine::Ease::Linear);
    tweens.Scale(t, {2, 2, 2}, 0.25f).SetEase(engine::Ease::Linear);
    Frames(FramesFor(0.25f));
    // Half of the 0.5 s has passed, so x has gone from 1 half way to 5, which is 3; the scale
    // tween lasts 0.25 s and is already at its end.
    EXPECT_NEAR(t.position().x, 3.0f, 1e-5f);
    EXPECT_EQ(t.localScale(), glm::vec3(2.0f));
    Frames(FramesFor(0.25f));
    EXPECT_EQ(t.position(), glm::vec3(5, 2, 3));
    // Axis 1 is y: only that coordinate goes from 2 to 7, and x and z must stay as the first move
    // left them.
    tweens.MoveAxis(t, 1, 7.0f, 0.5f);
    Frames(FramesFor(0.5f));
    EXPECT_EQ(t.position(), glm::vec3(5, 7, 3));
    EXPECT_EQ(tweens.activeCount(), 0);
}

// A UI element is laid out by its anchored position, which its Transform does not hold.
TEST_F(TweenTest, AnAnchoredMoveStartsWhereTheElementIsAndStopsWithItsTarget) {
    auto& rect = MakeObject("icon").gameObject().AddComponent<engine::RectTransform>();
    rect.SetAnchoredPosition({100, -40});
    engine::MoveAnchored(tweens, rect, {300, 60}, 0.5f).SetEase(engine::Ease::Linear);
    rect.SetAnchoredPosition({200, 20}); // before the first update: the tween starts from here
    Frames(FramesFor(0.25f));
    // Half way from (200, 20) to (300, 60) is (250, 40). A start taken when the tween was made, at
    // (100, -40), would give (200, 10) instead.
    EXPECT_LT(glm::length(rect.anchoredPosition() - glm::vec2(250, 40)), 1e-3f);
    EXPECT_EQ(rect.transform().localPosition(), glm::vec3(0.0f));
    Frames(FramesFor(0.25f));
    EXPECT_EQ(rect.anchoredPosition(), glm::vec2(300, 60));

    engine::MoveAnchored(tweens, rect, {0, 0}, 0.5f);
    Frames(2);
    // The count is 1 because the first move has already ended and no longer belongs to the
    // element.
    EXPECT_EQ(tweens.KillTweensOf(rect), 1);
    // Read after the kill, so what is checked is that no later frame moves the element, although
    // the killed tween had most of its time left.
    const glm::vec2 stopped = rect.anchoredPosition();
    Frames(FramesFor(0.5f));
    EXPECT_EQ(rect.anchoredPosition(), stopped);
}

TEST_F(TweenTest, PunchScaleSwingsAroundItsStartAndEndsExactlyThere) {
    struct Case {
        int vibrato;
        float elasticity;
        float duration;
    };
    // The cases differ in how many swings fit: vibrato times duration is 5, 0.625, 5 and 0.5.
    const Case cases[] = {{10, 1.0f, 0.5f}, {5, 0.25f, 0.125f}, {5, 0.0f, 1.0f}, {1, 1.0f, 0.5f}};
    for (const Case& c : cases) {
        engine::Transform& t = MakeObject("punched");
        t.SetLocalScale({2, 2, 2});
        tweens.PunchScale(t, {0.5f, 0.5f, 0.5f}, c.duration, c.vibrato, c.elasticity)
            .SetEase(engine::Ease::Linear);
        float highest = 2.0f;
        float lowest = 2.0f;
        for (int i = 0; i < FramesFor(c.duration); ++i) {
            // Stepping one frame at a time is needed to see the extremes; running the whole
            // duration in one call would show only the end, where the scale is back at 2.
            Frames(1);
            highest = std::max(highest, t.localScale().x);
            lowest = std::min(lowest, t.localScale().x);
        }
        EXPECT_EQ(t.localScale(), glm::vec3(2.0f)) << c.vibrato << "/" << c.elasticity;
        // The punch of 0.5 on a scale of 2 may reach 2.5 at most. The lower bound is looser
        // because the peak is damped and is seen only at whole frames.
        EXPECT_GT(highest, 2.3f);
        EXPECT_LE(highest, 2.5f);
        // Without elasticity the scale never drops below its start. Otherwise a swing below is
        // expected only where vibrato times duration is at least 2, which here is just the first
        // case; the two short punches are left unchecked.
        if (c.elasticity == 0.0f) {
            EXPECT_EQ(lowest, 2.0f);
        } else if (static_cast<float>(c.vibrato) * c.duration >= 2.0f) {
            EXPECT_LT(lowest, 2.0f);
        }
    }
}

TEST_F(TweenTest, JumpArcPeaksAtItsPowerAboveTheStraightLine) {
    struct Case {
        float power;
        int jumps;
    };
    const Case cases[] = {{1.0f, 1}, {2.5f, 1}, {1.0f, 3}};
    for (const Case& c : cases) {
        engine::Transform& t = MakeObject("jumper");
        t.SetPosition({0, 0, 0});
        // Linear, so the straight line at time s is at height 2 s.
        tweens.Jump(t, {4, 2, 0}, c.power, c.jumps, 1.0f).SetEase(engine::Ease::Linear);
        float highestAboveLine = 0.0f;
        int peaks = 0;
        float previous = 0.0f;
        bool rising = true;
        for (int i = 1; i <= FramesFor(1.0f); ++i) {
            Frames(1);
            // Subtracting the line's height at this frame leaves the arc alone, so the climb of 2
            // does not count towards the power.
            const float above = t.position().y - 2.0f * static_cast<float>(i) * kFrame;
            highestAboveLine = std::max(highestAboveLine, above);
            // A peak is counted at the first frame that falls after a rise. The flag then stays
            // false until the height grows again, so a long fall counts once and three jumps give
            // three peaks.
            if (rising && above < previous)
                ++peaks;
            rising = above >= previous;
            previous = above;
        }
        EXPECT_NEAR(highestAboveLine, c.power, 1e-3f);
        EXPECT_EQ(peaks, c.jumps);
        EXPECT_EQ(t.position(), glm::vec3(4, 2, 0));
    }
}

TEST_F(TweenTest, LocalRotationTurnsTheShorterWay) {
    engine::Transform& t = MakeObject("door");
    // From yaw 350 to yaw 10 is 20 degrees through 0, or 340 degrees the other way. Blending the
    // raw angles would take the long way.
    t.SetLocalRotation(glm::angleAxis(glm::radians(350.0f), glm::vec3(0, 1, 0)));
    tweens.RotateLocal(t, {0, 10, 0}, 1.0f).SetEase(engine::Ease::Linear);
    Frames(FramesFor(0.5f));
    // Half way the shorter way is yaw 0; the longer way would be yaw 180.
    EXPECT_NEAR(std::abs(glm::dot(t.localRotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-5f);
    Frames(FramesFor(0.5f));
    const glm::quat end = glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 1, 0));
    // A quaternion and its negative are the same rotation, so the absolute dot product is
    // compared: it is 1 when the rotations match, whichever sign the tween ends on.
    EXPECT_NEAR(std::abs(glm::dot(t.localRotation(), end)), 1.0f, 1e-6f);
}

TEST_F(TweenTest, MaterialFloatStartsFromTheBlockAndFloatSettersDriveAnyObject) {
    auto& surface = scene.CreateGameObject("surface").AddComponent<Surface>();
    const int cutoff = engine::NameToId("_CutoffThreshold");
    surface.block.SetFloat(cutoff, 1.0f);
    // Only the end value is passed, so the 0.5 expected half way shows that the start of 1 came
    // from the block. The gauge's tween is given both of its ends.
    tweens.MaterialFloat(surface, cutoff, 0.0f, 0.5f).SetEase(engine::Ease::Linear);
    auto& gauge = scene.CreateGameObject("gauge").AddComponent<Gauge>();
    tweens.Float<&Gauge::SetLevel>(gauge, 0.0f, 1.0f, 0.5f).SetEase(engine::Ease::Linear);
    Frames(FramesFor(0.25f));
    EXPECT_NEAR(surface.block.GetFloat(cutoff), 0.5f, 1e-5f);
    EXPECT_NEAR(gauge.level, 0.5f, 1e-5f);
    Frames(FramesFor(0.25f));
    EXPECT_EQ(surface.block.GetFloat(cutoff), 0.0f);
    EXPECT_EQ(gauge.level, 1.0f);
}

TEST_F(TweenTest, MaterialFloatOnARendererStartsFromItsMaterialAndReachesTheBlockItDrawsWith) {
    engine::Material dissolve("Plumbrook/LitCutout");
    const int cutoff = engine::NameToId("_CutoffThreshold");
    dissolve.SetFloat("_CutoffThreshold", 1.0f);
    engine::GameObject& object = scene.CreateGameObject("wall");
    object.AddComponent<engine::MeshFilter>();
    auto& renderer = object.AddComponent<engine::MeshRenderer>();
    renderer.SetSharedMaterial(&dissolve);
    tweens.MaterialFloat(renderer, cutoff, 0.0f, 0.5f).SetEase(engine::Ease::Linear);
    Frames(FramesFor(0.25f));
    ASSERT_TRUE(renderer.HasPropertyBlock()) << "the render system passes the block only when it has values";
    // The fallback of -1 lies outside the tween's range, so a value missing from the block cannot
    // pass for a tweened one.
    EXPECT_NEAR(renderer.propertyBlock().GetFloat(cutoff, -1.0f), 0.5f, 1e-5f)
        << "started from the material's 1";
    EXPECT_EQ(dissolve.GetFloat("_CutoffThreshold"), 1.0f) << "the shared material is left alone";
    Frames(FramesFor(0.25f));
    EXPECT_EQ(renderer.propertyBlock().GetFloat(cutoff, -1.0f), 0.0f);

    // The next tween starts from the block's value, which overrides the material's.
    tweens.MaterialFloat(renderer, cutoff, 1.0f, 0.5f).SetEase(engine::Ease::Linear);
    Frames(FramesFor(0.25f));
    // The block ended at 0 while the material still holds 1. Half way to 1 is 0.5 from the block,
    // but would be 1 if the tween had started from the material.
    EXPECT_NEAR(renderer.propertyBlock().GetFloat(cutoff, -1.0f), 0.5f, 1e-5f);
}

TEST(GroupedNumber, CommaEveryThreeDigits) {
    struct Case {
        int64_t value;
        const char* text;
    };
    // 999 and 1000 sit on either side of the first comma, and -1250 shows that the sign takes no
    // digit's place. INT64_MIN is the hard one: its magnitude is one more than int64_t can hold,
    // so it cannot simply be negated first.
    const Case cases[] = {{0, "0"},
                          {999, "999"},
                          {1000, "1,000"},
                          {1234567, "1,234,567"},
                          {-1250, "-1,250"},
                          {2147483647, "2,147,483,647"},
                          {INT64_MIN, "-9,223,372,036,854,775,808"}};
    for (const Case& c : cases) {
        engine::GroupedNumberBuffer buffer;
        EXPECT_EQ(engine::FormatGroupedNumber(c.value, buffer), c.text);
    }
}

TEST_F(TweenTest, CounterWritesGroupedNumbersOnlyWhenTheNumberChanges) {
    auto& label = scene.CreateGameObject("money").AddComponent<Label>();
    tweens.Counter(label, 1234000, 1234567, 1.0f);
    Frames(FramesFor(1.0f));
    EXPECT_EQ(label.text, "1,234,567");

    // Reset so that the writes of the first counter are not included in the count below.
    label.writes = 0;
    tweens.Counter(label, 0, 3, 1.0f).SetEase(engine::Ease::Linear);
    Frames(FramesFor(1.0f));
    EXPECT_EQ(label.text, "3");
    // The tween runs for many frames but writes once for each number shown. The first 0 counts,
    // since the label still held the earlier text.
    EXPECT_EQ(label.writes, 4); // 0, 1, 2, 3
}

TEST_F(TweenTest, TextTypesInWholeCharacters) {
    auto& label = scene.CreateGameObject("sign").AddComponent<Label>();
    // The text has five characters in six bytes, the accented letter taking two.
    tweens.Text(label, "Caf\xC3\xA9!", 1.0f).SetEase(engine::Ease::Linear);
    // At 0.8 s four of the five characters are due. Counting bytes would give 4.8, so four bytes,
    // and cut the accented letter in half. The extra frame moves the check past the exact
    // boundary.
    Frames(FramesFor(0.8f) + 1);
    EXPECT_EQ(label.text, "Caf\xC3\xA9"); // the two bytes of the accented letter arrive together
    Frames(FramesFor(0.2f));
    EXPECT_EQ(label.text, "Caf\xC3\xA9!");
}

} // namespace
