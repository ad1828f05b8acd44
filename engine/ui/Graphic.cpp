/*
 * Builds the triangles of an image from its sprite's frame in the shared atlas. PopulateMesh looks
 * up the frame and picks a path: one stretched quad, up to nine quads with fixed corners, or a
 * part of the rectangle as a quad or fan. The paths send their geometry to the UIMeshWriter, with
 * rectangle y running up and texture v running down.
 */
#include "engine/ui/Graphic.h"

#include "engine/content/TypeRegistry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
    t.Field("m_Color", &Graphic::m_Color).Field("m_RaycastTarget", &Graphic::m_RaycastTarget);
}

void Image::Reflect(TypeBuilder<Image>& t) {
    t.Field("m_Sprite", &Image::m_Sprite)
        .Field("m_Type", &Image::m_Type)
        .Field("m_FillMethod", &Image::m_FillMethod)
        .Field("m_FillOrigin", &Image::m_FillOrigin)
        .Field("m_FillClockwise", &Image::m_FillClockwise)
        .Field("m_FillAmount", &Image::m_FillAmount)
        .Field("m_CornerRadius", &Image::m_CornerRadius);
}

void Image::SetFillAmount(float amount) {
    // NaN is tested first because clamp's comparisons are all false for it and would let it
    // through.
    SetUIField(*this, m_FillAmount, std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f));
}

namespace {
// Texture coordinates of a point of the rectangle, the frame stretched over it (uv y runs down).
glm::vec2 UvAt(const Rect& rect, const SpriteFrame& frame, glm::vec2 p) {
    // The lower bound avoids a division by zero for a rectangle without width or height.
    const glm::vec2 t = (p - rect.min) / glm::max(rect.size(), glm::vec2(1e-6f));
    return {frame.uvMin.x + (frame.uvMax.x - frame.uvMin.x) * t.x,
            frame.uvMax.y - (frame.uvMax.y - frame.uvMin.y) * t.y};
}
} // namespace

void Image::PopulateMesh(const Rect& rect, UIMeshWriter& writer) {
    // A sliced image whose frame has no border has no corners to keep, so it is drawn as a plain
    // quad.
    const SpriteFrame& frame = UISpriteAtlas::Get().Frame(m_Sprite);
    if (m_Type == Type::Filled)
        Filled(rect, frame, writer);
    else if (m_Type == Type::Sliced && frame.border > 0.0f)
        Sliced(rect, frame, writer);
    else
        writer.AddQuad(rect.min, rect.max, frame.uvMin, frame.uvMax);
}

void Image::Sliced(const Rect& rect, const SpriteFrame& frame, UIMeshWriter& writer) const {
    const float uvBorder = frame.border / static_cast<float>(UISpriteAtlas::kSize);
    // The sprite's radius is 16 texels; the border scales so that it shows m_CornerRadius.
    float border = frame.border * std::max(m_CornerRadius, 0.0f) / 16.0f;
    // Capped at half of each side so opposite corners cannot overlap. A frame border of 20 with
    // radius 8 gives 10; in a rectangle 12 high it becomes 6, and the middle row vanishes.
    border = std::min({border, rect.width() * 0.5f, rect.height() * 0.5f});
    const float xs[4] = {rect.min.x, rect.min.x + border, rect.max.x - border, rect.max.x};
    const float ys[4] = {rect.min.y, rect.min.y + border, rect.max.y - border, rect.max.y};
    const float us[4] = {frame.uvMin.x, frame.uvMin.x + uvBorder, frame.uvMax.x - uvBorder, frame.uvMax.x};
    // Listed from uvMax down, because ys rises from the bottom edge while v grows downward.
    const float vs[4] = {frame.uvMax.y, frame.uvMax.y - uvBorder, frame.uvMin.y + uvBorder, frame.uvMin.y};
    // Columns or rows of zero extent are skipped; with radius 0 only the centre quad remains.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            if (xs[x + 1] > xs[x] && ys[y + 1] > ys[y])
                writer.AddQuad({xs[x], ys[y]}, {xs[x + 1], ys[y + 1]}, {us[x], vs[y + 1]},
                               {us[x + 1], vs[y]});
}

