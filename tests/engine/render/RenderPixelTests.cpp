// Frames rendered headless and read back: clear colours, culling, the error shader, shadows, anti-aliasing.

#include "engine/core/Log.h"
#include "engine/render/GlFixture.h"
#include "engine/render/Light.h"
#include "engine/render/Texture.h"

#include <glm/gtc/quaternion.hpp>

namespace {

using engine::PrimitiveShape;
using test::Near;

// Uses the shared GL fixture as it is, at its default quality. Each test places a camera and
// shapes, renders with Frame() and reads single pixels back, comparing them within a tolerance.
// Where the exact shade depends on lighting or blending, the tests only compare channels or rule
// out the background colour.
class RenderPixels : public test::GlFixture {};

TEST_F(RenderPixels, ClearColourReachesTheDisplayEncodedAsSrgb) {
    struct Case {
        glm::vec4 linear;
        glm::ivec4 expected;
    };
    // Black, white and pure red look the same with or without encoding, so the grey case is the
    // one that proves it: 0.214 written unencoded would read back as about 55, not 128.
    const Case cases[] = {
        {{0, 0, 0, 1}, {0, 0, 0, 255}},
        {{1, 1, 1, 1}, {255, 255, 255, 255}},
        {{1, 0, 0, 1}, {255, 0, 0, 255}},
        {{0.2140f, 0.2140f, 0.2140f, 1}, {128, 128, 128, 255}}, // linear 0.214 is sRGB 0.5
    };
    engine::Camera& camera = AddCamera(glm::vec3(0), glm::vec3(0));
    for (const Case& c : cases) {
        camera.SetBackgroundColor(c.linear);
        Frame();
        EXPECT_TRUE(Near(Pixel(kSize / 2, kSize / 2), c.expected))
            << c.linear.r << " " << c.linear.g << " " << c.linear.b;
    }
}

TEST_F(RenderPixels, ViewportLeavesTheRestOfTheDisplayToOtherCameras) {
    AddCamera(glm::vec3(0), glm::vec3(0), glm::vec4(0, 0, 1, 1));
    engine::Camera& left = AddCamera(glm::vec3(0), glm::vec3(0), glm::vec4(1, 0, 0, 1));
    // The greater depth makes this camera draw second. The other way round, the full-size blue
    // clear would cover the red half.
    left.SetDepth(1.0f);
    left.SetRect(glm::vec4(0.0f, 0.0f, 0.5f, 1.0f));
    Frame();
    EXPECT_TRUE(Near(Pixel(8, 32), glm::ivec4(255, 0, 0, 255)));
    EXPECT_TRUE(Near(Pixel(56, 32), glm::ivec4(0, 0, 255, 255)));
}

TEST_F(RenderPixels, ObjectsOnLayersOutsideTheCullingMaskAreNotDrawn) {
    engine::Camera& camera = AddCamera(glm::vec3(0, 0, -5), glm::vec3(0));
    engine::MeshRenderer& box =
        AddShape(PrimitiveShape::Box, glm::vec3(0), MakeMaterial("Plumbrook/Unlit", {0, 1, 0, 1}));
    box.gameObject().SetLayer(4);
    Frame();
    EXPECT_TRUE(Near(Pixel(32, 32), glm::ivec4(0, 255, 0, 255)));
    // Clears bit 4 alone, leaving every other layer visible. The frame before it shows that the
    // box is in view, so the black pixel afterwards can only come from the mask.
    camera.SetCullingMask(~(1u << 4));
    Frame();
    EXPECT_TRUE(Near(Pixel(32, 32), glm::ivec4(0, 0, 0, 255)));
}

TEST_F(RenderPixels, MissingShaderDrawsMagentaAndIsReportedOnce) {
    // Created before the materials, so an error is captured whether it is logged when a material
    // is made or when it is drawn.
    engine::LogCapture log;
    AddCamera(glm::vec3(0, 0, -5), glm::vec3(0));
    AddShape(PrimitiveShape::Sphere, glm::vec3(0), MakeMaterial("Plumbrook/NoSuchShader", {0, 1, 0, 1}));
    AddShape(PrimitiveShape::Box, glm::vec3(3, 0, 0), MakeMaterial("Plumbrook/NoSuchShader", {0, 1, 0, 1}));
    Frame();
    Frame();
    EXPECT_TRUE(Near(Pixel(32, 32), glm::ivec4(255, 0, 255, 255)));
    // Two materials naming the same shader, drawn over two frames, give several chances to report
    // it; one error means the report is made once for the name.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("Plumbrook/NoSuchShader"));
}

TEST_F(RenderPixels, TransparentObjectsBlendOverOpaqueOnesBehindThem) {
    AddCamera(glm::vec3(0, 0, -5), glm::vec3(0));
    AddShape(PrimitiveShape::Quad, glm::vec3(0, 0, 1), MakeMaterial("Plumbrook/Unlit", {1, 0, 0, 0.5f}),
             glm::vec3(4.0f));
    engine::Material& back = MakeMaterial("Plumbrook/Unlit", {0, 0, 1, 1});
    // The nearer quad keeps its shader's own queue, so this one is moved to the opaque queue to be
    // drawn before it.
    back.SetRenderQueue(engine::RenderQueue::Geometry);
    AddShape(PrimitiveShape::Quad, glm::vec3(0, 0, 2), back, glm::vec3(4.0f));
    Frame();
    glm::ivec4 p = Pixel(32, 32);
    // Both channels have to be present: red would be missing if the blue quad were drawn last, and
    // blue would be missing if the red one replaced it without blending.
    EXPECT_GT(p.r, 100);
    EXPECT_GT(p.b, 100);
}

TEST_F(RenderPixels, AlphaTestedMaterialsDropTexelsBelowTheCutoff) {
    AddCamera(glm::vec3(0, 0, -5), glm::vec3(0), glm::vec4(0, 0, 1, 1));
    // Point filtering keeps a hard edge between the two texels; interpolated alpha would move the
    // cutoff line. Only the left texel is written, so the right half depends on the texture's
    // initial fill passing the cutoff.
    engine::Texture2D holes(2, 1, engine::FilterMode::Point);
    holes.SetPixel(0, 0, glm::u8vec4(255, 255, 255, 0)); // left half a hole
    holes.Apply();
    engine::Material& cutout = MakeMaterial("Plumbrook/LitCutout", {1, 1, 1, 1});
    cutout.SetTexture("_MainTex", holes.id());
    cutout.SetFloat("_Cutoff", 0.5f);
    // No queue was set on this material, so the value has to come from its shader.
    EXPECT_EQ(cutout.renderQueue(), engine::RenderQueue::AlphaTest);
    AddShape(PrimitiveShape::Quad, glm::vec3(0), cutout, glm::vec3(4.0f));
    Frame();
    EXPECT_TRUE(Near(Pixel(20, 32), glm::ivec4(0, 0, 255, 255)));
    // The scene has no light object, so no exact colour is expected here, only something clearly
    // different from the blue background.
    EXPECT_FALSE(Near(Pixel(44, 32), glm::ivec4(0, 0, 255, 255), 40));
}

// Adds a shadow map to the shared fixture's quality, sampled with a single filter tap. Tests that
// need another level call SetQuality on the running renderer, which keeps the scene they have
// built.
class ShadowPixels : public test::GlFixture {
protected:
    engine::RenderQuality Quality() const override {
        engine::RenderQuality quality = test::GlFixture::Quality();
        quality.shadowMapSize = 512;
        quality.shadowFilterTaps = 1;
        return quality;
    }
};

TEST_F(ShadowPixels, ShadowFallsWhereTheLightSays) {
    // Looking straight down at a floor with a block floating above its centre.
    AddCamera(glm::vec3(0, 10, 0), glm::vec3(90, 0, 0));
    engine::Material& grey = MakeMaterial("Plumbrook/Lit", {0.3f, 0.3f, 0.3f, 1});
    AddShape(PrimitiveShape::Plane, glm::vec3(0), grey, glm::vec3(20.0f));
    AddShape(PrimitiveShape::Box, glm::vec3(0, 2, 0), grey, glm::vec3(1.5f, 0.2f, 1.5f));
    engine::GameObject& sun = scene->CreateGameObject("Sun");
    engine::Light& light = sun.AddComponent<engine::Light>();
    light.SetShadowStrength(1.0f);
    struct Case {
        float yawDegrees;
        glm::ivec2 shadowed; // screen pixel under the block's shadow for this light
        glm::ivec2 lit;
    };
    // Light tilted 45 degrees from vertical: the shadow of a block 2 units up moves 2 units away
    // from the light (about 7 pixels at this zoom), toward +X for yaw 90 and -X for yaw -90.
    const Case cases[] = {{90.0f, {42, 32}, {22, 44}}, {-90.0f, {22, 32}, {42, 44}}};
    for (const Case& c : cases) {
        sun.transform().SetLocalRotation(glm::quat(glm::radians(glm::vec3(45.0f, c.yawDegrees, 0.0f))));
        Frame();
        glm::ivec4 shadowed = Pixel(c.shadowed.x, c.shadowed.y), lit = Pixel(c.lit.x, c.lit.y);
        // Compares two points of the same grey floor, so the check does not depend on the exact
        // lit colour, only on a gap of more than 40 steps.
        EXPECT_LT(shadowed.g + 40, lit.g) << "yaw " << c.yawDegrees;
    }
}

TEST_F(ShadowPixels, TheShadowMapSpendsItsTexelsOnWhatTheCameraSees) {
    // A camera high over a wide level, looking down at it: the sphere around its view reaching to
    // the shadow distance would be several times the floor it shows.
    engine::Camera& camera = AddCamera(glm::vec3(0, 10, 5.3f), glm::vec3(62, 180, 0));
    engine::Material& grey = MakeMaterial("Plumbrook/Lit", {0.3f, 0.3f, 0.3f, 1});
    AddShape(PrimitiveShape::Plane, glm::vec3(0), grey, glm::vec3(30.0f, 1.0f, 22.0f));
    AddShape(PrimitiveShape::Box, glm::vec3(0, 1, 0), grey, glm::vec3(1.0f, 2.0f, 1.0f));
    engine::GameObject& sun = scene->CreateGameObject("Sun");
    sun.transform().SetLocalRotation(glm::quat(glm::radians(glm::vec3(50.0f, -35.0f, 0.0f))));
    sun.AddComponent<engine::Light>().SetShadowDistance(45.0f);
    Frame();
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const glm::vec2 corner : {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(0, 1), glm::vec2(1, 1)}) {
        const engine::Ray ray = camera.ViewportPointToRay(corner);
        // Follows the corner ray to the plane y = 0: from a height of 10 with a direction y of
        // -0.5, the factor is 20. This needs rays that point downward, which the steep pitch
        // provides.
        const glm::vec3 ground = ray.origin + ray.direction * (-ray.origin.y / ray.direction.y);
        const glm::vec4 uv = renderer->shadowMatrix() * glm::vec4(ground, 1.0f);
        lo = glm::min(lo, glm::vec2(uv) / uv.w);
        hi = glm::max(hi, glm::vec2(uv) / uv.w);
    }
    EXPECT_TRUE(glm::all(glm::greaterThanEqual(lo, glm::vec2(0.0f))) &&
                glm::all(glm::lessThanEqual(hi, glm::vec2(1.0f))))
        << "the floor in view lies in the map";
    // Only the larger extent is tested, because the floor in view need not be square in the map. A
    // map fitted to the whole shadow distance would leave this footprint far smaller.
    EXPECT_GT(std::max(hi.x - lo.x, hi.y - lo.y), 0.8f) << "and fills most of it";
}

