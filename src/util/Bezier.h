#pragma once
// Curves placed in a scene: a chain of cubic Bezier segments between control points, each point
// with in and out tangent handles and twist handles that orient the curve along its length; a
// line renderer that draws one, and a loft that sweeps a 2D profile along one into a mesh.
// All points are in the curve object's local space.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <vector>

namespace Tessmark {

class Bezier : public engine::Component {
public:
    struct Point {
        Point() : Point(glm::vec3(0.0f)) {}
        explicit Point(const glm::vec3& at)
            : position(at), inTangentHandle(at + glm::vec3(0, 0, -1)),
              inTangentTwistHandle(inTangentHandle + glm::vec3(0, 1, 0)),
              outTangentHandle(at + glm::vec3(0, 0, 1)),
              outTangentTwistHandle(outTangentHandle + glm::vec3(0, 1, 0)) {}

        glm::vec3 position;
        glm::vec3 inTangentHandle;
        glm::vec3 inTangentTwistHandle;
        glm::vec3 outTangentHandle;
        glm::vec3 outTangentTwistHandle;
        bool broken = false;

        const glm::vec3& InTangentPosition() const { return inTangentHandle; }
        const glm::vec3& OutTangentPosition() const { return outTangentHandle; }
        // Forward from the point to its out handle, up from the out handle to its twist handle
        // (identity when a handle sits on its point).
        glm::quat OutRotation() const;
        glm::quat InRotation() const;
        static void Reflect(engine::TypeBuilder<Point>& t);
    };

    // A new curve: points at (0, 0, 0) and (0, 0, 1), both with the handles a point made at the origin gets.
    std::vector<Point> controlPoints{Point(), MovedTo(Point(), glm::vec3(0, 0, 1))};
    bool loop = false;

    static glm::vec3 BezierPathCalculation(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                                           const glm::vec3& p3, float t);
    // Segment index runs from point index to the next (the last to the first when looped). False
    // and the identity when there is no such segment.
    bool LocalEvaluate(int index, float t, glm::mat4& matrix) const;
    bool Evaluate(int index, float t, glm::mat4& matrix) const;
    static float GetApproximateLength(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                                      const glm::vec3& p3, int res);
    float GetApproximateLength(int res) const;
    // pointCount world transforms spread evenly by arc length from the first point to the last.
    std::vector<glm::mat4> GetPoints(int pointCount, int res) const;
    // The world transform at an arc length along the curve; the identity past its end.
    glm::mat4 GetPoint(float length, int res) const;

    static void Reflect(engine::TypeBuilder<Bezier>& t);

private:
    static Point MovedTo(Point point, const glm::vec3& position) {
        point.position = position;
        return point;
    }
    int SegmentCount() const;
};

class BezierLineRenderer : public engine::Component {
public:
    int segmentCount = 20;
    bool autoUpdate = false;

    int SegmentCount() const { return segmentCount < 1 ? 1 : segmentCount; }
    void Rebuild();

    void OnStart() override { Rebuild(); }
    void OnUpdate() override;
    static void Reflect(engine::TypeBuilder<BezierLineRenderer>& t);

private:
    engine::Ref<Bezier> m_bezier;
    engine::Ref<engine::LineRenderer> m_line;
    std::vector<glm::vec3> m_points;
};

class BezierLoft : public engine::Component {
public:
    std::vector<glm::vec2> profile{glm::vec2(0, 0), glm::vec2(1, 1)};
    float thickness = 0.1f;
    bool duplicationClose = false;
    bool close = false;
    int subCount = 20;
    bool autoUpdate = false;

    // Sets the mesh filter's shared mesh to the generated mesh.
    void Build();
    // The swept mesh (kept and reused); with a profile of fewer than two points, the previous one.
    std::shared_ptr<engine::Mesh> GenerateMesh();
    bool ValidateProfile() const { return profile.size() > 1; }
    const std::shared_ptr<engine::Mesh>& mesh() const { return m_mesh; }

    void OnStart() override { Build(); }
    void OnUpdate() override;
    static void Reflect(engine::TypeBuilder<BezierLoft>& t);

private:
    std::shared_ptr<engine::Mesh> m_mesh;
    engine::Ref<Bezier> m_bezier;
};

} // namespace Tessmark
