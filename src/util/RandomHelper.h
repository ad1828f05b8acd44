#pragma once
// Uniform draws from engine::Random. Float ranges include both ends; integer ranges exclude the
// maximum. The predicate forms draw again while the predicate rejects the draw, up to a limit, and
// return the last draw when every one was rejected.

#include "util/Bounds.h"
#include "util/MinMaxValue.h"

#include <concepts>
#include <glm/glm.hpp>

namespace Orvelle::Helpers {

class RandomHelper {
public:
    RandomHelper() = delete;

    static constexpr int MaxAttempt = 100;
    enum Axis : int { X = 1, Y = 2, Z = 4, XYZ = X | Y | Z };

    static float Random01();
    // In [-range, range].
    static float RandomOpposite(float range);
    // In [-range, range).
    static int RandomRange(int range);
    static float RandomRange(float min, float max);
    static int RandomRange(int min, int max);
    // At most MaxAttempt + 2 draws.
    template <std::predicate<int> P> static int RandomRange(int min, int max, P&& predicate) {
        return Retry(
            MaxAttempt + 2, [&] { return RandomRange(min, max); }, predicate);
    }
    static float RandomRange(const MinMaxValue& minMaxCurve);

    // The selected unit axes, each times its own draw in [-1, 1] (x, then y, then z); not normalised.
    static glm::vec3 RandomDirection(int axisFlag = XYZ);
    // At most MaxAttempt + 2 draws.
    template <std::predicate<const glm::vec3&> P>
    static glm::vec3 RandomDirection(P&& predicate, int axisFlag = XYZ) {
        return Retry(
            MaxAttempt + 2, [&] { return RandomDirection(axisFlag); }, predicate);
    }

    // A point on the sphere's surface. The predicate form makes at most MaxAttempt + 1 draws.
    static glm::vec3 RandomPositionByBounds(const BoundingSphere& boundingSphere);
    template <std::predicate<const glm::vec3&> P>
    static glm::vec3 RandomPositionByBounds(const BoundingSphere& boundingSphere, P&& predicate) {
        return Retry(
            MaxAttempt + 1, [&] { return RandomPositionByBounds(boundingSphere); }, predicate);
    }

    // A point inside the box, drawn x, then y, then z. The predicate form makes at most MaxAttempt + 1 draws.
    static glm::vec3 RandonPositionByBounds(const Bounds& boundingBox);
    template <std::predicate<const glm::vec3&> P>
    static glm::vec3 RandonPositionByBounds(const Bounds& boundingBox, P&& predicate) {
        return Retry(
            MaxAttempt + 1, [&] { return RandonPositionByBounds(boundingBox); }, predicate);
    }

private:
    template <class Draw, class Accept> static auto Retry(int maxDraws, Draw draw, Accept& accept) {
        auto value = draw();
        for (int drawn = 1; !accept(value) && drawn < maxDraws; ++drawn)
            value = draw();
        return value;
    }
};

} // namespace Orvelle::Helpers
