/*
 * Draws the UI's shapes as signed distances into one square texture, a cell for each shape. Box,
 * Segment and Star return distances in texels, the lambdas in the constructor combine them, and
 * the loop turns each distance into a byte and records the cell's frame. A lambda's position in
 * shapes is its UISprite value, so the list and the enum must keep the same order. Get builds the
 * atlas on first use and returns the same one afterwards.
 */
#include "engine/ui/UISprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <numbers>

namespace engine {

namespace {
// Signed distances in cell texels, negative inside; p is measured from the cell centre.
float Box(glm::vec2 p, glm::vec2 half, float radius) {
    // half includes the rounding: with half 25 and radius 16, the point (25, 0) gives q = (16, -9)
    // and a distance of 16 + 0 - 16 = 0.
    const glm::vec2 q = glm::abs(p) - half + glm::vec2(radius);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}
float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float width) {
    const glm::vec2 pa = p - a, ba = b - a;
    // Clamping to the ends gives round caps, and width is the distance from the centre line to the
    // edge, half the stroke. a and b must differ or this divides by zero.
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - width;
}
float Star(glm::vec2 p, float outer, float inner) {
    // Distance to the five-pointed star polygon, by its ten edges; sign from the crossing count.
    glm::vec2 v[10];
    for (int i = 0; i < 10; ++i) {
        const float a = std::numbers::pi_v<float> * (0.5f + static_cast<float>(i) / 5.0f);
        const float r = i % 2 ? inner : outer;
        v[i] = {std::cos(a) * r, std::sin(a) * r};
    }
    float d = 1e9f;
    bool inside = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
        d = std::min(d, Segment(p, v[j], v[i], 0.0f));
        // An edge counts only when its ends lie on different sides of p.y, which also keeps the
        // divisor below from being zero.
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside ? -d : d;
}
} // namespace

const UISpriteAtlas& UISpriteAtlas::Get() {
    static const UISpriteAtlas atlas;
    return atlas;
}

UISpriteAtlas::UISpriteAtlas() : m_texels(static_cast<size_t>(kSize * kSize), 0) {
    // With a cell of 64 and a spread of 6, h is 32, inset 7 and half 25.
    const float h = kCell * 0.5f;
    const float inset = kSpread + 1.0f; // room for the distance ramp inside the cell
    const float half = h - inset;
    const std::function<float(glm::vec2)> shapes[] = {
        [&](glm::vec2 p) {
            // Reaches the cell's edge, then lowers every distance by kSpread so that all texels
            // clamp to 255.
            return Box(p, glm::vec2(half + inset), 0.0f) - kSpread;
        }, // solid: inside everywhere
        [&](glm::vec2 p) { return Box(p, glm::vec2(half), 16.0f); },
        [&](glm::vec2 p) { return glm::length(p) - half; },
        [&](glm::vec2 p) { return std::abs(glm::length(p) - half * 0.8f) - half * 0.2f; },
        [&](glm::vec2 p) {
            // The smaller of two distances joins the strokes into one shape.
            return std::min(Segment(p, {-half * 0.7f, 0.0f}, {-half * 0.2f, -half * 0.5f}, 4.0f),
                            Segment(p, {-half * 0.2f, -half * 0.5f}, {half * 0.75f, half * 0.55f}, 4.0f));
        },
        [&](glm::vec2 p) {
            return std::min(Segment(p, glm::vec2(-half * 0.7f), glm::vec2(half * 0.7f), 4.0f),
                            Segment(p, {-half * 0.7f, half * 0.7f}, {half * 0.7f, -half * 0.7f}, 4.0f));
        },
        [&](glm::vec2 p) {
            return std::min(Segment(p, {-half * 0.8f, 0.0f}, {half * 0.8f, 0.0f}, 4.5f),
                            Segment(p, {0.0f, -half * 0.8f}, {0.0f, half * 0.8f}, 4.5f));
        },
        [&](glm::vec2 p) {
            return std::min({Segment(p, {-half * 0.8f, 0.0f}, {half * 0.7f, 0.0f}, 4.0f),
                             Segment(p, {half * 0.7f, 0.0f}, {half * 0.15f, half * 0.55f}, 4.0f),
                             Segment(p, {half * 0.7f, 0.0f}, {half * 0.15f, -half * 0.55f}, 4.0f)});
        },
        [&](glm::vec2 p) {
            const float disc = glm::length(p) - half;
            const float groove = std::abs(glm::length(p) - half * 0.72f) - 1.5f;
            // Taking the larger with the negated groove cuts a ring from 16.5 to 19.5 texels out
            // of the disc.
            return std::max(disc, -groove);
        },
        [&](glm::vec2 p) { return Star(p, half, half * 0.45f); },
    };
    const int perRow = kSize / kCell;
    for (size_t s = 0; s < std::size(shapes); ++s) {
        const int cx = static_cast<int>(s) % perRow * kCell;
        const int cy = static_cast<int>(s) / perRow * kCell;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                // Texel centres, y up within the cell so shapes are drawn upright.
                const glm::vec2 p(static_cast<float>(x) + 0.5f - h, h - (static_cast<float>(y) + 0.5f));
                const float d = shapes[s](p);
                // The outline gives 128, 3 texels inside 192, 3 outside 64; beyond 6 either way
                // the value is clamped.
                const float v = std::clamp(128.0f - d * 128.0f / kSpread, 0.0f, 255.0f);
                m_texels[static_cast<size_t>((cy + y) * kSize + cx + x)] =
                    static_cast<uint8_t>(std::lround(v));
            }
        SpriteFrame& f = m_frames[s];
        const float size = static_cast<float>(kSize);
        f.uvMin = {static_cast<float>(cx) / size, static_cast<float>(cy) / size};
        f.uvMax = {static_cast<float>(cx + kCell) / size, static_cast<float>(cy + kCell) / size};
        if (static_cast<UISprite>(s) == UISprite::None) {
            // Sample only the inner texels, which are all far inside.
            const float pad = static_cast<float>(kCell) * 0.25f / size;
            // pad is 16 texels, which leaves the middle 32 of the cell.
            f.uvMin += glm::vec2(pad);
            f.uvMax -= glm::vec2(pad);
        }
        // 7 of margin, 16 of radius and 2 more make 25 texels, so the whole curve stays in the
        // corner slice.
        if (static_cast<UISprite>(s) == UISprite::RoundedBox)
            f.border = inset + 16.0f + 2.0f;
    }
}

} // namespace engine