TEST_F(ShadowPixels, WithoutAShadowMapTheUnshadowedVariantDrawsTheLitColour) {
    engine::Shader* lit = renderer->shaders().Find("Plumbrook/LitFlat");
    ASSERT_TRUE(lit->hasVariants());
    const engine::ShaderPass& shadowed = lit->pass(0, engine::ShaderVariant::Shadows);
    const engine::ShaderPass& unshadowed = lit->pass(0, engine::ShaderVariant::NoShadows);
    EXPECT_NE(shadowed.program, unshadowed.program);
    EXPECT_GE(shadowed.Location(engine::BuiltinUniform::ShadowMap), 0);
    // A negative location means the program has no such uniform, so this variant does not sample a
    // shadow map at all.
    EXPECT_LT(unshadowed.Location(engine::BuiltinUniform::ShadowMap), 0);
    EXPECT_FALSE(renderer->shaders().Find("Plumbrook/Unlit")->hasVariants());

    AddCamera(glm::vec3(0, 10, 0), glm::vec3(90, 0, 0));
    engine::Material& grey = MakeMaterial("Plumbrook/LitFlat", {0.3f, 0.3f, 0.3f, 1});
    AddShape(PrimitiveShape::Plane, glm::vec3(0), grey, glm::vec3(20.0f));
    AddShape(PrimitiveShape::Box, glm::vec3(0, 2, 0), grey, glm::vec3(1.5f, 0.2f, 1.5f));
    engine::GameObject& sun = scene->CreateGameObject("Sun");
    sun.transform().SetLocalRotation(glm::quat(glm::radians(glm::vec3(45.0f, 90.0f, 0.0f))));
    sun.AddComponent<engine::Light>().SetShadowStrength(1.0f);
    Frame();
    const glm::ivec4 inShadow = Pixel(42, 32), open = Pixel(22, 44);
    // Must hold before going on: if the first picture had no visible shadow, the comparison after
    // the quality change would prove nothing.
    ASSERT_LT(inShadow.g + 40, open.g);
    // The same scene at a level without shadows: the shadowed spot takes the open floor's colour.
    engine::RenderQuality noShadows = Quality();
    noShadows.shadowMapSize = 0;
    // Switches the running renderer; the scene, light and materials stay as they are, so a
    // different pixel can only come from the quality.
    renderer->SetQuality(noShadows);
    Frame();
    EXPECT_TRUE(Near(Pixel(42, 32), open)) << Pixel(42, 32).g << " vs " << open.g;
    // The open floor must not change either, which shows that the two variants agree on the lit
    // colour.
    EXPECT_TRUE(Near(Pixel(22, 44), open));
}

TEST_F(ShadowPixels, AntiAliasingLevelsAllProduceTheFrame) {
    AddCamera(glm::vec3(0, 0, -5), glm::vec3(0));
    AddShape(PrimitiveShape::Box, glm::vec3(0), MakeMaterial("Plumbrook/Unlit", {0, 1, 0, 1}));
    // Goes through every predefined level on one renderer, so it also covers switching between
    // them. The pixels lie well inside the box and far out in the background, away from edges
    // where smoothing mixes colours.
    for (const engine::RenderQuality& level : engine::RenderQuality::Levels()) {
        renderer->SetQuality(level);
        Frame();
        EXPECT_TRUE(Near(Pixel(32, 32), glm::ivec4(0, 255, 0, 255))) << level.name;
        EXPECT_TRUE(Near(Pixel(2, 2), glm::ivec4(0, 0, 0, 255))) << level.name;
    }
}

} // namespace
