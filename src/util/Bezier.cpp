/*
 * Evaluates chains of cubic Bezier segments and turns them into line positions and swept meshes.
 * BezierPathCalculation gives the positions; LocalEvaluate pairs them with an orientation blended
 * from the tangent and twist handles, and Evaluate carries the result to world space. Length
 * queries approximate a segment by chords, and GetPoint walks those lengths to choose a segment
 * and its t. BezierLineRenderer and BezierLoft sample the Bezier on their own object at start and,
 * with autoUpdate set, on every update.
 */
#include "util/Bezier.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Tessmark {

namespace {
// Builds the rotation that takes +Z to forward, with up as a hint for the roll. Neither argument
// needs unit length.
glm::quat Orientation(const glm::vec3& forward, const glm::vec3& up) {
    if (glm::dot(forward, forward) < 1e-12f)
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 f = glm::normalize(forward);
    glm::vec3 u = glm::dot(up, up) < 1e-12f ? glm::vec3(0, 1, 0) : glm::normalize(up);
    // An up nearly parallel to forward cannot fix the roll, so another axis stands in: +Z for f =
    // (0, 1, 0), +Y for f = (1, 0, 0).
    if (std::abs(glm::dot(f, u)) > 0.9999f)
        u = std::abs(f.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    return glm::quatLookAtLH(f, u);
}
} // namespace

glm::quat Bezier::Point::OutRotation() const {
    return Orientation(outTangentHandle - position, outTangentTwistHandle - outTangentHandle);
}

// Forward runs from the in handle to the point, the direction of travel on arrival, so it agrees
// with OutRotation when both handles lie on one line through the point.
glm::quat Bezier::Point::InRotation() const {
    return Orientation(position - inTangentHandle, inTangentTwistHandle - inTangentHandle);
}

void Bezier::Point::Reflect(engine::TypeBuilder<Point>& t) {
    t.Field("position", &Point::position)
        .Field("inTangentHandle", &Point::inTangentHandle)
        .Field("inTangentTwistHandle", &Point::inTangentTwistHandle)
        .Field("outTangentHandle", &Point::outTangentHandle)
        .Field("outTangentTwistHandle", &Point::outTangentTwistHandle)
        .Field("broken", &Point::broken);
}

void Bezier::Reflect(engine::TypeBuilder<Bezier>& t) {
    t.Field("controlPoints", &Bezier::controlPoints).Field("loop", &Bezier::loop);
}

// The Bernstein weights sum to 1: t = 0.5 gives 1/8, 3/8, 3/8, 1/8. The ends yield p0 and p3
// themselves, and t is not clamped.
glm::vec3 Bezier::BezierPathCalculation(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                                        const glm::vec3& p3, float t) {
    const float u = 1.0f - t;
    return u * u * u * p0 + 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t * p3;
}

// Three points make two segments, or three when looped.
int Bezier::SegmentCount() const {
    const int n = static_cast<int>(controlPoints.size());
    if (n == 0)
        return 0;
    return loop ? n : n - 1;
}

bool Bezier::LocalEvaluate(int index, float t, glm::mat4& matrix) const {
    matrix = glm::mat4(1.0f);
    const int n = static_cast<int>(controlPoints.size());
    // An empty curve has no segments and leaves here, before the modulo by n.
    if (index < 0 || index >= SegmentCount())
        return false;
    const Point& a = controlPoints[static_cast<size_t>(index)];
    const Point& b = controlPoints[static_cast<size_t>((index + 1) % n)];
    const glm::vec3 position =
        BezierPathCalculation(a.position, a.outTangentHandle, b.inTangentHandle, b.position, t);
    glm::quat qa = a.OutRotation(), qb = b.InRotation();
    glm::quat blended(qa.w * (1.0f - t) + qb.w * t, qa.x * (1.0f - t) + qb.x * t,
                      qa.y * (1.0f - t) + qb.y * t, qa.z * (1.0f - t) + qb.z * t);
    // Mixing by component changes the quaternion's length, so it is normalised before becoming a
    // matrix. Opposite values can cancel to nearly zero, and then qa is used.
    const float length = glm::length(blended);
    blended = length > 1e-6f ? blended / length : qa;
    matrix = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(blended);
    return true;
}

// The object's transform is applied even when no segment was found, so matrix then holds
// localToWorldMatrix itself.
bool Bezier::Evaluate(int index, float t, glm::mat4& matrix) const {
    const bool found = LocalEvaluate(index, t, matrix);
    matrix = transform().localToWorldMatrix() * matrix;
    return found;
}

// Adds up res chords at even steps of t, so a larger res follows bends more closely: res = 4
// samples 0.25, 0.5, 0.75 and 1.
float Bezier::GetApproximateLength(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                                   const glm::vec3& p3, int res) {
    if (res <= 0)
        return 0.0f;
    float length = 0.0f;
    glm::vec3 previous = p0;
    for (int i = 0; i < res; ++i) {
        glm::vec3 next =
            BezierPathCalculation(p0, p1, p2, p3, static_cast<float>(i + 1) / static_cast<float>(res));
        length += glm::distance(previous, next);
        previous = next;
    }
    return length;
}

float Bezier::GetApproximateLength(int res) const {
    float length = 0.0f;
    // Comparing i + 1 avoids the unsigned wrap that size() - 1 would give on an empty list. The
    // closing segment of a loop is not counted.
    for (size_t i = 0; i + 1 < controlPoints.size(); ++i) {
        const Point& a = controlPoints[i];
        const Point& b = controlPoints[i + 1];
        length += GetApproximateLength(a.position, a.outTangentHandle, b.inTangentHandle, b.position, res);
    }
    return length;
}

// Length is in local units, and the share of a segment's length serves as its t. With segments of
// 2 and 3, length 3.5 passes the first and lands in the second at t = 1.5 / 3 = 0.5.
glm::mat4 Bezier::GetPoint(float length, int res) const {
    float walked = 0.0f;
    for (size_t i = 0; i + 1 < controlPoints.size(); ++i) {
        const Point& a = controlPoints[i];
        const Point& b = controlPoints[i + 1];
        const float segment =
            GetApproximateLength(a.position, a.outTangentHandle, b.inTangentHandle, b.position, res);
        if (length <= walked + segment) {
            glm::mat4 matrix;
            Evaluate(static_cast<int>(i), segment > 0.0f ? (length - walked) / segment : 0.0f, matrix);
            return matrix;
        }
        walked += segment;
    }
    return glm::mat4(1.0f);
}

std::vector<glm::mat4> Bezier::GetPoints(int pointCount, int res) const {
    std::vector<glm::mat4> points;
    if (pointCount <= 0)
        return points;
    // Measured with the same res that GetPoint receives, so the lengths it walks add up to this
    // total.
    const float total = GetApproximateLength(res);
    for (int k = 0; k < pointCount; ++k) {
        // Both ends are included: five points use fractions 0, 0.25, 0.5, 0.75 and 1. A single
        // point takes the start, avoiding 0 / 0.
        const float fraction =
            pointCount == 1 ? 0.0f : static_cast<float>(k) / static_cast<float>(pointCount - 1);
        // The very end falls inside the last segment rather than past it.
        points.push_back(GetPoint(std::min(total * fraction, total * (1.0f - 1e-6f)), res));
    }
    return points;
}

void BezierLineRenderer::Reflect(engine::TypeBuilder<BezierLineRenderer>& t) {
    t.Field("segmentCount", &BezierLineRenderer::segmentCount)
        .Field("autoUpdate", &BezierLineRenderer::autoUpdate);
}

void BezierLineRenderer::OnUpdate() {
    if (autoUpdate)
        Rebuild();
}

// Looks up both components while their references are unset, and leaves the line untouched if
// either is absent.
void BezierLineRenderer::Rebuild() {
    if (!m_bezier)
        m_bezier = gameObject().GetComponent<Bezier>();
    if (!m_line)
        m_line = gameObject().GetComponent<engine::LineRenderer>();
    Bezier* bezier = m_bezier.Get();
    engine::LineRenderer* line = m_line.Get();
    if (!bezier || !line)
        return;
    const auto& points = bezier->controlPoints;
    const int n = static_cast<int>(points.size());
    const int s = SegmentCount();
    const int segments = n == 0 ? 0 : (bezier->loop ? n : n - 1);
    // Each segment owns s + 1 samples, so a joint is stored twice. Three open points with s = 20
    // give 2 * 21 = 42 positions, the second segment starting at 21.
    m_points.resize(static_cast<size_t>(segments * (s + 1)));
    for (int i = 0; i < segments; ++i) {
        const Bezier::Point& a = points[static_cast<size_t>(i)];
        const Bezier::Point& b = points[static_cast<size_t>((i + 1) % n)];
        for (int j = 0; j <= s; ++j)
            m_points[static_cast<size_t>(i * (s + 1) + j)] = Bezier::BezierPathCalculation(
                a.position, a.outTangentHandle, b.inTangentHandle, b.position, static_cast<float>(j) / s);
    }
    line->SetLoop(bezier->loop);
    // The samples are in the curve object's local space.
    line->SetUseWorldSpace(false);
    line->SetPositions(m_points);
}

void BezierLoft::Reflect(engine::TypeBuilder<BezierLoft>& t) {
    t.Field("profile", &BezierLoft::profile)
        .Field("thickness", &BezierLoft::thickness)
        .Field("duplicationClose", &BezierLoft::duplicationClose)
        .Field("close", &BezierLoft::close)
        .Field("subCount", &BezierLoft::subCount)
        .Field("autoUpdate", &BezierLoft::autoUpdate);
}

void BezierLoft::OnUpdate() {
    if (autoUpdate)
        Build();
}

void BezierLoft::Build() {
    std::shared_ptr<engine::Mesh> built = GenerateMesh();
    if (engine::MeshFilter* filter = gameObject().GetComponent<engine::MeshFilter>())
        filter->SetSharedMesh(built);
}

// Places a copy of the outline, a ring, at each step along the curve and joins neighbouring rings
// with quads. Before the first successful build the early return yields a null mesh.
std::shared_ptr<engine::Mesh> BezierLoft::GenerateMesh() {
    if (!m_bezier)
        m_bezier = gameObject().GetComponent<Bezier>();
    Bezier* bezier = m_bezier.Get();
    if (!ValidateProfile() || !bezier)
        return m_mesh;
    const size_t m = profile.size();
    std::vector<glm::vec2> outline = profile;
    // The outline runs along the profile and back along a copy offset by thickness. With m = 3,
    // entries 3, 4 and 5 are the copies of points 2, 1 and 0.
    if (duplicationClose) {
        outline.resize(2 * m);
        auto turned = [](const glm::vec2& v) { return glm::vec2(-v.y, v.x); };
        for (size_t c = 0; c < m; ++c) {
            glm::vec2 normal(0.0f);
            if (c + 1 < m)
                normal += turned(profile[c + 1] - profile[c]);
            if (c > 0)
                normal += turned(profile[c] - profile[c - 1]);
            const float length = glm::length(normal);
            // The summed edge normals weigh longer edges more. Where they cancel or have no
            // length, the copy stays on its profile point.
            normal = length > 1e-9f ? normal / length : glm::vec2(0.0f);
            outline[2 * m - 1 - c] = profile[c] + thickness * normal;
        }
    }
    const int n = static_cast<int>(bezier->controlPoints.size());
    const int s = std::max(subCount, 1);
    const uint32_t L = static_cast<uint32_t>(outline.size());
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> triangles;
    bool firstRing = true;
    for (int i = 0; i < n; ++i) {
        // A segment omits its ring at t = 1 because the next one starts there; the last segment of
        // an open curve adds it. Three points with s = 20 give 20 + 21 rings.
        const int extra = i == n - 2 ? 1 : 0;
        for (int k = 0; k < s + extra; ++k) {
            glm::mat4 matrix;
            if (!bezier->LocalEvaluate(i, static_cast<float>(k) / s, matrix))
                continue;
            const uint32_t ringStart = static_cast<uint32_t>(vertices.size());
            const float v = static_cast<float>(k + i * s) / static_cast<float>(s * std::max(n - 1, 1));
            // The first outline point is repeated with u = 1, so a ring has L + 1 vertices and the
            // texture has a seam to end on.
            for (uint32_t j = 0; j <= L; ++j) {
                const glm::vec2& q = outline[j % L];
                vertices.push_back(glm::vec3(matrix * glm::vec4(q, 0.0f, 1.0f)));
                uvs.emplace_back(static_cast<float>(j) / static_cast<float>(L), v);
            }
            if (!firstRing) {
                const uint32_t quads = close ? L : L - 1;
                // Subtracting L + 1 reaches the same outline point on the previous ring. With L =
                // 4 and vtx = 5 the triangles are (5, 0, 1) and (5, 1, 6). The first ring has no
                // predecessor and is skipped.
                for (uint32_t vtx = ringStart; vtx < ringStart + quads; ++vtx)
                    triangles.insert(triangles.end(), {vtx, vtx - L - 1, vtx - L, vtx, vtx - L, vtx + 1});
            }
            firstRing = false;
        }
    }
    if (!m_mesh)
        m_mesh = std::make_shared<engine::Mesh>();
    m_mesh->SetName("BezierLoft");
    m_mesh->MarkDynamic();
    m_mesh->Clear();
    m_mesh->SetVertices(std::move(vertices));
    m_mesh->SetTriangles(std::move(triangles));
    m_mesh->SetUVs(std::move(uvs));
    m_mesh->RecalculateNormals();
    m_mesh->RecalculateTangents();
    m_mesh->RecalculateBounds();
    return m_mesh;
}

} // namespace Tessmark
