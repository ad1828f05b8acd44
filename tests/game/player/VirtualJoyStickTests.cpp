/*
 * Steps small scenes by hand with scripted input and checks the path from finger to body: the
 * joystick turns pointer movement into a screen direction, the control turns that into a world
 * direction using the main camera, and the force controller drives the body. Lock and open events
 * go through a static handler, which has to be emptied after each character is done with. The
 * shared drag data and the joystick images are tested apart from physics, and a recorded drag is
 * replayed to compare end positions.
 */
#include "engine/core/Scene.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputRecording.h"
#include "engine/input/InputState.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "events/EventCodes.h"
#include "events/LevelEventHandler.h"
#include "player/JoystickCharacterControl.h"
#include "player/VirtualJoyStick.h"
#include "player/VirtualJoyStickSharedData.h"
#include "support/TempDir.h"

#include <cstring>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace {

using engine::InputEvent;
using engine::InputEventKind;
using Tessmark::Template::JoystickCharacterControl;

// The player as the level has it: a joystick, a force-driven capsule body on a floor, the control.
struct Character {
    // The player is built inactive and switched on last, so its components become active only with
    // the joystick, drag size, body and controller in place. The drag size is handed over by
    // address and must outlive the character.
    Character(engine::Scene& scene, FloatVariable& dragSize) : world(scene) {
        engine::GameObject& floor = scene.CreateGameObject("floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>().SetSize({200, 1, 200});
        player = &scene.CreateGameObject("player");
        player->SetActive(false);
        engine::GameObject& bodyObject = scene.CreateGameObject("body", &player->transform());
        // The floor's top is at -0.5 + 0.5 = 0 and the capsule is 1.8 high, so a centre at 0.9
        // puts its foot exactly on the floor.
        bodyObject.transform().SetLocalPosition({0, 0.9f, 0});
        body = &bodyObject.AddComponent<engine::Rigidbody>();
        body->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
        auto& capsule = bodyObject.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(0.4f);
        capsule.SetHeight(1.8f);
        joystick = &player->AddComponent<VirtualJoyStick>();
        joystick->SetDragSize(&dragSize);
        controller = &player->AddComponent<Tessmark::ForceBasedCharacterController>();
        controller->rb = body;
        controller->speed = 3.0f;
        control = &player->AddComponent<JoystickCharacterControl>();
        control->SetJoystick(joystick);
        control->SetCharacterController(controller);
        player->SetActive(true);
    }
    engine::PhysicsWorld world;
    engine::GameObject* player = nullptr;
    engine::Rigidbody* body = nullptr;
    VirtualJoyStick* joystick = nullptr;
    Tessmark::ForceBasedCharacterController* controller = nullptr;
    JoystickCharacterControl* control = nullptr;
};

class JoystickTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.MakeCurrent();
        dragSize.SetValue(100.0f);
        character = std::make_unique<Character>(scene, dragSize);
        joystick = character->joystick;
        control = character->control;
        camera = &scene.CreateGameObject("camera").transform();
        // The camera has only a tag and a rotation, with no Camera component; the steering tests
        // need nothing more from it.
        camera->gameObject().SetTag("MainCamera");
        joystick->onDragging.Subscribe(
            engine::Delegate<void(glm::vec2)>::Lambda(this, [this](glm::vec2 d) { reported.push_back(d); }));
    }
    void TearDown() override { Orvelle::Events::LevelEventHandler::RemoveAllAction(); }

    // An empty list still steps the scene, with the pointer left as it was. At 1/50 s a frame
    // lasts one 0.02 s physics step.
    void Frame(std::initializer_list<InputEvent> events) {
        engine::Input().BeginFrame();
        for (const InputEvent& e : events)
            engine::Input().Apply(e);
        scene.Step(1.0f / 50.0f);
    }
    static InputEvent At(InputEventKind kind, float x, float y) {
        return InputEvent::Pointer(kind, 0, {x, y});
    }

    engine::ScopedInput input;
    engine::Scene scene;
    FloatVariable dragSize;
    // Declared after the scene and the drag size, so it is destroyed first: its physics world is
    // built on the one and its joystick was given the address of the other.
    std::unique_ptr<Character> character;
    VirtualJoyStick* joystick = nullptr;
    JoystickCharacterControl* control = nullptr;
    engine::Transform* camera = nullptr;
    std::vector<glm::vec2> reported;
};

