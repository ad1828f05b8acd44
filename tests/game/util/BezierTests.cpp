// Curves, their line points and lofted rings; mesh inversion and combination.

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshPrimitives.h"
#include "util/Bezier.h"
#include "util/MeshHelper.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using Tessmark::Bezier;

// Walks the matrix column by column, since glm indexes m[column][row]. One infinite entry fails it
// just as a NaN does.
bool Finite(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r]))
                return false;
    return true;
}

class CurveTest : public ::testing::Test {
protected:
    // A straight two-point curve along +X with handles a third of the way in, unless a test changes it.
    void SetUp() override {
        object = &scene.CreateGameObject("Curve");
        bezier = &object->AddComponent<Bezier>();
        // The four X positions 0, 1, 2, 3 are evenly spaced, which makes the cubic run at constant
        // speed: x = 3t, so t = 0.5 lands on 1.5. The twist handles sit one unit above the tangent
        // handles in Y and give the curve its up side.
        Bezier::Point a(glm::vec3(0, 0, 0)), b(glm::vec3(3, 0, 0));
        a.outTangentHandle = glm::vec3(1, 0, 0);
        a.outTangentTwistHandle = glm::vec3(1, 1, 0);
        b.inTangentHandle = glm::vec3(2, 0, 0);
        b.inTangentTwistHandle = glm::vec3(2, 1, 0);
        bezier->controlPoints = {a, b};
    }
    // The scene owns what the two raw pointers below refer to, so they stay usable for as long as
    // the fixture lives.
    engine::Scene scene;
    engine::GameObject* object = nullptr;
    Bezier* bezier = nullptr;
};

TEST(BezierMath, CubicFormulaAndLengths) {
    const glm::vec3 p0(0), p1(0, 2, 0), p2(4, 2, 0), p3(4, 0, 0);
    EXPECT_EQ(Bezier::BezierPathCalculation(p0, p1, p2, p3, 0.0f), p0);
    EXPECT_EQ(Bezier::BezierPathCalculation(p0, p1, p2, p3, 1.0f), p3);
    // At t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8: x = 3/8 * 4 + 1/8 * 4 = 2 and y = 3/8 * 2 +
    // 3/8 * 2 = 1.5.
    EXPECT_LT(glm::distance(Bezier::BezierPathCalculation(p0, p1, p2, p3, 0.5f), glm::vec3(2, 1.5f, 0)),
              1e-6f);
    // A single step measures the straight chord from p0 to p3, which is 4 long. Step counts of
    // zero or less give a length of 0.
    EXPECT_FLOAT_EQ(Bezier::GetApproximateLength(p0, p1, p2, p3, 1), 4.0f);
    EXPECT_FLOAT_EQ(Bezier::GetApproximateLength(p0, p1, p2, p3, 0), 0.0f);
    EXPECT_FLOAT_EQ(Bezier::GetApproximateLength(p0, p1, p2, p3, -3), 0.0f);
    const float fine = Bezier::GetApproximateLength(p0, p1, p2, p3, 64);
    // A curved path is longer than its chord (4) and shorter than the polygon through its control
    // points (2 + 4 + 2 = 8).
    EXPECT_GT(fine, 4.0f);
    EXPECT_LT(fine, 8.0f);
}

TEST_F(CurveTest, EvaluateFindsSegmentsOnlyWhereTheyExist) {
    glm::mat4 m;
    EXPECT_TRUE(bezier->LocalEvaluate(0, 0.5f, m));
    EXPECT_LT(glm::distance(glm::vec3(m[3]), glm::vec3(1.5f, 0, 0)), 1e-5f);
    // Facing along the curve: local +Z maps to +X.
    EXPECT_LT(glm::distance(glm::vec3(m * glm::vec4(0, 0, 1, 0)), glm::vec3(1, 0, 0)), 1e-4f);
    EXPECT_FALSE(bezier->LocalEvaluate(1, 0.5f, m)); // open curve: no segment after the last point
    // The matrix held a real pose from the call above, so this shows that a failed evaluation
    // overwrites it with identity rather than leaving the old result.
    EXPECT_EQ(m, glm::mat4(1.0f));
    bezier->loop = true;
    ASSERT_TRUE(bezier->LocalEvaluate(1, 0.0f, m)); // closing segment starts at the last point
    EXPECT_LT(glm::distance(glm::vec3(m[3]), glm::vec3(3, 0, 0)), 1e-5f);
    ASSERT_TRUE(bezier->LocalEvaluate(1, 1.0f, m)); // and ends at the first, through its in handle
    EXPECT_LT(glm::distance(glm::vec3(m[3]), glm::vec3(0, 0, 0)), 1e-5f);

    // Evaluate adds the object's transform to what LocalEvaluate gives: the local start (0, 0, 0)
    // comes out at (0, 5, 0).
    object->transform().SetLocalPosition(glm::vec3(0, 5, 0));
    ASSERT_TRUE(bezier->Evaluate(0, 0.0f, m));
    EXPECT_LT(glm::distance(glm::vec3(m[3]), glm::vec3(0, 5, 0)), 1e-5f);
}

