/*
 * Turns a box size and a spacing into a grid of local positions and puts a copy of the template at
 * each. PointCounts validates the settings and is the base of both GetObjectCount and UsedPoints,
 * which must agree on which points count as shell. UpdatePlacing clears the old children first, so
 * a rejected setup leaves the placer empty.
 */
#include "util/ObjectPlacers.h"

#include "engine/content/SceneLoader.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "util/TransformExt.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace Tessmark {
namespace {

int CountOnAxis(float size, float spacing) {
    const float count = size / spacing;
    // The negated comparisons also reject NaN, and the upper limit is tested before the cast
    // because converting an out-of-range float to int is undefined.
    if (!(spacing > 0.0f) || !(size >= 0.0f) || !(count <= static_cast<float>(BoxObjectPlacer::kMaxPoints)))
        return 0;
    // For example, 5 / 2 = 2.5 gives 2 points and 7 / 2 = 3.5 gives 4.
    return static_cast<int>(std::nearbyint(count)); // the default rounding mode: halves to even
}

} // namespace

void ObjectPlacer::Reflect(engine::TypeBuilder<ObjectPlacer>& t) {
    t.Field("objectTemplate", &ObjectPlacer::objectTemplate);
}

glm::ivec3 BoxObjectPlacer::PointCounts() const {
    const glm::ivec3 n(CountOnAxis(size.x, spacing.x), CountOnAxis(size.y, spacing.y),
                       CountOnAxis(size.z, spacing.z));
    // Each axis may pass with up to 100000 points, so the product needs 64 bits.
    const int64_t total = int64_t{n.x} * n.y * n.z;
    return total <= kMaxPoints ? n : glm::ivec3(0);
}

int BoxObjectPlacer::GetObjectCount() const {
    const glm::ivec3 n = PointCounts();
    const int all = n.x * n.y * n.z;
    if (fillInterior)
        return all;
    // Subtracts the interior: 4 x 3 x 3 gives 36 - 2 * 1 * 1 = 34. Without the clamps, 1 x 1 x 5
    // would multiply two negatives and wrongly lose 3 points.
    return all - std::max(0, n.x - 2) * std::max(0, n.y - 2) * std::max(0, n.z - 2);
}

std::vector<glm::vec3> BoxObjectPlacer::UsedPoints() const {
    const glm::ivec3 n = PointCounts();
    std::vector<glm::vec3> points;
    points.reserve(static_cast<size_t>(GetObjectCount()));
    // Distance from the centre to the first point: 3 points at spacing 2 give 2, so they lie at
    // -2, 0 and 2.
    const glm::vec3 half = spacing * (glm::vec3(n) - 1.0f) / 2.0f;
    for (int i = 0; i < n.x; ++i)
        for (int j = 0; j < n.y; ++j)
            for (int k = 0; k < n.z; ++k) {
                const bool shell = i == 0 || j == 0 || k == 0 || i == n.x - 1 || j == n.y - 1 || k == n.z - 1;
                if (fillInterior || shell)
                    points.push_back(center + spacing * glm::vec3(i, j, k) - half);
            }
    return points;
}

void BoxObjectPlacer::UpdatePlacing() {
    Utils::TransformExt::DestroyChildren(transform());
    // A size of zero on all axes places nothing without this error.
    if (GetObjectCount() == 0 && size != glm::vec3(0.0f)) {
        engine::Log::Error(
            "box placer on '" + gameObject().name() +
            "': size and spacing give no points (spacing must be above 0, size not negative, at most " +
            std::to_string(kMaxPoints) + " points); nothing is placed");
        return;
    }
    if (!objectTemplate) {
        engine::Log::Error("box placer on '" + gameObject().name() +
                           "': objectTemplate is not set; nothing is placed");
        return;
    }
    for (const glm::vec3& point : UsedPoints())
        if (engine::GameObject* copy = engine::Instantiate(*objectTemplate, &transform()))
            copy->transform().SetLocalPosition(point);
}

void BoxObjectPlacer::Clear() {
    Utils::TransformExt::DestroyChildren(transform());
}

void BoxObjectPlacer::Reflect(engine::TypeBuilder<BoxObjectPlacer>& t) {
    t.Field("center", &BoxObjectPlacer::center)
        .Field("size", &BoxObjectPlacer::size)
        .Field("spacing", &BoxObjectPlacer::spacing)
        .Field("fillInterior", &BoxObjectPlacer::fillInterior)
        .Field("gizmo", &BoxObjectPlacer::gizmo)
        .template Method<&BoxObjectPlacer::UpdatePlacing>("UpdatePlacing")
        .template Method<&BoxObjectPlacer::Clear>("Clear");
}

} // namespace Tessmark
