/*
 * Checks the path of player input: a source hands out events for a frame, a feed passes them into
 * the input state, and a recording keeps them as text for an identical replay. The state tests
 * call BeginFrame and then Apply by hand, since the per-frame flags depend on that order. The
 * recording tests share one sample, which is also the script of the fake live source. The SDL test
 * pushes raw events into SDL's queue and checks what the source makes of them.
 */
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputRecording.h"
#include "engine/input/InputState.h"
#include "engine/input/SdlInputSource.h"
#include "support/TempDir.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using engine::InputEvent;
using engine::InputEventKind;
using engine::Key;

InputEvent Down(glm::vec2 p, int id = 0) {
    return InputEvent::Pointer(InputEventKind::PointerDown, id, p);
}
InputEvent Move(glm::vec2 p, int id = 0) {
    return InputEvent::Pointer(InputEventKind::PointerMove, id, p);
}
InputEvent Up(glm::vec2 p, int id = 0) {
    return InputEvent::Pointer(InputEventKind::PointerUp, id, p);
}

TEST(InputStateTest, DownUpAndHeldFollowTheFramesTheyHappenedIn) {
    struct Frame {
        std::vector<InputEvent> events;
        bool down, up, held;
        glm::vec2 position, delta;
    };
    // One state runs through all rows, so each starts where the last ended. A press sets the
    // position without adding to delta, while moves add up: from (10, 20), steps of (5, 0) and (3,
    // 4) give (8, 4). In the last row press and release share a frame, so down and up are both
    // true, held is false, and delta is the (1, 1) between them.
    const Frame frames[] = {
        {{Move({5, 5})}, false, false, false, {5, 5}, {5, 5}},
        {{Down({10, 20})}, true, false, true, {10, 20}, {0, 0}},
        {{}, false, false, true, {10, 20}, {0, 0}},
        {{Move({15, 20}), Move({18, 24})}, false, false, true, {18, 24}, {8, 4}},
        {{Up({18, 24})}, false, true, false, {18, 24}, {0, 0}},
        {{}, false, false, false, {18, 24}, {0, 0}},
        {{Down({1, 1}), Up({2, 2})}, true, true, false, {2, 2}, {1, 1}},
    };
    engine::InputState state;
    int index = 0;
    for (const Frame& f : frames) {
        // Ends the previous frame's down, up and delta, so it must run before the new events, even
        // in a frame that has none.
        state.BeginFrame();
        for (const InputEvent& e : f.events)
            state.Apply(e);
        SCOPED_TRACE(index++);
        EXPECT_EQ(state.GetPointerDown(), f.down);
        EXPECT_EQ(state.GetPointerUp(), f.up);
        EXPECT_EQ(state.GetPointer(), f.held);
        EXPECT_EQ(state.pointerPosition(), f.position);
        EXPECT_EQ(state.primary().delta, f.delta);
    }
}

TEST(InputStateTest, TouchesKeepTheirSlotsUntilTheFrameAfterTheyWentUp) {
    engine::InputState state;
    state.BeginFrame();
    state.Apply(Down({1, 1}, 0));
    state.Apply(Down({9, 9}, 3));
    EXPECT_EQ(state.touchCount(), 2u);
    state.BeginFrame();
    state.Apply(Up({9, 9}, 3));
    // A released pointer can still be found in the frame of its release, with the position where
    // its press began. The next BeginFrame drops it.
    ASSERT_NE(state.FindPointer(3), nullptr);
    EXPECT_TRUE(state.FindPointer(3)->up);
    EXPECT_EQ(state.FindPointer(3)->pressPosition, glm::vec2(9, 9));
    state.BeginFrame();
    EXPECT_EQ(state.FindPointer(3), nullptr);
    EXPECT_EQ(state.touchCount(), 1u);
}

TEST(InputStateTest, ArrowsAndWasdSteerLikeTheJoystick) {
    engine::InputState state;
    state.BeginFrame();
    state.Apply(InputEvent::KeyEvent(InputEventKind::KeyDown, Key::W));
    state.Apply(InputEvent::KeyEvent(InputEventKind::KeyDown, Key::Right));
    EXPECT_TRUE(state.GetKeyDown(Key::W));
    EXPECT_EQ(state.KeyboardDirection(), glm::vec2(1, 1));
    state.BeginFrame();
    state.Apply(InputEvent::KeyEvent(InputEventKind::KeyUp, Key::W));
    // Right is still held from the first frame, so A cancels it in x, and releasing W takes y back
    // to 0.
    state.Apply(InputEvent::KeyEvent(InputEventKind::KeyDown, Key::A));
    EXPECT_FALSE(state.GetKeyDown(Key::W));
    EXPECT_TRUE(state.GetKeyUp(Key::W));
    EXPECT_EQ(state.KeyboardDirection(), glm::vec2(0, 0));
}

// The values cover what a text form could spoil: fractions that decimals only approximate, a tiny
// and a negative coordinate, two events in one frame, whose order counts, and a gap between
// frames.
engine::InputRecording SampleRecording() {
    engine::InputRecording r;
    r.Add(1, Down({100.125f, 200.0f}));
    r.Add(2, Move({133.333336f, 0.1f}));
    r.Add(2, InputEvent::KeyEvent(InputEventKind::KeyDown, Key::Left));
    r.Add(9, Up({-3.0f, 1e-7f}));
    return r;
}

