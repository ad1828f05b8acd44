// The host steps its scenes in order, renders every N frames, and carries objects kept across
// scenes (with their routines) through a level change.

#include "engine/core/FrameSystem.h"
#include "engine/core/Scene.h"
#include "engine/host/HeadlessRunner.h"
#include "engine/host/Host.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputState.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class Noter : public engine::Component {
public:
    // Must be set before the first update, and the list must outlive the scene, since OnDestroy
    // writes to it too. The tests therefore declare their lines before the host.
    Lines* lines = nullptr;
    void OnUpdate() override {
        // The count is that of the object's own scene, so "kept@1" and "level a@1" come from two
        // separate counters.
        lines->push_back(gameObject().name() + "@" + std::to_string(time().frameCount));
    }
    void OnDestroy() override { lines->push_back(gameObject().name() + " destroyed"); }
};

class CountingPlatform final : public engine::Platform {
public:
    // True for the first 99 polls and false from the 100th on, so a loop that ends on false cannot
    // run forever.
    bool PollEvents(uint64_t, std::vector<engine::InputEvent>&) override { return ++polls < 100; }
    bool deliversInput() const override { return false; }
    void Present() override { ++presents; }
    float FrameDelta() override { return 0.25f; }
    bool hasWindow() const override { return false; }
    int polls = 0;
    int presents = 0;
};

class RenderCounter : public engine::FrameSystem {
public:
    void RunStage(engine::FrameStage, engine::Scene&) override { ++renders; }
    int renders = 0;
};

Noter& AddNoter(engine::Scene& scene, const std::string& name, Lines& lines) {
    Noter& noter = scene.CreateGameObject(name).AddComponent<Noter>();
    noter.lines = &lines;
    return noter;
}

TEST(HostTest, StepsThePersistentSceneThenEachLevelAndRendersEveryNthFrame) {
    Lines lines;
    auto owned = std::make_unique<CountingPlatform>();
    // The reference is taken before ownership moves to the host, and is good for as long as the
    // host lives.
    CountingPlatform& platform = *owned;
    engine::Host host(std::move(owned));
    AddNoter(host.AddLevel(), "level a", lines);
    AddNoter(host.AddLevel(), "level b", lines);
    // Added last but expected first: the persistent scene steps ahead of the levels, whatever the
    // order of creation.
    AddNoter(host.persistentScene(), "kept", lines);
    RenderCounter renderer;
    host.levels().front()->AddSystem(engine::FrameStage::Render, renderer);
    host.SetRenderInterval(3);
    host.RunFrames(6);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
              (Lines{"kept@1", "level a@1", "level b@1"}));
    // Six frames at an interval of 3 give two renders and two presents. The second level's count
    // of 6 shows that a frame without rendering is still stepped.
    EXPECT_EQ(renderer.renders, 2);
    EXPECT_EQ(platform.presents, 2);
    EXPECT_EQ(host.levels()[1]->time().frameCount, 6u);
}

// The count goes up after the wait, so the first tick comes one full interval after the start and
// not at once.
engine::Routine CountEvery(float seconds, int* count) {
    for (;;) {
        co_await engine::WaitForSeconds(seconds);
        ++*count;
    }
}

class LevelLoader : public engine::Component {
public:
    Lines* lines = nullptr;
    void OnUpdate() override {
        // Acts in the second frame only. The list pointer is copied into the callback instead of
        // capturing this, because the loader belongs to the level being replaced and may be gone
        // when the callback runs.
        if (time().frameCount == 2)
            scene().host()->LoadLevel(
                [notes = lines](engine::Scene& next) { AddNoter(next, "level 2", *notes); });
    }
};

TEST(HostTest, KeptObjectsSurviveALevelChangeAskedForDuringAFrameWithTheirRoutines) {
    Lines lines;
    engine::HeadlessRunner runner(0.25f);
    engine::Host& host = runner.host();
    engine::Scene& first = runner.scene();
    Noter& keeper = AddNoter(first, "keeper", lines);
    engine::GameObject& child = first.CreateGameObject("kept child", &keeper.transform());
    child.SetKeepAcrossScenes(true); // marked below the root: the whole root goes
    AddNoter(first, "level thing", lines);
    first.CreateGameObject("loader").AddComponent<LevelLoader>().lines = &lines;
    int ticks = 0;
    keeper.StartRoutine(CountEvery(1.0f, &ticks)); // due at 1 s: frame 4

    runner.RunFrames(2);
    EXPECT_EQ(lines.back(), "level thing destroyed") << "the old level went after the frame";
    // The persistent scene is not counted among the levels, so one level is left after the change.
    EXPECT_EQ(host.levels().size(), 1u);
    EXPECT_EQ(&keeper.scene(), &host.persistentScene());
    EXPECT_EQ(&child.scene(), &host.persistentScene());
    lines.clear();
    runner.RunFrames(2);
    // The keeper's count goes on at 3 because the persistent scene has stepped since the start,
    // while the new level begins at 1. The keeper's scene still steps first in each frame.
    EXPECT_EQ(lines, (Lines{"keeper@3", "level 2@1", "keeper@4", "level 2@2"}));
    // Two frames of 0.25 s passed before the change, leaving 0.5 s of the 1 s wait, which the next
    // two frames use up. A wait started over would leave ticks at 0.
    EXPECT_EQ(ticks, 1) << "the routine kept the time it had left";
}