TEST_F(JoystickTest, DirectionFollowsTheFingerAndTheAnchorTrailsAtTheDragRadius) {
    // The rows form one stroke and depend on their order. Direction is measured from the anchor,
    // not from the last position: 1450 is a move left from 1500 but still 50 to the right of the
    // anchor at 1400. At 1300 the finger is exactly 100 away, so the anchor does not move.
    struct Step {
        InputEventKind kind;
        float x;
        glm::vec2 expected;
        float anchorX;
    } steps[] = {
        {InputEventKind::PointerDown, 1000, {0, 0}, 1000},      // touch-down reports (0, 0)
        {InputEventKind::PointerMove, 1000, {0, 0}, 1000},      // holding still
        {InputEventKind::PointerMove, 1000.001f, {1, 0}, 1000}, // any movement is a full direction
        {InputEventKind::PointerMove, 1500, {1, 0}, 1400},      // the anchor trails 100 behind
        {InputEventKind::PointerMove, 1450, {1, 0}, 1400},      // back by 50: still right
        {InputEventKind::PointerMove, 1300, {-1, 0}, 1400},     // back by 150 more: left
        {InputEventKind::PointerUp, 1300, {0, 0}, 1400},        // release reports (0, 0) that frame
        {InputEventKind::PointerMove, 1200, {0, 0}, 1400},      // and after
    };
    for (const Step& s : steps) {
        reported.clear();
        Frame({At(s.kind, s.x, 500)});
        ASSERT_EQ(reported.size(), 1u) << "once per frame";
        EXPECT_EQ(reported[0], s.expected) << "at x " << s.x;
        EXPECT_FLOAT_EQ(joystick->previousMousePosition().x, s.anchorX) << "at x " << s.x;
    }
}

TEST_F(JoystickTest, ScreenUpSteersAlongTheCameraFlattenedForward) {
    struct Case {
        float yawDegrees, pitchDegrees;
        glm::vec3 expected;
    } cases[] = {{0, 0, {0, 0, 1}}, {90, 0, {1, 0, 0}}, {90, 50, {1, 0, 0}}, {180, 0, {0, 0, -1}}};
    // Pitch is applied before yaw, so at yaw 90 and pitch 50 the camera's forward is about (0.64,
    // -0.77, 0). Dropping y and scaling back to length 1 gives (1, 0, 0), the same as without
    // pitch; without the scaling x would be 0.64.
    for (const Case& c : cases) {
        camera->SetRotation(glm::quat(glm::radians(glm::vec3(c.pitchDegrees, c.yawDegrees, 0))));
        Frame({At(InputEventKind::PointerDown, 500, 500)});
        Frame({At(InputEventKind::PointerMove, 500, 600)});
        Frame({}); // the direction reaches the mover at the next physics step
        EXPECT_NEAR(control->normalizedDrag().x, c.expected.x, 1e-5f)
            << c.yawDegrees << " " << c.pitchDegrees;
        EXPECT_NEAR(control->normalizedDrag().y, 0.0f, 1e-6f);
        EXPECT_NEAR(control->normalizedDrag().z, c.expected.z, 1e-5f)
            << c.yawDegrees << " " << c.pitchDegrees;
        EXPECT_EQ(control->movingBlend(), 1.0f);
        // The release lets the next case start from a fresh press and anchor.
        Frame({At(InputEventKind::PointerUp, 500, 600)});
    }
}

