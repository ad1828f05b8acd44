// The settings panel as the headless executable draws it: Escape opens it over the dimmed level,
// its Quit button ends the run, and the last frame shows the window and its buttons.

#include "app/Game.h"
#include "support/TempDir.h"

#include <glm/vec3.hpp>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

namespace {

TEST(PausePanelScreenshotTest, EscapeOpensThePanelOverTheDimmedLevelAndQuitEndsTheRun) {
    test::TempDir data("pause-panel");
    app::Options options;
    options.headless = true;
    options.seconds = 30.0; // the panel's Quit button ends the run long before
    options.dataDir = data.Path();
    options.contentDir = PLUMBROOK_CONTENT_DIR;
    options.replay = std::filesystem::path(PLUMBROOK_CONTENT_DIR) / "../scripts/demo/open-settings.rec";
    options.screenshot = data.Path() / "panel.png";
    const app::RunResult result = app::RunGame(options);
    if (result.exitCode == 3)
        GTEST_SKIP() << result.message;
    ASSERT_EQ(result.exitCode, 0) << result.message;

    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(options.screenshot->c_str(), &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(width, 1280);
    ASSERT_EQ(height, 720);
    auto at = [&](int x, int y) {
        const stbi_uc* p = pixels + (static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)) * 3;
        return glm::ivec3(p[0], p[1], p[2]);
    };
    auto near = [](glm::ivec3 a, glm::ivec3 b) {
        return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::ivec3(12)));
    };
    struct Probe {
        const char* what;
        int x, y; // from the top-left
        glm::ivec3 color;
    };
    const Probe probes[] = {
        {"the window", 580, 236, {250, 250, 250}},           {"the resume button", 420, 636, {92, 199, 84}},
        {"the quit button", 840, 636, {250, 140, 51}},       {"a switch that is on", 760, 152, {92, 199, 84}},
        {"a switch that is off", 760, 376, {158, 163, 173}},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(near(at(p.x, p.y), p.color)) << p.what << " at " << p.x << "," << p.y;
    const glm::ivec3 floor = at(120, 640);
    EXPECT_TRUE(glm::all(glm::lessThan(floor, glm::ivec3(150))) &&
                glm::any(glm::greaterThan(floor, glm::ivec3(40))))
        << "the level shows dimmed beside the panel";
    stbi_image_free(pixels);
}

} // namespace