void Image::Filled(const Rect& rect, const SpriteFrame& frame, UIMeshWriter& writer) const {
    const float fill = m_FillAmount;
    if (fill <= 0.0f)
        return;
    if (m_FillMethod != FillMethod::Radial360) {
        Rect part = rect;
        const bool horizontal = m_FillMethod == FillMethod::Horizontal;
        const int axis = horizontal ? 0 : 1;
        // At fill 0.25 a side of 200 keeps 50. Origin 1 moves the lower edge to 150; other values
        // keep the lower edge and cut the upper one.
        const float length = (rect.max[axis] - rect.min[axis]) * fill;
        if (m_FillOrigin == 1)
            part.min[axis] = rect.max[axis] - length;
        else
            part.max[axis] = rect.min[axis] + length;
        const glm::vec2 a = UvAt(rect, frame, part.min), b = UvAt(rect, frame, part.max);
        writer.AddQuad(part.min, part.max, {a.x, b.y}, {b.x, a.y});
        return;
    }
    // A fan from the centre through the boundary points the sweep passes: start, corners, end.
    const float pi = std::numbers::pi_v<float>;
    const float startAngles[4] = {-0.5f * pi, 0.0f, 0.5f * pi, pi};
    const float start = startAngles[std::clamp(m_FillOrigin, 0, 3)];
    const float direction = m_FillClockwise ? -1.0f : 1.0f;
    const float sweep = 2.0f * pi * fill;
    const glm::vec2 c = rect.center();
    const glm::vec2 h = rect.size() * 0.5f;
    // Follows a ray from the centre to the nearer of the vertical and horizontal sides. The huge
    // value removes a side the ray runs parallel to: for half size (50, 20) and angle 0 the
    // distance is 50.
    auto boundary = [&](float angle) {
        const glm::vec2 d(std::cos(angle), std::sin(angle));
        const float tx = std::abs(d.x) > 1e-6f ? h.x / std::abs(d.x) : 1e30f;
        const float ty = std::abs(d.y) > 1e-6f ? h.y / std::abs(d.y) : 1e30f;
        return c + d * std::min(tx, ty);
    };
    // At most seven are used: centre, start, four corners and end.
    glm::vec2 points[8];
    glm::vec2 uvs[8];
    size_t n = 0;
    auto add = [&](glm::vec2 p) {
        points[n] = p;
        uvs[n] = UvAt(rect, frame, p);
        ++n;
    };
    add(c);
    add(boundary(start));
    const float cornerAngle = std::atan2(h.y, h.x);
    const float corners[4] = {cornerAngle, pi - cornerAngle, pi + cornerAngle, 2.0f * pi - cornerAngle};
    // Corners in sweep order: their offsets from the start measured along the direction.
    float offsets[4];
    for (int i = 0; i < 4; ++i) {
        float o = (corners[i] - start) * direction;
        // fmod keeps the sign, so negative results get a full turn added. Clockwise from the
        // bottom of a square, the lower-left corner gives -7/4 pi, which becomes 1/4 pi.
        o = std::fmod(o, 2.0f * pi);
        offsets[i] = o < 0.0f ? o + 2.0f * pi : o;
    }
    std::sort(std::begin(offsets), std::end(offsets));
    // Corners that coincide with the start or end are left out to avoid duplicate points. A
    // quarter fill of that square adds only the lower-left corner, four points in all.
    for (float o : offsets)
        if (o > 1e-5f && o < sweep - 1e-5f)
            add(boundary(start + direction * o));
    add(boundary(start + direction * sweep));
    writer.AddFan(points, uvs, n);
}

} // namespace engine