TEST_F(CurveTest, DegenerateCurvesGiveNoNaNAndNoNegativeCounts) {
    glm::mat4 m;
    for (size_t count : {0u, 1u}) {
        // Going from two points to none and then to one means the single point is a
        // default-constructed one, not the first point of the fixture.
        bezier->controlPoints.resize(count);
        for (bool loop : {false, true}) {
            bezier->loop = loop;
            const bool exists = bezier->LocalEvaluate(0, 0.5f, m);
            // One point has a segment only when looped, running from the point back to itself.
            // With no points there is none, looped or not.
            EXPECT_EQ(exists, count == 1 && loop);
            EXPECT_TRUE(Finite(m));
            EXPECT_GE(bezier->GetApproximateLength(8), 0.0f);
            // The caller gets as many matrices as it asked for even when there is no curve to
            // place them on.
            EXPECT_TRUE(bezier->GetPoints(3, 8).size() == 3);
        }
    }
    // A zero-length segment with handles on its points.
    bezier->controlPoints = {Bezier::Point(glm::vec3(1)), Bezier::Point(glm::vec3(1))};
    // With the handles on the points, the curve has no direction and the twist gives no up side.
    // Normalising such zero vectors would put NaN into the matrix.
    for (auto& p : bezier->controlPoints)
        p.inTangentHandle = p.outTangentHandle = p.inTangentTwistHandle = p.outTangentTwistHandle =
            glm::vec3(1);
    ASSERT_TRUE(bezier->LocalEvaluate(0, 0.3f, m));
    EXPECT_TRUE(Finite(m));
    for (const glm::mat4& point : bezier->GetPoints(4, 8))
        EXPECT_TRUE(Finite(point));
}

TEST_F(CurveTest, PointsSpreadByArcLength) {
    const std::vector<glm::mat4> points = bezier->GetPoints(4, 32);
    ASSERT_EQ(points.size(), 4u);
    // Four points include both ends, leaving three gaps on a curve of length 3, so point k is
    // expected at x = k.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(points[static_cast<size_t>(k)][3].x, static_cast<float>(k), 0.05f) << k;
}

TEST_F(CurveTest, LinePointCountsFollowSegmentsAndLoop) {
    auto& line = object->AddComponent<engine::LineRenderer>();
    auto& drawer = object->AddComponent<Tessmark::BezierLineRenderer>();
    struct Case {
        int segmentCount;
        bool loop;
        int points;
    };
    // An open curve has one segment, sampled at segmentCount + 1 points: 20 gives 21. The loop
    // adds the closing segment with its own 21, making 42. Counts below one act as one, which
    // leaves the two ends.
    const Case cases[] = {{20, false, 21}, {20, true, 42}, {0, false, 2}, {-4, false, 2}};
    for (const Case& c : cases) {
        drawer.segmentCount = c.segmentCount;
        bezier->loop = c.loop;
        drawer.Rebuild();
        EXPECT_EQ(line.positionCount(), c.points) << c.segmentCount << " " << c.loop;
        EXPECT_EQ(line.loop(), c.loop);
        EXPECT_EQ(line.GetPosition(0), glm::vec3(0));
        // Picks the last point of the first segment, which is the second control point with or
        // without the loop: 42 / 2 - 1 = 20 and 21 / 1 - 1 = 20.
        EXPECT_EQ(line.GetPosition(c.points / (c.loop ? 2 : 1) - 1), glm::vec3(3, 0, 0));
    }
    // Rebuilding without control points must empty the line, or the previous shape would stay on
    // screen.
    bezier->controlPoints.clear();
    drawer.Rebuild();
    EXPECT_EQ(line.positionCount(), 0);
}

