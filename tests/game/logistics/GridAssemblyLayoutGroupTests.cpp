// Cell positions, walking order and the edges of the grid, built through content as the level
// builds its piles.

#include "engine/content/SceneLoader.h"
#include "engine/core/Scene.h"
#include "logistics/GridAssemblyLayoutGroup.h"

#include <gtest/gtest.h>

namespace {

class GridTest : public ::testing::Test {
protected:
    // Builds a one-object scene document from text: fields is a JSON object, and pose, if given,
    // must begin with a comma because it is pasted after the id. The group is found by type, so
    // the scene should hold no other one.
    GridAssemblyLayoutGroup& Load(const std::string& fields, const std::string& pose = "") {
        engine::Json document = engine::Json::parse(
            R"({"format": "plumbrook.scene", "version": 1, "objects": [
            {"id": "pile")" +
            pose + R"(, "components": [{"type": "GridAssemblyLayoutGroup", "fields": )" + fields + "}]}]}");
        engine::SceneLoader loader(scene, assets);
        EXPECT_TRUE(loader.LoadDocument(document, "grid.json"));
        // front() runs only when the check fails, so an empty error list is not read.
        EXPECT_TRUE(loader.errors().empty()) << loader.errors().front();
        return *scene.FindObjectOfType<GridAssemblyLayoutGroup>();
    }
    // Every cell the way callers walk them: from (0, 0, 0) until IsFull.
    static std::vector<glm::vec3> Walk(GridAssemblyLayoutGroup& grid) {
        std::vector<glm::vec3> cells;
        Vector3Int index;
        // Ends the walk after 1000 cells should IsFull stay false.
        for (int guard = 0; guard < 1000; ++guard) {
            // Added before the IsFull test, so the last cell is included and an empty grid still
            // gives one position.
            cells.push_back(grid.GetNextLayoutElement(index).position);
            if (grid.IsFull(index))
                break;
            index = grid.CalculateNextIndex(index);
        }
        return cells;
    }

    engine::Scene scene;
    engine::AssetDatabase assets;
};

TEST_F(GridTest, CellsFillColumnsThenRowsThenLayersCentredOnTheComponent) {
    GridAssemblyLayoutGroup& grid = Load(R"({"m_GridSize": {"x": 2, "y": 1, "z": 3}})");
    // The third index counts layers upward: with unit cells, three layers lie at -1, 0 and 1 on
    // world Y and two columns at -0.5 and 0.5 on X.
    const std::vector<glm::vec3> expected = {{-0.5f, -1, 0}, {0.5f, -1, 0}, {-0.5f, 0, 0},
                                             {0.5f, 0, 0},   {-0.5f, 1, 0}, {0.5f, 1, 0}};
    EXPECT_EQ(Walk(grid), expected);
    for (int x = 0; x < 2; ++x)
        for (int z = 0; z < 3; ++z)
            EXPECT_EQ(grid.IsFull({x, 0, z}), x == 1 && z == 2);
    EXPECT_EQ(grid.CalculateNextIndex({1, 0, 2}), (Vector3Int{0, 0, 3}))
        << "no wrap-around past the last cell";
}

TEST_F(GridTest, RowsRunAlongMinusZAndSpacingSeparatesCells) {
    GridAssemblyLayoutGroup& grid = Load(
        R"({"m_GridSize": {"x": 1, "y": 2, "z": 1}, "m_CellSize": [1, 2, 1], "m_CellSpacing": [0, 1, 0]})");
    // Rows are cell size 2 plus spacing 1 = 3 apart, so two centred rows lie at 1.5 and -1.5.
    EXPECT_EQ(Walk(grid), (std::vector<glm::vec3>{{0, 0, 1.5f}, {0, 0, -1.5f}}));
}

TEST_F(GridTest, CellsFollowTheTransformAtCreationOnly) {
    GridAssemblyLayoutGroup& grid = Load(R"({"m_GridSize": {"x": 2, "y": 1, "z": 1}})",
                                         R"(, "position": [10, 0, 0], "rotation": [0, 90, 0])");
    const std::vector<glm::vec3> before = Walk(grid);
    // The first cell is at local x -0.5, which the quarter turn puts at world z 0.5.
    EXPECT_NEAR(before[0].x, 10.0f, 1e-5f);
    EXPECT_NEAR(before[0].z, 0.5f, 1e-5f) << "local +x turned onto world -z";
    grid.transform().SetPosition({0, 5, 0});
    EXPECT_EQ(Walk(grid), before);
}

TEST_F(GridTest, IndicesPastTheGridAndEmptyGridsAreSafe) {
    GridAssemblyLayoutGroup& grid = Load(R"({"m_GridSize": {"x": 2, "y": 1, "z": 3}})");
    // Each index is clamped to its own range: layer 3 becomes 2, and (-4, 9, 1) becomes (0, 0, 1).
    EXPECT_EQ(grid.GetNextLayoutElement({0, 0, 3}).position, glm::vec3(-0.5f, 1, 0)) << "the nearest cell";
    EXPECT_EQ(grid.GetNextLayoutElement({-4, 9, 1}).position, glm::vec3(-0.5f, 0, 0));

    // A zero or negative count in one direction empties the whole grid: it is full at once, and
    // its one position is that of the component.
    for (const char* size : {R"({"x": 0, "y": 1, "z": 1})", R"({"x": 2, "y": -1, "z": 1})"}) {
        scene.Destroy(grid.gameObject());
        GridAssemblyLayoutGroup& empty =
            Load(std::string(R"({"m_GridSize": )") + size + "}", R"(, "position": [1, 2, 3])");
        EXPECT_TRUE(empty.IsFull({0, 0, 0}));
        EXPECT_EQ(Walk(empty), std::vector<glm::vec3>{glm::vec3(1, 2, 3)});
        scene.Destroy(empty.gameObject());
    }
}

} // namespace
