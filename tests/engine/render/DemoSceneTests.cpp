// The demo scene of the content folder loads without a problem and renders a lit, shadowed
// picture headless (the full-size PNG comes from the plumbrook-render tool).

#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/render/GlFixture.h"

#include <filesystem>

namespace {

class DemoScene : public test::GlFixture {
protected:
    engine::RenderQuality Quality() const override { return *engine::RenderQuality::Level("High"); }
};

TEST_F(DemoScene, LoadsCleanlyAndRendersFloorWallsAndSky) {
    engine::AssetDatabase assets;
    assets.MakeCurrent();
    engine::ContentReport report = assets.LoadDirectory(PLUMBROOK_CONTENT_DIR);
    ASSERT_TRUE(report.errors.empty()) << report.errors.front();
    engine::SceneLoader loader(*scene, assets);
    ASSERT_TRUE(
        loader.LoadFile(std::filesystem::path(PLUMBROOK_CONTENT_DIR) / "scenes/render_demo.json", "demo"));
    ASSERT_TRUE(loader.errors().empty()) << loader.errors().front();
    Frame();
    EXPECT_GT(renderer->stats().drawCalls, 50);
    EXPECT_GT(renderer->stats().shadowDrawCalls, 20);
    const glm::ivec4 sky = Pixel(32, 1), floor = Pixel(32, 56);
    EXPECT_GT(sky.b, sky.r); // the light blue background above the back wall
    EXPECT_GT(floor.r, 180); // the bright cream floor in front
    EXPECT_FALSE(test::Near(sky, floor, 20));
    EXPECT_TRUE(renderer->SaveScreenshot("render_demo_test.png"));
    renderer->RenderFrame(*scene); // rendering again changes nothing
    EXPECT_TRUE(test::Near(Pixel(32, 56), floor, 0));
}

} // namespace
