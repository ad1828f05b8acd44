// Camera projection and the procedural meshes: pure math, no GL context needed.

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshPrimitives.h"
#include "engine/render/RenderQuality.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace {

using engine::PrimitiveShape;

TEST(CameraProjection, ScreenPointsAndRaysRoundTrip) {
    engine::Scene scene;
    // The screen size is shared by all cameras, so each test that projects sets its own before
    // using one.
    engine::Camera::SetScreenSize(640, 360);
    engine::GameObject& object = scene.CreateGameObject("Camera");
    // Pitched and turned, so that a mistake in the rotation cannot hide behind an axis-aligned
    // view.
    object.transform().SetLocalPose(glm::vec3(1, 8, -6), glm::quat(glm::radians(glm::vec3(40, 20, 0))),
                                    glm::vec3(1.0f));
    engine::Camera& camera = object.AddComponent<engine::Camera>();
    for (bool orthographic : {false, true}) {
        camera.SetOrthographic(orthographic);
        for (glm::vec3 world : {glm::vec3(0), glm::vec3(3, 0, 4), glm::vec3(-2, 1, 9)}) {
            // The z of a screen point is its depth along the camera's forward axis, which
            // ScreenToWorldPoint needs to find the way back.
            glm::vec3 screen = camera.WorldToScreenPoint(world);
            engine::Ray ray = camera.ScreenPointToRay(glm::vec2(screen));
            glm::vec3 back = camera.ScreenToWorldPoint(screen);
            // Projects the world point onto the ray. With a unit direction, GetPoint(along) is the
            // closest point of the line, so its distance to the world point is how far the ray
            // misses.
            float along = glm::dot(world - ray.origin, ray.direction);
            EXPECT_LT(glm::length(ray.GetPoint(along) - world), 1e-3f) << orthographic;
            EXPECT_LT(glm::length(back - world), 1e-3f) << orthographic;
        }
    }
    // Screen right is the camera's right and screen up its up.
    camera.SetOrthographic(false);
    // Five units straight ahead lands in the middle of the screen, at x 640 / 2 = 320 with depth
    // 5. The next two points move one unit sideways and up at the same depth.
    glm::vec3 centre =
        camera.WorldToScreenPoint(object.transform().position() + object.transform().forward() * 5.0f);
    glm::vec3 right = camera.WorldToScreenPoint(
        object.transform().position() + object.transform().forward() * 5.0f + object.transform().right());
    glm::vec3 up = camera.WorldToScreenPoint(object.transform().position() +
                                             object.transform().forward() * 5.0f + object.transform().up());
    EXPECT_NEAR(centre.x, 320.0f, 1e-2f);
    EXPECT_NEAR(centre.z, 5.0f, 1e-3f);
    EXPECT_GT(right.x, centre.x);
    EXPECT_GT(up.y, centre.y);
}

