/*
 * Drives panels that fade or slide in and out through scene steps, and checks their position or
 * alpha together with the order of the events they raise. The fixtures build each panel inactive,
 * set it up, activate it and then attach a log that gathers all events in one string. Most steps
 * last 0.1 s against a one second animation, so a frame count reads as tenths of the way. The last
 * test is separate from the panels: it turns a bar towards the main camera and checks that the
 * turning stops when nothing moves.
 */
#include "engine/core/Scene.h"
#include "ui/VisibilityControllers.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using Tessmark::CanvasGroupVisibility;
using Tessmark::RectTransformTween;

// Writes the events of a controller into one string, so a single comparison checks which were
// raised, how often and in what order. The subscriptions hold a pointer to the log, so it must
// stay at its address after Watch.
struct NotificationLog {
    void Watch(Tessmark::IUIVisibilityController& c) {
        c.GetOnStartShowEvent().Subscribe(
            engine::Delegate<void()>::Lambda(this, [this] { text += "startShow "; }));
        c.GetOnEndShowEvent().Subscribe(
            engine::Delegate<void()>::Lambda(this, [this] { text += "endShow "; }));
        c.GetOnStartHideEvent().Subscribe(
            engine::Delegate<void()>::Lambda(this, [this] { text += "startHide "; }));
        c.GetOnEndHideEvent().Subscribe(
            engine::Delegate<void()>::Lambda(this, [this] { text += "endHide "; }));
    }
    std::string text;
};

class VisibilityTest : public ::testing::Test {
protected:
    void SetUp() override { scene.MakeCurrent(); }
    // The panel stays inactive until Setup has supplied the container, the group and the starting
    // state, so the component does not come to life half configured. The log is attached last and
    // so records nothing from start-up.
    CanvasGroupVisibility& Fader(float animationTime, bool shown) {
        engine::GameObject& panel = scene.CreateGameObject("panel");
        panel.SetActive(false);
        group = &panel.AddComponent<engine::CanvasGroup>();
        container = &scene.CreateGameObject("content", &panel.transform());
        auto& fader = panel.AddComponent<CanvasGroupVisibility>();
        fader.Setup(container, group, animationTime, shown);
        panel.SetActive(true);
        log.Watch(fader);
        return fader;
    }
    void Frames(int n, float delta = 0.1f) {
        for (int i = 0; i < n; ++i)
            scene.Step(delta);
    }
    engine::Scene scene;
    engine::CanvasGroup* group = nullptr;
    engine::GameObject* container = nullptr;
    NotificationLog log;
};

// Three steps of a 1 s hide bring alpha from 1 to 0.7. Show climbs back from there, so four steps
// are enough where a fade from zero would need ten. A turned fade raises neither endHide nor
// startShow.
TEST_F(VisibilityTest, AShowDuringAHideTurnsTheSameFadeAround) {
    CanvasGroupVisibility& fader = Fader(1.0f, true);
    fader.Hide();
    EXPECT_EQ(log.text, "startHide ");
    Frames(3);
    EXPECT_NEAR(group->alpha(), 0.7f, 1e-5f);
    fader.Show();
    Frames(4);
    EXPECT_EQ(group->alpha(), 1.0f);
    EXPECT_EQ(log.text, "startHide endShow ");
    EXPECT_FALSE(fader.isFading());
}

TEST_F(VisibilityTest, FadesEndWithTheContainerSwitchedAndZeroTimeIsOneStep) {
    // An animation time of zero must not lead to a division by zero or a fade that hangs: one step
    // covers the whole way.
    CanvasGroupVisibility& fader = Fader(0.0f, false);
    EXPECT_FALSE(container->activeSelf());
    fader.Show();
    Frames(1);
    EXPECT_EQ(group->alpha(), 1.0f);
    EXPECT_TRUE(container->activeSelf());
    EXPECT_EQ(log.text, "startShow endShow ");
    fader.Hide();
    Frames(1);
    EXPECT_FALSE(container->activeSelf());
    EXPECT_EQ(log.text, "startShow endShow startHide endHide ");
}

