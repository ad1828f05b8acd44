// Input as components see it over frames, fed by a script through the host as a recording would be.

#include "engine/core/Host.h"
#include "engine/core/Scene.h"
#include "engine/input/InputState.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using engine::ButtonState;
using engine::InputScript;

// Reads the host's input from inside the frame, as game code does.
class InputProbe : public engine::Component {
public:
    // Appends one entry to each vector per update, so index n holds frame n + 1 and the three stay
    // aligned.
    void OnUpdate() override {
        const engine::InputState& input = scene().host()->input();
        keys.push_back(input.Key('e'));
        const engine::PointerState* finger = input.FindPointer(7);
        // An absent pointer is stored as a default state to keep the indices in step; the listed
        // count tells absent from idle.
        pointers.push_back(finger ? *finger : engine::PointerState{});
        listed.push_back(input.pointers().size());
    }
    std::vector<ButtonState> keys;
    std::vector<engine::PointerState> pointers;
    std::vector<size_t> listed;
};

struct Expected {
    bool down, up, held;
};

void ExpectButtons(const std::vector<ButtonState>& seen, const std::vector<Expected>& expected,
                   const std::string& what) {
    // Stops this helper before the loop could index past the shorter vector; the calling test
    // still goes on.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t frame = 0; frame < seen.size(); ++frame) {
        SCOPED_TRACE(what + " frame " + std::to_string(frame + 1));
        EXPECT_EQ(seen[frame].down, expected[frame].down);
        EXPECT_EQ(seen[frame].up, expected[frame].up);
        EXPECT_EQ(seen[frame].held, expected[frame].held);
    }
}

TEST(InputStateTest, DownUpAndHeldOverFramesForKeysAndPointers) {
    // Declared before the host, whose platform holds its address, so it is destroyed after the
    // host.
    InputScript script;
    script.KeyDown(2, 'e').KeyUp(4, 'e').KeyDown(6, 'e').KeyUp(6, 'e'); // a tap within one frame
    script.PointerDown(2, 7, {10, 20}).PointerMove(3, 7, {15, 25}).PointerUp(4, 7, {30, 40});
    engine::HeadlessPlatform* platform = nullptr;
    auto owned = std::make_unique<engine::HeadlessPlatform>(0.25f);
    // Ownership moves into the host below, so the raw pointer is taken first.
    platform = owned.get();
    platform->SetInputFeed(&script);
    engine::Host host(std::move(owned));
    InputProbe& probe = host.AddLevel().CreateGameObject("probe").AddComponent<InputProbe>();
    host.RunFrames(7);

    // Down in frame 2 and up in frame 4 give held in frames 2 and 3, then up alone in frame 4. The
    // tap in frame 6 reads as down and up together, without held.
    const std::vector<Expected> key = {{false, false, false}, {true, false, true},   {false, false, true},
                                       {false, true, false},  {false, false, false}, {true, true, false},
                                       {false, false, false}};
    ExpectButtons(probe.keys, key, "key");
    // Keeps just the button part of each pointer state, so one helper checks keys and pointers.
    std::vector<ButtonState> pointer(probe.pointers.begin(), probe.pointers.end());
    const std::vector<Expected> finger = {{false, false, false}, {true, false, true},   {false, false, true},
                                          {false, true, false},  {false, false, false}, {false, false, false},
                                          {false, false, false}};
    ExpectButtons(pointer, finger, "pointer");
    EXPECT_EQ(probe.pointers[2].position, glm::vec2(15, 25));
    EXPECT_EQ(probe.pointers[3].position, glm::vec2(30, 40))
        << "listed in the frame it went up, where it went up";
    // The pointer counts in frames 2 to 4, its release frame included, and is gone in frame 5.
    EXPECT_EQ(probe.listed, (std::vector<size_t>{0, 1, 1, 1, 0, 0, 0}));
}

TEST(InputStateTest, ReleaseAllEndsEveryHoldAndAStrayReleaseReadsAsUpOnly) {
    engine::InputState input;
    input.BeginFrame();
    input.KeyDown('a');
    input.PointerDown(1, {0, 0});
    // A second frame, so ReleaseAll ends holds that began earlier and the up flags are not mixed
    // with fresh downs.
    input.BeginFrame();
    input.ReleaseAll();
    input.KeyUp('z');
    EXPECT_TRUE(input.GetKeyUp('a'));
    EXPECT_FALSE(input.GetKey('a'));
    EXPECT_TRUE(input.FindPointer(1)->up);
    EXPECT_TRUE(input.GetKeyUp('z'));
    // The next frame clears the up flags and drops the released pointer.
    input.BeginFrame();
    EXPECT_FALSE(input.GetKeyUp('a'));
    EXPECT_EQ(input.FindPointer(1), nullptr);
}

} // namespace