TEST(CameraProjection, FrustumCullsBoxesBehindAndBeside) {
    engine::Scene scene;
    engine::Camera::SetScreenSize(100, 100);
    // Keeps its default pose at the origin, looking along +z, as the first two cases show.
    engine::Camera& camera = scene.CreateGameObject("Camera").AddComponent<engine::Camera>();
    struct Case {
        glm::vec3 centre;
        bool visible;
    };
    // Each box is one unit wide. The one at x 6.2 spans 5.7 to 6.7 and must still be kept, while
    // the one at x 40 is well to the side. The last lies straight ahead and is culled for its
    // distance alone.
    const Case cases[] = {{{0, 0, 10}, true},
                          {{0, 0, -10}, false},
                          {{40, 0, 10}, false},
                          {{6.2f, 0, 10}, true},
                          {{0, 0, 2000}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(camera.IsVisible(engine::Bounds{c.centre - glm::vec3(0.5f), c.centre + glm::vec3(0.5f)}),
                  c.visible)
            << c.centre.x << " " << c.centre.z;
}

TEST(MeshPrimitives, EveryShapeIsClosedOverItsVerticesAndFacesOutward) {
    struct Case {
        const char* name;
        std::shared_ptr<engine::Mesh> mesh;
        bool flat; // plane and quad face one way instead of away from the centre
        glm::vec3 facing;
    };
    // The last case asks for -5 segments: a nonsensical count must still give a mesh that passes
    // the same checks as the others.
    const Case cases[] = {
        {"box", engine::MeshPrimitives::Box(glm::vec3(1, 2, 3)), false, {}},
        {"rounded box", engine::MeshPrimitives::RoundedBox(glm::vec3(2, 1, 1), 0.3f, 3), false, {}},
        {"cylinder", engine::MeshPrimitives::Cylinder(0.5f, 2.0f, 12), false, {}},
        {"capsule", engine::MeshPrimitives::Capsule(0.5f, 2.0f, 12), false, {}},
        {"sphere", engine::MeshPrimitives::Sphere(1.0f, 12), false, {}},
        {"cone", engine::MeshPrimitives::Cone(0.5f, 1.0f, 12), false, {}},
        {"plane", engine::MeshPrimitives::Plane(4, 4, 3), true, {0, 1, 0}},
        {"quad", engine::MeshPrimitives::Quad(1, 1), true, {0, 0, -1}},
        {"degenerate sphere", engine::MeshPrimitives::Sphere(1.0f, -5), false, {}},
    };
    for (const Case& c : cases) {
        const engine::Mesh& mesh = *c.mesh;
        const auto& v = mesh.vertices();
        ASSERT_FALSE(v.empty()) << c.name;
        // One index selects the position, normal, uv and tangent of a vertex, so the arrays must
        // be equally long.
        EXPECT_EQ(mesh.normals().size(), v.size()) << c.name;
        EXPECT_EQ(mesh.uv().size(), v.size()) << c.name;
        EXPECT_EQ(mesh.tangents().size(), v.size()) << c.name;
        const auto& t = mesh.GetTriangles(0);
        // The loop reads three indices at a time and would run past the end on an incomplete
        // triangle.
        ASSERT_EQ(t.size() % 3, 0u) << c.name;
        int inward = 0;
        for (size_t i = 0; i < t.size(); i += 3) {
            // Has to come before the indices are used on v; the ASSERT leaves the test instead of
            // reading out of range.
            ASSERT_LT(std::max({t[i], t[i + 1], t[i + 2]}), v.size()) << c.name;
            // The winding gives the side the triangle faces: edges (0, 0, 1) and (1, 0, 0) give
            // (0, 1, 0), which is up. The length is twice the area, so a collapsed triangle gives
            // almost zero and has no side to check.
            glm::vec3 n = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
            if (glm::length(n) < 1e-6f)
                continue; // pole triangles of a sphere grid
            // The closed shapes are convex around the centre of their bounds, so the way from
            // there to the middle of a triangle points outward. On a plane or quad that vector
            // lies in the surface and its dot product with the normal would be zero, so those
            // cases name their direction.
            glm::vec3 out =
                c.flat ? c.facing : (v[t[i]] + v[t[i + 1]] + v[t[i + 2]]) / 3.0f - mesh.bounds().center();
            // Adds 1 for a triangle facing inward, so a wrongly wound shape gives one failure with
            // a count, not one per triangle.
            inward += glm::dot(n, out) < 0.0f;
        }
        EXPECT_EQ(inward, 0) << c.name;
    }
}

TEST(RenderQualityLevels, CommandLineOverridesTheLevelAndRejectsBadValues) {
    struct Case {
        std::vector<const char*> args;
        engine::AntiAliasing aa;
        int shadowSize;
        int taps;
        float scale;
    };
    // The second case puts --aa after the level it overrides. In the third, 8 taps become 9 and a
    // scale of 0.1 is raised to 0.25, while a shadow size of 300 is kept. In the fourth, every
    // value is unreadable and the defaults remain: FXAA, 1024, 4 and 1.0.
    const Case cases[] = {
        {{"app", "--quality=High"}, engine::AntiAliasing::MSAA4, 2048, 9, 1.0f},
        {{"app", "--quality=Low", "--aa=msaa2"}, engine::AntiAliasing::MSAA2, 0, 1, 1.0f},
        {{"app", "--shadow-size=300", "--shadow-taps=8", "--render-scale=0.1"},
         engine::AntiAliasing::FXAA,
         300,
         9,
         0.25f},
        {{"app", "--aa=sometimes", "--shadow-size=big", "--quality=Insane"},
         engine::AntiAliasing::FXAA,
         1024,
         4,
         1.0f},
    };
    for (const Case& c : cases) {
        // Starts afresh for each case, so settings from one command line do not carry over to the
        // next.
        engine::RenderQuality quality = engine::RenderQuality::Default();
        quality.ApplyArguments(static_cast<int>(c.args.size()), c.args.data());
        EXPECT_EQ(quality.antiAliasing, c.aa) << c.args.back();
        EXPECT_EQ(quality.shadowMapSize, c.shadowSize) << c.args.back();
        EXPECT_EQ(quality.shadowFilterTaps, c.taps) << c.args.back();
        EXPECT_FLOAT_EQ(quality.renderScale, c.scale) << c.args.back();
    }
}

} // namespace