// An inactive panel gets no updates, so a fade on it could not advance. Show applies the end state
// within the call and still raises both events. The container's own active flag is checked, which
// does not depend on its inactive parent.
TEST_F(VisibilityTest, ShowOnAnInactivePanelAppliesAtOnce) {
    CanvasGroupVisibility& fader = Fader(1.0f, false);
    fader.gameObject().SetActive(false);
    fader.Show();
    EXPECT_EQ(group->alpha(), 1.0f);
    EXPECT_TRUE(container->activeSelf());
    EXPECT_EQ(log.text, "startShow endShow ");
}

TEST_F(VisibilityTest, AFadeCutOffByDeactivationDoesNotStickThePanel) {
    CanvasGroupVisibility& fader = Fader(1.0f, true);
    fader.Hide();
    Frames(2);
    // Switching the panel off in mid fade must also clear the fading state. If it stayed set, the
    // next Hide could be taken for one already under way and do nothing.
    fader.gameObject().SetActive(false);
    fader.gameObject().SetActive(true);
    EXPECT_FALSE(fader.isFading());
    fader.Hide();
    // Ten steps cover a whole 1 s fade, so the hide finishes from whatever alpha the interruption
    // left.
    Frames(10);
    EXPECT_EQ(group->alpha(), 0.0f) << "the new hide ran to its end";
    EXPECT_FALSE(container->activeSelf());
}

// The immediate calls take effect without a step. Both directions are checked, because a group
// left non-interactable would show a panel that ignores input.
TEST_F(VisibilityTest, ImmediateCallsSetInteractabilityAndRaiseNothing) {
    CanvasGroupVisibility& fader = Fader(1.0f, true);
    fader.HideImmediately();
    EXPECT_FALSE(group->interactable());
    EXPECT_FALSE(container->activeSelf());
    fader.ShowImmediately();
    EXPECT_TRUE(group->interactable());
    EXPECT_EQ(log.text, "");
}

class SlideTest : public VisibilityTest {
protected:
    // Shown is anchored position zero, hidden is 400 below it. Each call points `rect` at the
    // newest slider, so a test with two has to keep the first one itself.
    RectTransformTween& Slider(bool shown) {
        engine::GameObject& panel = scene.CreateGameObject("panel");
        panel.SetActive(false);
        rect = &panel.AddComponent<engine::RectTransform>();
        auto& slider = panel.AddComponent<RectTransformTween>();
        slider.Setup(rect, {0, -400}, 1.0f, shown);
        panel.SetActive(true);
        log.Watch(slider);
        return slider;
    }
    engine::RectTransform* rect = nullptr;
};

TEST_F(SlideTest, HalfASlideSitsHalfWayAndAShowReversesWithoutAStart) {
    RectTransformTween& slider = Slider(true);
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(0, 0));
    slider.Hide();
    // Five of ten steps: half of 400 is 200 down. The way back needs five as well, and the sixth
    // makes up for rounding, so the end can be compared exactly.
    Frames(5);
    EXPECT_NEAR(rect->anchoredPosition().y, -200.0f, 1e-3f);
    slider.Show();
    Frames(6);
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(0, 0));
    EXPECT_EQ(log.text, "startHide endShow ");
}

TEST_F(SlideTest, ShowWhileShownOnlyEnds) {
    RectTransformTween& slider = Slider(true);
    // Already at its target, the slider raises endShow within the call, with no startShow and no
    // step needed.
    slider.Show();
    EXPECT_EQ(log.text, "endShow ");
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(0, 0));
    slider.HideImmediately();
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(0, -400));
    EXPECT_EQ(log.text, "endShow ");
}