TEST(InputRecordingTest, TextRoundTripIsExact) {
    const engine::InputRecording original = SampleRecording();
    const auto read = engine::InputRecording::FromText(original.ToText(), "sample");
    ASSERT_TRUE(read);
    // Compared without tolerance, because an identical replay needs the same floats back.
    EXPECT_EQ(read->events(), original.events());
}

TEST(InputRecordingTest, MalformedFileIsOneLineNamingTheLine) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", "rec:1: empty file"},
        {"plumbrook.inputs 1\n", "rec:1: not an input recording"},
        {"plumbrook.input 2\n", "rec:1: unsupported input recording version 2"},
        {"plumbrook.input 1\n# c\n1 down 0 1 2\nx down 0 1 2\n", "rec:4: frame \"x\""},
        {"plumbrook.input 1\n5 down 0 1 2\n3 up 0 1 2\n", "rec:3: frame 3 comes after frame 5"},
        {"plumbrook.input 1\n1 press 0 1 2\n", "rec:2: unknown event kind \"press\""},
        {"plumbrook.input 1\n1 down 0 1\n", "rec:2: a pointer event needs"},
        {"plumbrook.input 1\n1 down -2 1 2\n", "rec:2: pointer id \"-2\""},
        {"plumbrook.input 1\n1 down 0 nan 2\n", "rec:2: position is not two finite numbers"},
        {"plumbrook.input 1\n1 down 0 1 2 3 4 5\n", "rec:2: a pointer event needs"},
        {"plumbrook.input 1\n1 keydown Q\n", "rec:2: unknown key \"Q\""},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        EXPECT_FALSE(engine::InputRecording::FromText(c.text, "rec")) << c.text;
        // Exactly one line, so a fault must not set off follow-up messages.
        ASSERT_EQ(log.Lines().size(), 1u) << c.text;
        EXPECT_NE(log.Lines()[0].text.find(c.expected), std::string::npos) << log.Lines()[0].text;
    }
}

TEST(InputRecordingTest, MissingFileIsReported) {
    engine::LogCapture log;
    EXPECT_FALSE(engine::InputRecording::Load("/nonexistent/input.rec"));
    EXPECT_TRUE(
        log.Contains("/nonexistent/input.rec: cannot be opened; the input recording is not replayed"));
}

// A source that hands out a fixed script, as a live platform would.
class ScriptSource final : public engine::InputSource {
public:
    // Hands out the events whose frame equals the one asked for, in script order. A run has to
    // reach frame 9 to deliver the whole sample; the test below makes 12 steps.
    void Poll(uint64_t frame, std::vector<InputEvent>& out) override {
        for (const engine::RecordedInput& r : script.events())
            if (r.frame == frame)
                out.push_back(r.event);
    }
    engine::InputRecording script = SampleRecording();
};

TEST(InputFeedTest, RecordingALiveRunAndReplayingItFromAFileGivesTheSameFrames) {
    test::TempDir dir("input");
    // The live and the replayed run share this code, each with a fresh scene and state, so only
    // the source differs. The lambda returns by value, so the recording outlives the local feed.
    auto runFrames = [](engine::InputSource& source, std::vector<glm::vec2>& seen) {
        engine::Scene scene;
        engine::InputState state;
        engine::InputFeed feed(state, source);
        feed.StartRecording();
        scene.AddSystem(engine::FrameStage::Input, feed);
        for (int i = 0; i < 12; ++i) {
            scene.Step(1.0f / 60.0f);
            seen.push_back(state.pointerPosition());
        }
        return feed.recording();
    };
    ScriptSource live;
    std::vector<glm::vec2> liveSeen;
    const engine::InputRecording recorded = runFrames(live, liveSeen);
    EXPECT_EQ(recorded.events(), live.script.events());
    ASSERT_TRUE(recorded.Save(dir.Path() / "run.rec"));

    auto loaded = engine::InputRecording::Load(dir.Path() / "run.rec");
    ASSERT_TRUE(loaded);
    engine::RecordedInputSource replay(std::move(*loaded));
    std::vector<glm::vec2> replaySeen;
    runFrames(replay, replaySeen);
    EXPECT_EQ(replaySeen, liveSeen);
    EXPECT_TRUE(replay.finished());
}

TEST(SdlInputSourceTest, MouseAndFingersBecomePointersWithYUp) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Leftover events would show up in the exact list compared below.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); };
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 10;
    e.button.y = 30;
    push(e);
    e.button.which = SDL_TOUCH_MOUSEID; // the mouse echo of a touch is ignored
    push(e);
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 77;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    push(e);
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_d;
    push(e);

    engine::SdlInputSource source;
    source.SetScreenSize({200, 100});
    std::vector<InputEvent> events;
    source.Poll(1, events);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    // SDL counts y downwards, in pixels for the mouse and in fractions of the window for fingers.
    // At 200 by 100, mouse y 30 becomes 100 - 30 = 70, and the finger at (0.5, 0.25) becomes (100,
    // 75). Finger 77 gets pointer id 0.
    const std::vector<InputEvent> expected = {Down({10, 70}, 0), Down({100, 75}, 0),
                                              InputEvent::KeyEvent(InputEventKind::KeyDown, Key::D)};
    EXPECT_EQ(events, expected);
}

} // namespace