TEST_F(CurveTest, LoftRingsAndQuadsFollowSubCountAndClose) {
    auto& loft = object->AddComponent<Tessmark::BezierLoft>();
    struct Case {
        bool close;
        bool duplicationClose;
        size_t ringVertices;
        size_t quadsPerRing;
    };
    // Quads per ring come to ringVertices - 2, plus one when close is set: 3 - 2 = 1, then 2 with
    // close, and 5 - 2 = 3, then 4.
    const Case cases[] = {{false, false, 3, 1}, {true, false, 3, 2}, {false, true, 5, 3}, {true, true, 5, 4}};
    for (const Case& c : cases) {
        loft.close = c.close;
        loft.duplicationClose = c.duplicationClose;
        std::shared_ptr<engine::Mesh> mesh = loft.GenerateMesh();
        ASSERT_TRUE(mesh);
        // One open segment at the default step count gives 21 rings with 20 strips between them.
        // The first case therefore has 21 * 3 = 63 vertices and 20 * 1 * 6 = 120 indices, six for
        // each quad.
        EXPECT_EQ(mesh->vertices().size(), 21 * c.ringVertices);
        EXPECT_EQ(mesh->GetTriangles(0).size(), 20 * c.quadsPerRing * 6);
        EXPECT_FLOAT_EQ(mesh->uv().back().y, 1.0f);
    }
    // The vertex count is saved along with the pointer because comparing pointers alone would not
    // notice a mesh that was emptied in place.
    std::shared_ptr<engine::Mesh> kept = loft.mesh();
    const size_t vertexCount = kept->vertices().size();
    // A profile of one point cannot form a surface. GenerateMesh then hands back the mesh it
    // already had, untouched.
    loft.profile = {glm::vec2(0.5f, 0.5f)};
    EXPECT_FALSE(loft.ValidateProfile());
    EXPECT_EQ(loft.GenerateMesh(), kept);
    EXPECT_EQ(kept->vertices().size(), vertexCount);
}

TEST(MeshHelperTest, InvertedMeshTurnsEveryTriangleAndNormal) {
    auto box = engine::MeshPrimitives::Box();
    auto inverted = Orvelle::Helpers::MeshHelper::CreateInvertedMesh(*box);
    ASSERT_EQ(inverted->vertices(), box->vertices());
    const auto& t = box->GetTriangles(0);
    const auto& r = inverted->GetTriangles(0);
    ASSERT_EQ(r.size(), t.size());
    // The whole index list is reversed, which flips each triangle's winding and also the order of
    // the triangles: 0 1 2 0 2 3 becomes 3 2 0 2 1 0.
    for (size_t i = 0; i < t.size(); ++i)
        EXPECT_EQ(r[i], t[t.size() - 1 - i]);
    EXPECT_EQ(inverted->normals()[0], -box->normals()[0]);
    // The tangent's w holds the handedness of the bitangent, so it changes sign together with the
    // normal.
    EXPECT_EQ(inverted->tangents()[0].w, -box->tangents()[0].w);
}

TEST(MeshHelperTest, CombineNeedsTwoReadableMeshesAndAppliesMatrices) {
    auto a = engine::MeshPrimitives::Box(), b = engine::MeshPrimitives::Quad();
    {
        // Each capture has its own block, so a message logged by one call cannot satisfy the check
        // for the other.
        engine::LogCapture log;
        EXPECT_EQ(Orvelle::Helpers::MeshHelper::CombineMeshes({{a.get(), std::nullopt}}), nullptr);
        EXPECT_TRUE(log.Contains("Meshes length need to greater than 2!!!"));
    }
    {
        engine::LogCapture log;
        b->SetReadable(false);
        EXPECT_EQ(
            Orvelle::Helpers::MeshHelper::CombineMeshes({{a.get(), std::nullopt}, {b.get(), std::nullopt}}),
            nullptr);
        EXPECT_TRUE(log.Contains("Mesh Quad is not Readable"));
        // The quad is combined again below, so it has to be readable once more.
        b->SetReadable(true);
    }
    const glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0));
    auto combined = Orvelle::Helpers::MeshHelper::CombineMeshes({{a.get(), std::nullopt}, {b.get(), moved}});
    ASSERT_TRUE(combined);
    EXPECT_EQ(combined->subMeshCount(), 1u);
    EXPECT_EQ(combined->vertices().size(), a->vertices().size() + b->vertices().size());
    EXPECT_EQ(combined->GetTriangles(0).size(), a->GetTriangles(0).size() + b->GetTriangles(0).size());
    // The inputs are appended in order, so the last vertex comes from the quad and carries its
    // matrix's shift of 10 along X.
    EXPECT_EQ(combined->vertices().back(), b->vertices().back() + glm::vec3(10, 0, 0));
    // The second mesh's indices are raised by the number of vertices before it. Without that they
    // would point into the box.
    EXPECT_EQ(combined->GetTriangles(0).back(), b->GetTriangles(0).back() + a->vertices().size());
}

} // namespace
