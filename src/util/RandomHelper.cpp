/*
 * Thin wrappers over the engine generator, plus vector draws built from one scalar draw per axis.
 * The order and number of draws therefore shape every later result from the same seed.
 */
#include "util/RandomHelper.h"

#include "engine/core/Random.h"

namespace Orvelle::Helpers {

float RandomHelper::Random01() {
    return engine::Random::Value();
}

float RandomHelper::RandomOpposite(float range) {
    return engine::Random::Range(-range, range);
}

int RandomHelper::RandomRange(int range) {
    // A range of 3 gives -3 to 2.
    return engine::Random::Range(-range, range);
}

float RandomHelper::RandomRange(float min, float max) {
    return engine::Random::Range(min, max);
}

int RandomHelper::RandomRange(int min, int max) {
    return engine::Random::Range(min, max);
}

float RandomHelper::RandomRange(const MinMaxValue& minMaxCurve) {
    return engine::Random::Range(minMaxCurve.constantMin, minMaxCurve.constantMax);
}

glm::vec3 RandomHelper::RandomDirection(int axisFlag) {
    glm::vec3 direction(0.0f);
    for (int axis = 0; axis < 3; ++axis)
        if (axisFlag & (1 << axis))
            direction[axis] = engine::Random::Range(-1.0f, 1.0f);
    return direction;
}

glm::vec3 RandomHelper::RandomPositionByBounds(const BoundingSphere& boundingSphere) {
    // Normalising first puts the point exactly one radius from the centre.
    return boundingSphere.center + glm::normalize(RandomDirection()) * boundingSphere.radius;
}

glm::vec3 RandomHelper::RandonPositionByBounds(const Bounds& boundingBox) {
    glm::vec3 offset;
    // Extents are half sizes: centre 1 and extent 2 give -1 to 3.
    for (int axis = 0; axis < 3; ++axis)
        offset[axis] = engine::Random::Range(-boundingBox.extents[axis], boundingBox.extents[axis]);
    return boundingBox.center + offset;
}

} // namespace Orvelle::Helpers