TEST_F(JoystickTest, LockingStopsTheCharacterAndOpeningRestoresSteering) {
    using Orvelle::Events::LevelEventHandler;
    using Orvelle::Events::PlayerEventCode;
    Frame({At(InputEventKind::PointerDown, 500, 500)});
    // Thirty frames are 0.6 s, time for the body to gain speed toward the controller's 3; the
    // check asks for more than 2.
    for (int i = 0; i < 30; ++i)
        Frame({At(InputEventKind::PointerMove, 700.0f + static_cast<float>(i), 500)});
    EXPECT_GT(character->body->velocity().x, 2.0f) << "running right";
    LevelEventHandler::Invoke(PlayerEventCode::OnLockControl);
    // Read before another frame runs, so the lock must clear both the drag and the controller's
    // target at once; a target left set would go on driving the body.
    EXPECT_EQ(control->normalizedDrag(), glm::vec3(0.0f));
    EXPECT_EQ(character->controller->targetXZVelocity, glm::vec3(0.0f))
        << "a locked character does not keep running";
    for (int i = 0; i < 30; ++i)
        Frame({At(InputEventKind::PointerMove, 730.0f + 20.0f * static_cast<float>(i), 500)});
    EXPECT_NEAR(character->body->velocity().x, 0.0f, 0.05f) << "drags move nothing while locked";
    EXPECT_EQ(control->movingBlend(), 0.0f);
    LevelEventHandler::Invoke(PlayerEventCode::OnOpenControl);
    // These moves belong to the same press as before the lock, so steering returns without a new
    // touch.
    for (int i = 0; i < 30; ++i)
        Frame({At(InputEventKind::PointerMove, 1400.0f + static_cast<float>(i), 500)});
    EXPECT_GT(character->body->velocity().x, 2.0f);
}

