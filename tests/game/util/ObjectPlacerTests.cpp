// The box placer's points: shell or whole volume, centred, with unusable sizes giving none.

#include "engine/core/Scene.h"
#include "util/ObjectPlacers.h"

#include <gtest/gtest.h>

namespace {

using Tessmark::BoxObjectPlacer;

TEST(BoxObjectPlacer, CountsAndPointsOfShellAndVolume) {
    struct Case {
        glm::vec3 size;
        glm::vec3 spacing;
        bool fill;
        int count;
    };
    // Each axis holds size / spacing points, rounded to nearest with halves going to the even
    // number: 2.5 gives 2 and 3.5 gives 4. A 3 * 3 * 3 shell drops one inner point, 27 - 1 = 26,
    // while an axis with fewer than three points leaves no interior to drop. Spacings or sizes
    // that are not positive, and counts as large as a million, give no points.
    const Case cases[] = {
        {{3, 3, 3}, {1, 1, 1}, false, 26},    {{3, 3, 3}, {1, 1, 1}, true, 27},
        {{2, 1, 4}, {1, 1, 1}, false, 8},     {{2, 1, 4}, {1, 1, 1}, true, 8},
        {{2.5f, 1, 1}, {1, 1, 1}, true, 2},   {{3.5f, 1, 1}, {1, 1, 1}, true, 4},
        {{4, 4, 4}, {2, 1, 1}, false, 32},    {{3, 3, 3}, {0, 1, 1}, true, 0},
        {{3, 3, 3}, {1, -1, 1}, false, 0},    {{-3, 3, 3}, {1, 1, 1}, true, 0},
        {{3, 3, 3}, {1, 1, 1e-30f}, true, 0}, {{100, 100, 100}, {1, 1, 1}, true, 0},
    };
    engine::Scene scene;
    for (const Case& c : cases) {
        auto& placer = scene.CreateGameObject("placer").AddComponent<BoxObjectPlacer>();
        placer.size = c.size;
        placer.spacing = c.spacing;
        placer.fillInterior = c.fill;
        EXPECT_EQ(placer.GetObjectCount(), c.count) << c.size.x << " " << c.spacing.x << " " << c.fill;
        EXPECT_EQ(placer.UsedPoints().size(), static_cast<size_t>(c.count));
    }
}

TEST(BoxObjectPlacer, PointsAreCentredAndVisitedWithTheLastAxisInnermost) {
    engine::Scene scene;
    auto& placer = scene.CreateGameObject("placer").AddComponent<BoxObjectPlacer>();
    // X has 4 / 2 = 2 points, one unit either side of 10, and Z has two points half a unit either
    // side of 0.
    placer.center = {10, 0, 0};
    placer.size = {4, 1, 2};
    placer.spacing = {2, 1, 1};
    EXPECT_EQ(placer.UsedPoints(),
              (std::vector<glm::vec3>{{9, 0, -0.5f}, {9, 0, 0.5f}, {11, 0, -0.5f}, {11, 0, 0.5f}}));
    // Three points per axis put the middle one exactly on the centre, which makes a skipped
    // interior visible.
    placer.size = {3, 3, 3};
    placer.spacing = {1, 1, 1};
    placer.center = {0, 0, 0};
    for (const glm::vec3& point : placer.UsedPoints())
        EXPECT_NE(point, glm::vec3(0.0f)) << "the centre of the shell is skipped";
}

} // namespace
