// The next-action pointer and a "+N" pop-up as the headless executable draws them, checked by the
// pixels of its last frame. With PLUMBROOK_KEEP_SHOTS set to a folder, each frame is copied there
// too (how docs/images gets its pictures).

#include "app/Game.h"
#include "engine/storage/SaveFiles.h"
#include "engine/storage/Storage.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <functional>
#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <string_view>

namespace {

// The third room of the level, by the save id its content gives it.
constexpr std::string_view kThirdRoom = "ToiletRoom/0d9536f5-8894-4651-9a5d-a25ea091500d";

struct Frame {
    int width = 0, height = 0;
    stbi_uc* pixels = nullptr;
    ~Frame() { stbi_image_free(pixels); }
    glm::ivec3 At(int x, int y) const {
        const stbi_uc* p =
            pixels + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return {p[0], p[1], p[2]};
    }
    // Pixels within `tolerance` of `color` in the box, and their centre.
    int Count(glm::ivec3 color, int tolerance, glm::ivec4 box, glm::vec2* centre = nullptr) const {
        int count = 0;
        glm::vec2 sum(0.0f);
        for (int y = box.y; y < box.w; ++y)
            for (int x = box.x; x < box.z; ++x)
                if (glm::all(glm::lessThanEqual(glm::abs(At(x, y) - color), glm::ivec3(tolerance)))) {
                    ++count;
                    sum += glm::vec2(x, y);
                }
        if (centre && count > 0)
            *centre = sum / static_cast<float>(count);
        return count;
    }
};

class FeedbackScreenshotTest : public ::testing::Test {
protected:
    // A returning player (no first-time guidance), with whatever the test saves besides.
    void Seed(const std::function<void()>& more = {}) {
        engine::ScopedStorage storage(data.Path());
        engine::Preferences().SetInt("FTUE_IS_FIRST_TIME_USER", 0);
        if (more)
            more();
        ASSERT_TRUE(engine::FlushStorage());
    }

    // Runs the headless game; false (with the test skipped) where nothing can draw.
    bool Run(double seconds, std::string_view replay, std::string_view shot) {
        app::Options options;
        options.headless = true;
        options.seconds = seconds;
        options.dataDir = data.Path();
        options.contentDir = PLUMBROOK_CONTENT_DIR;
        if (!replay.empty())
            options.replay = std::filesystem::path(PLUMBROOK_CONTENT_DIR) / "../scripts/demo" / replay;
        options.screenshot = data.Path() / shot;
        const app::RunResult result = app::RunGame(options);
        if (result.exitCode == 3) {
            skipped = result.message;
            return false;
        }
        EXPECT_EQ(result.exitCode, 0) << result.message;
        if (const char* keep = std::getenv("PLUMBROOK_KEEP_SHOTS"))
            std::filesystem::copy_file(*options.screenshot, std::filesystem::path(keep) / shot,
                                       std::filesystem::copy_options::overwrite_existing);
        frame.pixels = stbi_load(options.screenshot->c_str(), &frame.width, &frame.height, nullptr, 3);
        EXPECT_NE(frame.pixels, nullptr);
        EXPECT_EQ(frame.width, 1280);
        EXPECT_EQ(frame.height, 720);
        return frame.pixels && frame.width == 1280 && frame.height == 720;
    }

    test::TempDir data{"feedback-shot"};
    Frame frame;
    std::string skipped;
};

const glm::ivec3 kPointer(26, 184, 242);    // the arrow's and the marker's teal
const glm::ivec3 kCollected(255, 245, 153); // a collection's "+N"

TEST_F(FeedbackScreenshotTest, TheArrowAtThePlayersFeetPointsAtARoomItCanAfford) {
    Seed();
    if (!Run(1.5, "", "next-action-pointer.png"))
        GTEST_SKIP() << skipped;
    // The follow camera keeps the player near the middle of the frame: the arrow lies around it.
    glm::vec2 arrow(0.0f);
    const int near = frame.Count(kPointer, 40, {440, 200, 840, 560}, &arrow);
    EXPECT_GT(near, 150) << "no arrow around the player";
    EXPECT_GT(glm::length(arrow - glm::vec2(640.0f, 380.0f)), 25.0f) << "the arrow is not beside the player";
}

TEST_F(FeedbackScreenshotTest, CollectingAPileShowsItsAmountRisingOverIt) {
    Seed([] {
        engine::SaveFile room = engine::SaveFiles().Open(kThirdRoom);
        room.SetBool("IsUnlocked", true);
        room.SetInt("ToiletPaper", 6);
        room.SetInt("TotalToiletFee", 480);
    });
    if (!Run(1.75, "collect-fees.rec", "amount-pop-up.png"))
        GTEST_SKIP() << skipped;
    // Below the money display, which shows nothing of that colour.
    EXPECT_GT(frame.Count(kCollected, 30, {0, 120, 1280, 720}), 200) << "no \"+N\" over the pile";
}

} // namespace
