/*
 * Loads a content directory and checks how the collisionMatrix section of its project file ends up
 * in the process-wide layer matrix, first with a small file full of mistakes, then with the real
 * content. Both tests read the result through CollisionLayers::Global(), which outlives them, so a
 * MatrixReset on the stack restores it even when a failed ASSERT returns early.
 */
#include "engine/content/AssetDatabase.h"
#include "engine/core/Tags.h"
#include "engine/physics/CollisionLayers.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

// Restores the all-colliding matrix for the tests that follow.
struct MatrixReset {
    ~MatrixReset() { engine::CollisionLayers::Global().Reset(); }
};

TEST(CollisionLayersTest, TheProjectFileSetsTheMatrixAndReportsWhatItCannotRead) {
    MatrixReset reset;
    test::TempDir dir("layers");
    std::ofstream(dir.Path() / "project.json") << R"({"format": "plumbrook.project", "version": 1,
        "layers": {"9": "Props", "10": "Ghosts"},
        "collisionMatrix": {"Ghosts": ["Ghosts", "Nowhere", 3], "Props": "all", "Nobody": []}})";
    engine::AssetDatabase assets;
    const engine::ContentReport report = assets.LoadDirectory(dir.Path(), true);

    const auto& layers = engine::CollisionLayers::Global();
    EXPECT_TRUE(layers.Collide(10, 10));
    EXPECT_FALSE(layers.Collide(10, 0));
    EXPECT_FALSE(layers.Collide(9, 10)); // both ways
    // The rejected "all" leaves the row of Props as it was, so 9 still meets 0; its pair with 10
    // is off because the Ghosts row counts for both sides.
    EXPECT_TRUE(layers.Collide(9, 0));
    EXPECT_EQ(layers.MaskOf(10), 1u << 10);
    // Guards the indexing below. The errors come sorted by key, not in file order: Nobody is
    // reported before Props although it is written after it.
    ASSERT_EQ(report.errors.size(), 4u);
    EXPECT_NE(report.errors[0].find("collisionMatrix.Ghosts[1]: no layer is named 'Nowhere'"),
              std::string::npos);
    EXPECT_NE(report.errors[1].find("collisionMatrix.Ghosts[2]: expected a layer name"), std::string::npos);
    EXPECT_NE(report.errors[2].find("collisionMatrix.Nobody: no layer has this name"), std::string::npos);
    EXPECT_NE(report.errors[3].find("collisionMatrix.Props: expected an array"), std::string::npos);
}

TEST(CollisionLayersTest, TheLevelKeepsUserInterfaceOutOfPhysics) {
    MatrixReset reset;
    engine::AssetDatabase assets;
    assets.LoadDirectory(PLUMBROOK_CONTENT_DIR, true);
    const int ui = engine::LayerRegistry::Global().NameToLayer("UI");
    EXPECT_FALSE(engine::CollisionLayers::Global().Collide(ui, 0));
    EXPECT_FALSE(engine::CollisionLayers::Global().Collide(ui, ui));
    EXPECT_TRUE(engine::CollisionLayers::Global().Collide(0, 8));
}

} // namespace