TEST_F(SlideTest, ComposedControllersActTogetherAndAnEmptyListHasNoEvents) {
    RectTransformTween& a = Slider(true);
    engine::RectTransform* first = rect;
    Slider(true);
    auto& composed =
        scene.CreateGameObject("both").AddComponent<Tessmark::ComposeCanvasElementVisibilityController>();
    // The events are those of a member controller, so an empty list has none to return and throws.
    EXPECT_THROW(composed.GetOnEndShowEvent(), std::logic_error);
    composed.Add(a.gameObject());
    // An object without a controller sits between two that have one and must not keep the second
    // from being driven.
    composed.Add(scene.CreateGameObject("no controller"));
    composed.Add(rect->gameObject());
    composed.HideImmediately();
    EXPECT_EQ(first->anchoredPosition(), glm::vec2(0, -400));
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(0, -400));
    // Compares addresses: the composed controller returns the event of its first member itself, so
    // a subscriber hears that member and not one event per member.
    EXPECT_EQ(&composed.GetOnEndShowEvent(), &a.GetOnEndShowEvent());
    // Validation must leave a filled list working, which the next call shows.
    composed.OnValidate();
    composed.ShowImmediately();
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(0, 0));
}

} // namespace

namespace {

// A bar facing the main camera follows whatever moves, the camera or the bar's parent, and a
// still scene leaves its transform unchanged from frame to frame (nothing downstream sees a change).
TEST(FacingWithMainCam, FollowsTheCameraAndItsOwnParentAndLeavesAStillSceneAlone) {
    engine::Scene scene;
    scene.MakeCurrent();
    engine::GameObject& camera = scene.CreateGameObject("camera");
    camera.SetTag("MainCamera");
    camera.transform().SetPosition({0, 10, -10});
    engine::GameObject& room = scene.CreateGameObject("room");
    engine::GameObject& bar = scene.CreateGameObject("bar", &room.transform());
    bar.AddComponent<FacingWithMainCam>();
    // The expected rotation looks along the line from camera to bar and takes its up direction
    // from the camera. With the camera at (0, 10, -10) and the bar at zero, that line is (0, -10,
    // 10).
    const auto facing = [&] {
        const glm::vec3 forward = bar.transform().position() - camera.transform().position();
        return glm::quatLookAtLH(glm::normalize(forward), camera.transform().up());
    };
    const auto expectFacing = [&] {
        const glm::quat q = bar.transform().rotation();
        // A quaternion and its negative are the same rotation, hence the absolute value: 1 means
        // equal, whichever sign came out.
        EXPECT_NEAR(std::abs(glm::dot(q, facing())), 1.0f, 1e-5f);
    };
    scene.Step(1.0f / 60.0f);
    expectFacing();
    struct Case {
        const char* change;
        std::function<void()> apply;
    };
    // The changes add up, as nothing is reset between them. Turning the camera about its z axis
    // leaves both positions alone and changes only its up direction, so that case fails if the
    // roll is ignored.
    const Case cases[] = {
        {"camera moved",
         [&] {
             camera.transform().SetPosition({6, 8, -4});
         }},
        {"camera turned", [&] { camera.transform().SetRotation(glm::angleAxis(0.7f, glm::vec3(0, 0, 1))); }},
        {"parent moved",
         [&] {
             room.transform().SetPosition({-5, 0, 12});
         }},
        {"bar turned away", [&] { bar.transform().SetRotation(glm::quat(1, 0, 0, 0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.apply();
        scene.Step(1.0f / 60.0f);
        expectFacing();
        // Taken after the step that turned the bar. The next step finds nothing changed and must
        // not write the transform, since even writing an equal rotation could count as a change.
        const uint64_t stamp = bar.transform().changeStamp();
        scene.Step(1.0f / 60.0f);
        EXPECT_EQ(bar.transform().changeStamp(), stamp) << "a still scene is not turned again";
        expectFacing();
    }
}

} // namespace