// Hidden from frame 3 to frame 4, as a window minimised and brought back.
class HidingPlatform final : public engine::Platform {
public:
    bool PollEvents(uint64_t frame, std::vector<engine::InputEvent>&) override {
        // The state changes in the poll, so a host that asks isInBackground afterwards sees the
        // value for the frame about to run.
        hidden = frame == 3 || frame == 4;
        return true;
    }
    bool deliversInput() const override { return false; }
    void Present() override {}
    float FrameDelta() override { return 0.25f; }
    bool hasWindow() const override { return true; }
    bool isInBackground() const override { return hidden; }
    bool hidden = false;
};

class PauseNoter : public engine::Component {
public:
    Lines* lines = nullptr;
    void OnApplicationPause(bool paused) override {
        lines->push_back((paused ? "paused@" : "resumed@") + std::to_string(time().frameCount));
    }
};

TEST(HostTest, ThePlatformGoingToTheBackgroundAndBackPausesEveryScenesComponentsOnceBeforeTheyStep) {
    Lines lines;
    engine::Host host(std::make_unique<HidingPlatform>());
    host.persistentScene().CreateGameObject("kept").AddComponent<PauseNoter>().lines = &lines;
    host.AddLevel().CreateGameObject("level").AddComponent<PauseNoter>().lines = &lines;
    host.RunFrames(6);
    // The poll for frame 3 finds the window hidden, so both scenes are told while their count is
    // still 2. Frame 4 is hidden as well and adds nothing, because only a change is passed on. The
    // poll for frame 5 finds it back, at count 4.
    EXPECT_EQ(lines, (Lines{"paused@2", "paused@2", "resumed@4", "resumed@4"}))
        << "told before the frame that finds the window hidden, so at the previous frame's count";
    EXPECT_FALSE(host.inBackground());
}

// Events by frame, as a test script or a recording hands them to the platform.
class ScriptedSource final : public engine::InputSource {
public:
    // Pairs of frame and event. Events of one frame go out in the order listed, which matters when
    // a key goes down and up within the same frame. The platform is given only the source's
    // address, so the source must outlive the host.
    std::vector<std::pair<uint64_t, engine::InputEvent>> events;
    void Poll(uint64_t frame, std::vector<engine::InputEvent>& out) override {
        for (const auto& [at, event] : events)
            if (at == frame)
                out.push_back(event);
    }
};

class InputProbe : public engine::Component {
public:
    // Through the input module's accessor instead of the host, as most game code reads it.
    bool throughModule = false;
    void OnUpdate() override {
        const engine::InputState& input = throughModule ? engine::Input() : scene().host()->input();
        // Null while pointer 3 is unknown, hence the checks below, which read a missing pointer as
        // not down, not up and not held.
        const engine::PointerState* finger = input.FindPointer(3);
        seen.push_back({input.GetKeyDown(engine::Key::Space), input.GetKeyUp(engine::Key::Space),
                        input.GetKey(engine::Key::Space), finger && finger->down, finger && finger->up,
                        finger && finger->held});
    }
    struct Frame {
        bool keyDown, keyUp, keyHeld, pointerDown, pointerUp, pointerHeld;
        bool operator==(const Frame&) const = default;
    };
    // One entry per update, so entry 0 belongs to frame 1.
    std::vector<Frame> seen;
};

