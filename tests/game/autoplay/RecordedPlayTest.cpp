// A recorded play of the level, replayed: the autoplay bot's first 130 simulated seconds from an
// empty save, recorded by the executable with
//   plumbrook --headless --fresh --autoplay --seconds 130 --record tests/fixtures/autoplay/two-rooms.rec
// In that run the bot bought the first room and, from the fees of its first customers, the third;
// it was cleaning the first room when the recording stopped. The same input on the same level must
// end the same way, to the player's position: anything that changes how the game plays (a
// customer's timing, a fee, a zone, the player's speed) changes where the replay ends.

#include "AutoplayLevel.h"
#include "autoplay/AutoplayBot.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputRecording.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>

namespace {

constexpr int kRecordedFrames = 7800;

struct RoomOutcome {
    const char* name;
    bool unlocked;
    int paper, fee;
    bool messy;
};

TEST(RecordedPlay, TheBotsFirstTwoRoomsReplayToTheSameEnd) {
    std::optional<engine::InputRecording> recording = engine::InputRecording::Load(
        std::filesystem::path(PLUMBROOK_TEST_FIXTURES) / "autoplay/two-rooms.rec");
    ASSERT_TRUE(recording);
    engine::RecordedInputSource replay(std::move(*recording));
    AutoplayLevel level;
    // Reads the state for the outcome only; the recording plays.
    autoplay::AutoplayBot reader(level.assets());
    reader.Attach(level.scene());
    level.PlayFrom(replay);
    ASSERT_TRUE(level.Load());
    for (int frame = 0; frame < kRecordedFrames; ++frame)
        level.Frame();
    EXPECT_TRUE(replay.finished());
    ASSERT_TRUE(reader.Bind());
    const nlohmann::json end = reader.DumpState(kRecordedFrames);

    EXPECT_EQ(end["money"], 5);
    EXPECT_EQ(end["unlockedCount"], 2);
    const RoomOutcome rooms[] = {{"ToiletRoom 1", true, 4, 15, true}, {"ToiletRoom 3", true, 5, 0, false}};
    for (const RoomOutcome& expected : rooms)
        for (const nlohmann::json& room : end["rooms"])
            if (room["name"] == expected.name) {
                EXPECT_EQ(room["unlocked"], expected.unlocked) << expected.name;
                EXPECT_EQ(room["paper"], expected.paper) << expected.name;
                EXPECT_EQ(room["uncollectedFee"], expected.fee) << expected.name;
                EXPECT_EQ(room["messy"], expected.messy) << expected.name;
            }
    const nlohmann::json& player = end["player"];
    EXPECT_TRUE(player["controlsLocked"].get<bool>()) << "cleaning the first room";
    EXPECT_EQ(player["stack"], 9);
    EXPECT_NEAR(player["position"][0].get<double>(), -5.3081, 1e-3);
    EXPECT_NEAR(player["position"][2].get<double>(), -2.8543, 1e-3);
}

} // namespace