TEST_F(JoystickTest, ArrowsAndWasdSteerWhileNothingIsDragged) {
    engine::Input().BeginFrame();
    engine::Input().Apply(InputEvent::KeyEvent(InputEventKind::KeyDown, engine::Key::D));
    engine::Input().Apply(InputEvent::KeyEvent(InputEventKind::KeyDown, engine::Key::Up));
    reported.clear();
    scene.Step(1.0f / 50.0f);
    ASSERT_EQ(reported.size(), 1u);
    // D gives (1, 0) and Up gives (0, 1); the sum is scaled to length 1, so each part is the
    // square root of 0.5, about 0.707.
    EXPECT_NEAR(reported[0].x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(reported[0].y, std::sqrt(0.5f), 1e-6f);
}

class FixedSource final : public VirtualJoyStickSharedData::Source {
public:
    glm::vec3 GetCurrent() const override { return current; }
    glm::vec3 GetMouseDown() const override { return down; }
    bool GetDragging() const override { return dragging; }
    glm::vec3 current{0.0f}, down{0.0f};
    bool dragging = true;
};

TEST(VirtualJoyStickSharedDataTest, KnobAndNormalizedDragWithAndWithoutClamp) {
    // The radius is 200, which the data has without being told. A drag from 100 to 500 is 400
    // long: clamped, the knob stops at 100 + 200 = 300 and the normalized drag is 1; unclamped
    // they are 500 and 400 / 200 = 2. A drag of zero length must give zero. With dragging off, the
    // knob position is not clamped and the normalized drag is zero.
    struct Case {
        bool clamp;
        bool dragging;
        glm::vec3 down, current, knob, normalized;
    } cases[] = {
        {true, true, {100, 100, 0}, {500, 100, 0}, {300, 100, 0}, {1, 0, 0}},
        {false, true, {100, 100, 0}, {500, 100, 0}, {500, 100, 0}, {2, 0, 0}},
        {true, true, {100, 100, 0}, {200, 100, 0}, {200, 100, 0}, {0.5f, 0, 0}},
        {true, true, {100, 100, 0}, {100, 100, 0}, {100, 100, 0}, {0, 0, 0}},
        {true, false, {100, 100, 0}, {500, 100, 0}, {500, 100, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        VirtualJoyStickSharedData data;
        EXPECT_FALSE(data.Dragging()) << "no source: not dragging";
        EXPECT_EQ(data.CurrentMouse(), glm::vec3(0.0f));
        FixedSource source;
        source.down = c.down;
        source.current = c.current;
        source.dragging = c.dragging;
        data.Clamp = c.clamp;
        data.SetSource(&source);
        EXPECT_EQ(data.ClampedCurrentMouse(), c.knob);
        EXPECT_EQ(data.NormalizedDrag(), c.normalized);
    }
}

TEST(VirtualJoyStickVisualTest, BaseAndKnobShowOnlyWhileDraggingInCanvasUnits) {
    engine::ScopedInput input;
    engine::Scene scene;
    engine::Canvas::SetScreenSize({540, 960});
    engine::GameObject& root = scene.CreateGameObject("canvas");
    // Kept inactive until the data and both images are set, so the source and the visual do not
    // become active with missing references.
    root.SetActive(false);
    root.AddComponent<engine::RectTransform>();
    root.AddComponent<engine::Canvas>();
    root.AddComponent<engine::CanvasScaler>().SetReferenceResolution({1080, 1920});
    VirtualJoyStickSharedData data;
    auto& source = root.AddComponent<PointerJoystickSource>();
    source.SetData(&data);
    auto image = [&](const char* name) -> engine::Image& {
        engine::GameObject& o = scene.CreateGameObject(name, &root.transform());
        o.AddComponent<engine::RectTransform>();
        return o.AddComponent<engine::Image>();
    };
    engine::Image& base = image("base");
    engine::Image& knob = image("knob");
    auto& visual = root.AddComponent<VirtualJoyStickVisual>();
    visual.SetData(&data);
    visual.SetImages(&base, &knob);
    root.SetActive(true);
    auto frame = [&](InputEventKind kind, glm::vec2 p) {
        engine::Input().BeginFrame();
        engine::Input().Apply(InputEvent::Pointer(kind, 0, p));
        scene.Step(1.0f / 60.0f);
    };
    frame(InputEventKind::PointerMove, {10, 10});
    EXPECT_FALSE(base.enabled());
    frame(InputEventKind::PointerDown, {100, 100});
    frame(InputEventKind::PointerMove, {400, 100});
    EXPECT_TRUE(base.enabled() && knob.enabled());
    auto* baseRect = base.gameObject().GetComponent<engine::RectTransform>();
    auto* knobRect = knob.gameObject().GetComponent<engine::RectTransform>();
    EXPECT_EQ(baseRect->anchorMin(), glm::vec2(0.0f));
    EXPECT_EQ(baseRect->anchoredPosition(), glm::vec2(200, 200)) << "screen pixels over a 0.5 scale factor";
    // The pointer at 400 is 300 pixels from the press at 100; held to 200 it counts as 300, and
    // 300 / 0.5 = 600. The base stays at the press point here, even with the pointer past the
    // radius.
    EXPECT_EQ(knobRect->anchoredPosition(), glm::vec2(600, 200)) << "the knob stops at the 200-pixel radius";
    frame(InputEventKind::PointerUp, {400, 100});
    EXPECT_FALSE(base.enabled() || knob.enabled());
    engine::Canvas::SetScreenSize({1080, 1920});
}

// A drag recorded from a run, replayed headless: the physics character crosses the floor and ends
// at the same position, bit for bit, every time.
TEST(JoystickReplayTest, ARecordedDragSteersTheCharacterToTheSamePositionEveryRun) {
    // Each run builds its own input, scene and character; only the source comes from outside. The
    // recording is copied out only when the caller passes a place for it.
    auto run = [](engine::InputSource& source, engine::InputRecording* record) {
        engine::ScopedInput input;
        // Made before the scene, so it is still there while the scene's objects go.
        engine::InputFeed feed(engine::Input(), source);
        engine::Scene scene;
        scene.MakeCurrent();
        FloatVariable dragSize;
        dragSize.SetValue(80.0f);
        Character character(scene, dragSize);
        engine::GameObject& camera = scene.CreateGameObject("camera");
        camera.SetTag("MainCamera");
        camera.transform().SetRotation(glm::quat(glm::radians(glm::vec3(55.0f, 30.0f, 0.0f))));
        // Recording starts before the feed joins the scene, so the first frame is captured too.
        feed.StartRecording();
        scene.AddSystem(engine::FrameStage::Input, feed);
        for (int frame = 0; frame < 240; ++frame)
            scene.Step(1.0f / 60.0f);
        // Drops this run's handlers while its objects still exist, so the next run starts with
        // none.
        Orvelle::Events::LevelEventHandler::RemoveAllAction();
        if (record)
            *record = feed.recording();
        return character.body->transform().position();
    };
    // The live run: a finger circling, with pauses, as a player would drag.
    class CirclingFinger final : public engine::InputSource {
    public:
        void Poll(uint64_t frame, std::vector<InputEvent>& out) override {
            const float t = static_cast<float>(frame) / 60.0f;
            const glm::vec2 p(540.0f + 150.0f * std::sin(t * 1.7f),
                              600.0f + 120.0f * std::sin(t * 0.9f + 0.3f));
            // Presses and releases are tested before the silence on every third frame, because 120
            // and 150 are multiples of 3 and would otherwise send nothing. The position depends on
            // the frame number alone.
            if (frame == 10 || frame == 150)
                out.push_back(InputEvent::Pointer(InputEventKind::PointerDown, 0, p));
            else if (frame == 120 || frame == 230)
                out.push_back(InputEvent::Pointer(InputEventKind::PointerUp, 0, p));
            else if (frame % 3 != 0)
                out.push_back(InputEvent::Pointer(InputEventKind::PointerMove, 0, p));
        }
    } finger;
    engine::InputRecording recorded;
    const glm::vec3 live = run(finger, &recorded);
    // The body starts at (0, 0.9, 0), already 0.9 from the origin, so passing 1.0 at that height
    // takes a sideways shift of about 0.44.
    EXPECT_GT(glm::length(live), 1.0f) << "the drag moved the character";

    test::TempDir dir("replay");
    ASSERT_TRUE(recorded.Save(dir.Path() / "drag.rec"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto loaded = engine::InputRecording::Load(dir.Path() / "drag.rec");
        ASSERT_TRUE(loaded);
        engine::RecordedInputSource replay(std::move(*loaded));
        const glm::vec3 replayed = run(replay, nullptr);
        // Comparing bytes leaves no tolerance: even 0 and -0 would count as different.
        EXPECT_EQ(std::memcmp(&replayed, &live, sizeof live), 0)
            << "run " << attempt << ": " << replayed.x << "," << replayed.z << " vs " << live.x << ","
            << live.z;
    }

    // The recording shipped with the tests, made the same way.
    auto shipped = engine::InputRecording::Load(std::filesystem::path(PLUMBROOK_TEST_FIXTURES) /
                                                "input/joystick_drag.rec");
    ASSERT_TRUE(shipped);
    glm::vec3 first{};
    for (int attempt = 0; attempt < 2; ++attempt) {
        engine::RecordedInputSource replay(*shipped);
        const glm::vec3 end = run(replay, nullptr);
        // No expected position is stored: the first run sets the reference, and only the second is
        // a real comparison.
        if (attempt == 0)
            first = end;
        EXPECT_EQ(std::memcmp(&end, &first, sizeof end), 0);
    }
    EXPECT_GT(glm::length(first), 1.0f);
}

} // namespace