TEST(HostTest, ComponentsReadTheHostsInputDownUpAndHeldOverFrames) {
    using Kind = engine::InputEventKind;
    ScriptedSource source;
    source.events = {{2, engine::InputEvent::KeyEvent(Kind::KeyDown, engine::Key::Space)},
                     {2, engine::InputEvent::Pointer(Kind::PointerDown, 3, {10, 20})},
                     {4, engine::InputEvent::KeyEvent(Kind::KeyUp, engine::Key::Space)},
                     {4, engine::InputEvent::Pointer(Kind::PointerUp, 3, {10, 20})},
                     {5, engine::InputEvent::KeyEvent(Kind::KeyDown, engine::Key::Space)},
                     {5, engine::InputEvent::KeyEvent(Kind::KeyUp, engine::Key::Space)}};
    engine::ScopedInput input;
    auto platform = std::make_unique<engine::HeadlessPlatform>(0.25f);
    platform->SetInputSource(&source);
    engine::Host host(std::move(platform));
    InputProbe& probe = host.AddLevel().CreateGameObject("probe").AddComponent<InputProbe>();
    host.RunFrames(6);
    using Frame = InputProbe::Frame;
    // Space goes down in frame 2, so row 2 has down and held, row 3 only held, and row 4 only up.
    // In frame 5 it goes down and up between two updates: both edges are reported though held is
    // false, so a quick tap is not lost. Row 6 shows that the edges last a single frame.
    EXPECT_EQ(probe.seen, (std::vector<Frame>{{false, false, false, false, false, false},
                                              {true, false, true, true, false, true},
                                              {false, false, true, false, false, true},
                                              {false, true, false, false, true, false},
                                              {true, true, false, false, false, false},
                                              {false, false, false, false, false, false}}));
}

// Run-wide state belongs to a host: two hosts stepped in turn each read their own input, through the
// host and through Input(), and the first host to run keeps the input a test installed before it.
TEST(HostTest, TwoHostsSteppedInTurnEachReadTheirOwnInput) {
    using Kind = engine::InputEventKind;
    ScriptedSource sourceA;
    ScriptedSource sourceB;
    sourceA.events = {{1, engine::InputEvent::KeyEvent(Kind::KeyDown, engine::Key::Space)}};
    sourceB.events = {{2, engine::InputEvent::Pointer(Kind::PointerDown, 3, {10, 20})}};
    engine::ScopedInput installed;
    // Each platform keeps a pointer to its source, so the sources are declared before the hosts
    // and are destroyed after them.
    const auto makeHost = [](ScriptedSource& source) {
        auto platform = std::make_unique<engine::HeadlessPlatform>(0.25f);
        platform->SetInputSource(&source);
        return std::make_unique<engine::Host>(std::move(platform));
    };
    std::unique_ptr<engine::Host> a = makeHost(sourceA);
    std::unique_ptr<engine::Host> b = makeHost(sourceB);
    std::vector<InputProbe*> probes;
    // Gives the order the checks use: 0 and 1 belong to host a, 2 and 3 to host b, with the direct
    // reader first in each pair.
    for (engine::Host* host : {a.get(), b.get()})
        for (bool throughModule : {false, true}) {
            auto& probe = host->AddLevel().CreateGameObject("probe").AddComponent<InputProbe>();
            probe.throughModule = throughModule;
            probes.push_back(&probe);
        }
    // The hosts take turns within each round, so Input() has to change over on every Step.
    // Otherwise the module probe of b would see the Space key held in a.
    for (int frame = 0; frame < 3; ++frame) {
        a->Step(0.25f);
        b->Step(0.25f);
    }

    using Frame = InputProbe::Frame;
    // The key is never released, so held stays true after the one frame with down.
    const std::vector<Frame> seenByA = {{true, false, true, false, false, false},
                                        {false, false, true, false, false, false},
                                        {false, false, true, false, false, false}};
    // The pointer arrives in frame 2 and stays down, and no key of host a shows up here.
    const std::vector<Frame> seenByB = {{false, false, false, false, false, false},
                                        {false, false, false, true, false, true},
                                        {false, false, false, false, false, true}};
    EXPECT_EQ(probes[0]->seen, seenByA);
    EXPECT_EQ(probes[1]->seen, seenByA);
    EXPECT_EQ(probes[2]->seen, seenByB);
    EXPECT_EQ(probes[3]->seen, seenByB);
    EXPECT_EQ(&a->input(), &installed.state());
    EXPECT_NE(&b->input(), &installed.state());
    // Switches what Input() returns without stepping. Space is still held in a and was never
    // pressed in b, so the answer tells which host is active.
    a->MakeActive();
    EXPECT_TRUE(engine::Input().GetKey(engine::Key::Space));
    b->MakeActive();
    EXPECT_FALSE(engine::Input().GetKey(engine::Key::Space));
}

} // namespace
