// The paint pipeline on a real GL context: strokes, copies, surfaces, property setters, texture
// arrays and depth textures, read back from the GPU.

#include "camera/VirtualCameraManager.h"
#include "core/Const.h"
#include "engine/core/Log.h"
#include "engine/core/Tags.h"
#include "engine/render/GlFixture.h"
#include "paint/CustomDepthTextureRenderer.h"
#include "paint/MaterialPropertySetter.h"
#include "paint/PaintRendererManager.h"
#include "paint/PaintableMeshRenderer.h"
#include "paint/TextureArraySO.h"

#include <algorithm>

namespace {

using engine::PrimitiveShape;
using Orvelle::Optimizations::MaterialPropertySetter;
using Orvelle::Optimizations::ShaderPropertyType;

// Reads the whole texture back for one texel, with rows of width() texels one after another. x and
// y must lie inside the texture, as the index is not checked.
glm::u8vec4 Texel(const engine::RenderTexture& texture, int x, int y) {
    std::vector<glm::u8vec4> pixels;
    texture.ReadPixels(pixels);
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(texture.width()) + static_cast<size_t>(x)];
}

// Compares the texels exactly, with no tolerance; textures with different numbers of texels are
// never equal.
bool SameContent(const engine::RenderTexture& a, const engine::RenderTexture& b) {
    std::vector<glm::u8vec4> pa, pb;
    a.ReadPixels(pa);
    b.ReadPixels(pb);
    return pa == pb;
}

// Sets up a main camera and a paint manager in the fixture's scene and adds surfaces on demand;
// the tests paint through the manager and read the surface's textures back.
class PaintPipeline : public test::GlFixture {
protected:
    void SetUp() override {
        test::GlFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so this one must stop too,
        // before it uses a scene that may not be there.
        if (IsSkipped())
            return;
        // Surfaces end up on this layer; the subtree test expects its number, 8.
        engine::LayerRegistry::Global().Define(8, "PaintableRenderer");
        camera = &AddCamera(glm::vec3(0, 0, -3), glm::vec3(0));
        cameras = &scene->CreateGameObject("Cameras").AddComponent<VirtualCameraManager>();
        cameras->SetCameras(camera, nullptr, nullptr, nullptr);
        manager = &scene->CreateGameObject("Paint").AddComponent<PaintRendererManager>();
    }

    // A 2 x 2 quad facing the camera, UV (0, 0) at world (-1, -1).
    PaintableMeshRenderer& AddSurface(bool cleanable, uint32_t dirt = 0) {
        engine::MeshRenderer& quad =
            AddShape(PrimitiveShape::Quad, glm::vec3(0), MakeMaterial("Plumbrook/LitPaintable", {1, 1, 1, 1}),
                     glm::vec3(2.0f));
        PaintableMeshRenderer* surface;
        if (cleanable) {
            auto& c = quad.gameObject().AddComponent<CleanableMeshRenderer>();
            // Given before the first frame, in which the surface starts and takes its dirt into
            // the paint texture; 0 stands for no dirt.
            c.dirtyTexture = dirt;
            surface = &c;
        } else {
            surface = &quad.gameObject().AddComponent<PaintableMeshRenderer>();
        }
        // Must come before the frame that starts the surface, whose textures take their size from
        // it.
        surface->SetPaintTextureResolution(TextureSize::Texture128x128);
        Frame(); // starts the surface
        return *surface;
    }

    engine::Camera* camera = nullptr;
    VirtualCameraManager* cameras = nullptr;
    PaintRendererManager* manager = nullptr;
};

TEST_F(PaintPipeline, FreshPaintTexturesAreTransparentAndSized) {
    PaintableMeshRenderer& surface = AddSurface(false);
    for (engine::RenderTexture* texture :
         {surface.paintBrushTexture(), surface.paintTexture(), surface.lastPaintTexture()}) {
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->width(), 128);
        EXPECT_EQ(texture->height(), 128);
        std::vector<glm::u8vec4> pixels;
        texture->ReadPixels(pixels);
        EXPECT_TRUE(
            std::all_of(pixels.begin(), pixels.end(), [](glm::u8vec4 p) { return p == glm::u8vec4(0); }));
    }
    // The material has to sample the texture that strokes end up in, not the brush or the
    // last-paint one.
    EXPECT_EQ(surface.paintableMaterial()->GetTexture("_PaintTex"), surface.paintTexture()->id());
    PaintRenderTexture big(512, 0, engine::TextureFormat::RGBA8, engine::FilterMode::Bilinear,
                           engine::WrapMode::Clamp);
    EXPECT_EQ(big.paintTexture()->width(), 512);
    EXPECT_EQ(big.lastPaintTexture()->height(), 512);
}

TEST_F(PaintPipeline, CleanMarksTexelsWithinTheBrushRadiusAndLeavesBothLayersEqual) {
    PaintableMeshRenderer& surface = AddSurface(false);
    Brush brush;
    brush.radius = 0.25f;
    brush.color = glm::vec4(1, 0, 0, 1);
    // World 0.5 on a quad from -1 to 1 is UV 0.75, and 0.75 x 128 = 96. The radius is in world
    // units: 0.25 of a width of 2 is 16 texels, so (100, 90), about 7.2 away, is painted and (115,
    // 96), 19 away, is not.
    manager->Clean(surface, glm::vec3(0.5f, 0.5f, 0.0f), brush); // texel (96, 96)
    struct Case {
        int x, y;
        bool painted;
    };
    const Case cases[] = {
        {96, 96, true}, {100, 90, true}, {32, 32, false}, {115, 96, false}, {96, 116, false}};
    for (const Case& c : cases) {
        glm::u8vec4 texel = Texel(*surface.paintTexture(), c.x, c.y);
        EXPECT_EQ(texel, c.painted ? glm::u8vec4(255, 0, 0, 255) : glm::u8vec4(0)) << c.x << "," << c.y;
    }
    // The second layer is brought level within the same call, with no frame in between.
    EXPECT_TRUE(SameContent(*surface.paintTexture(), *surface.lastPaintTexture()));

    // A transparent brush wipes what was painted.
    brush.color = glm::vec4(0.0f);
    manager->Clean(surface, glm::vec3(0.5f, 0.5f, 0.0f), brush);
    // The brush replaces the texel instead of blending over it: blending with alpha 0 would have
    // left the red.
    EXPECT_EQ(Texel(*surface.paintTexture(), 96, 96), glm::u8vec4(0));
    EXPECT_TRUE(SameContent(*surface.paintTexture(), *surface.lastPaintTexture()));
}

TEST_F(PaintPipeline, CleanWithoutMainCameraIsRefusedWithOneLine) {
    PaintableMeshRenderer& surface = AddSurface(false);
    cameras->SetCameras(nullptr, nullptr, nullptr, nullptr);
    engine::LogCapture log;
    manager->Clean(surface, glm::vec3(0.5f, 0.5f, 0.0f), Brush{});
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(Texel(*surface.paintTexture(), 96, 96), glm::u8vec4(0));
}

TEST_F(PaintPipeline, BlitCopyReplacesTheDestinationWithOrWithoutMask) {
    engine::Texture2D source(4, 4, engine::FilterMode::Point);
    source.Fill(glm::u8vec4(0, 0, 255, 255));
    source.Apply();
    // Point filtering keeps each texel's own colour, so the two halves of the mask do not mix at
    // their border.
    engine::Texture2D mask(4, 4, engine::FilterMode::Point);
    // Left half in red, right half in green, so each channel picks one half of the copy.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            mask.SetPixel(x, y, x < 2 ? glm::u8vec4(255, 0, 0, 0) : glm::u8vec4(0, 255, 0, 0));
    mask.Apply();
    engine::RenderTexture dest(4, 4, 0, engine::TextureFormat::RGBA8, engine::FilterMode::Point);
    struct Case {
        const char* name;
        glm::vec4 channels; // (0, 0, 0, 0): no mask
        glm::u8vec4 left, right;
    };
    // Where the chosen channel is 0 the result is transparent, neither source nor old content:
    // with the red channel the left half turns blue and the right half (0, 0, 0, 0).
    const Case cases[] = {{"plain", {0, 0, 0, 0}, {0, 0, 255, 255}, {0, 0, 255, 255}},
                          {"red channel", {1, 0, 0, 0}, {0, 0, 255, 255}, {0, 0, 0, 0}},
                          {"green channel", {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 255, 255}}};
    for (const Case& c : cases) {
        // Fresh junk for each case, so anything the copy leaves untouched shows up as (9, 99, 199,
        // 255).
        engine::Texture2D junk(4, 4);
        junk.Fill(glm::u8vec4(9, 99, 199, 255));
        junk.Apply();
        manager->BlitCopy(junk, dest);
        if (c.channels == glm::vec4(0.0f))
            manager->BlitCopy(source, dest);
        else
            manager->BlitCopy(source, dest, mask, c.channels);
        EXPECT_EQ(Texel(dest, 0, 1), c.left) << c.name;
        EXPECT_EQ(Texel(dest, 3, 2), c.right) << c.name;
    }
}

TEST_F(PaintPipeline, CleanableSurfaceShowsItsDirtFromItsFirstFrameAndClearEmptiesIt) {
    engine::Texture2D dirt(8, 8);
    dirt.Fill(glm::u8vec4(120, 80, 40, 255));
    dirt.Apply();
    PaintableMeshRenderer& surface = AddSurface(true, dirt.id());
    // No stroke has been made: the first frame alone put the dirt into the paint layer.
    EXPECT_EQ(Texel(*surface.paintTexture(), 64, 64), glm::u8vec4(120, 80, 40, 255));
    EXPECT_TRUE(SameContent(*surface.paintTexture(), *surface.lastPaintTexture()));
    EXPECT_EQ(surface.paintableMaterial()->GetTexture("_PaintTex"), surface.paintTexture()->id());
    // Its own material is a private copy: the shared one has no paint layer.
    EXPECT_EQ(materials.back()->GetTexture("_PaintTex"), 0u);
    // The dirt's red exceeds its blue by 80 while a white base has them about equal, so a margin
    // of 20 tells them apart and leaves room for the lighting.
    glm::ivec4 shown = Pixel(kSize / 2, kSize / 2);
    EXPECT_GT(shown.r, shown.b + 20); // brown dirt, not the white base
    surface.Clear();
    // Clear leaves the layer transparent and does not bring the dirt back.
    EXPECT_EQ(Texel(*surface.paintTexture(), 64, 64), glm::u8vec4(0));
}

TEST_F(PaintPipeline, SurfaceTagsAndLayersItsWholeSubtree) {
    engine::MeshRenderer& quad =
        AddShape(PrimitiveShape::Quad, glm::vec3(0), MakeMaterial("Plumbrook/LitPaintable", {1, 1, 1, 1}));
    // The children exist before the frame that starts the surface, and the grandchild shows that
    // the whole depth is walked, not just direct children.
    engine::GameObject& child = scene->CreateGameObject("Child", &quad.transform());
    engine::GameObject& grandchild = scene->CreateGameObject("Grandchild", &child.transform());
    quad.gameObject().AddComponent<PaintableMeshRenderer>().SetPaintTextureResolution(
        TextureSize::Texture128x128);
    Frame();
    for (engine::GameObject* object : {&quad.gameObject(), &child, &grandchild}) {
        EXPECT_EQ(object->tag(), "PaintableRenderer") << object->name();
        EXPECT_EQ(object->layer(), 8) << object->name();
    }
}

TEST_F(PaintPipeline, PropertySetterColoursOneObjectAndNotAnotherSharingItsMaterial) {
    engine::Material& shared = MakeMaterial("Plumbrook/Unlit", {0, 1, 0, 1});
    engine::MeshRenderer& left = AddShape(PrimitiveShape::Quad, glm::vec3(-0.6f, 0, 0), shared);
    AddShape(PrimitiveShape::Quad, glm::vec3(0.6f, 0, 0), shared);
    auto& setter = left.gameObject().AddComponent<MaterialPropertySetter>();
    MaterialPropertySetter::MaterialProperty red(ShaderPropertyType::Color);
    red.propertyID = engine::NameToId("_Color");
    red.colorValue = glm::vec4(1, 0, 0, 1);
    // The override belongs to this object alone; the shared material keeps its own colour, so the
    // right quad stays green.
    setter.UpdateProperty(red);
    Frame();
    EXPECT_TRUE(test::Near(Pixel(20, 32), glm::ivec4(255, 0, 0, 255)));
    EXPECT_TRUE(test::Near(Pixel(44, 32), glm::ivec4(0, 255, 0, 255)));
    EXPECT_EQ(shared.GetColor("_Color"), glm::vec4(0, 1, 0, 1));

    // The same id again replaces its entry; updating from the setter's own list is safe.
    red.colorValue = glm::vec4(0, 0, 1, 1);
    setter.UpdateProperty(red);
    MaterialPropertySetter::MaterialProperty rim(ShaderPropertyType::Float);
    rim.propertyID = engine::NameToId("_Rim");
    setter.UpdateProperty(rim);
    // The argument is the very list being updated, so clearing or growing it inside the loop would
    // invalidate the iteration. The count stays 2: one entry for _Color, one for _Rim.
    setter.UpdateProperties(setter.materialProperties);
    EXPECT_EQ(setter.materialProperties.size(), 2u);
    Frame();
    EXPECT_TRUE(test::Near(Pixel(20, 32), glm::ivec4(0, 0, 255, 255)));
}

TEST_F(PaintPipeline, TextureArrayHasOneElementPerSliceAndIsBuiltOnce) {
    // Owns the slices; the array is given only their addresses, so they must outlive its use.
    std::vector<std::unique_ptr<engine::Texture2D>> slices;
    TextureArraySO array;
    array.propertyName = "_Slices";
    for (int i = 0; i < 3; ++i) {
        slices.push_back(std::make_unique<engine::Texture2D>(256, 256));
        array.textureArray.push_back(slices.back().get());
    }
    engine::Texture2DArray* built = array.texture2DArray();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->depth(), 3);
    // The first call builds the array and publishes it under propertyName; a later call must hand
    // back the same one rather than build again.
    EXPECT_EQ(array.texture2DArray(), built);
    EXPECT_EQ(renderer->GetGlobalTexture(engine::NameToId("_Slices")), built->id());

    engine::LogCapture log;
    TextureArraySO mixed;
    engine::Texture2D small(64, 64);
    // The small slice does not match the 256 x 256 one, which costs one error line but not the
    // array.
    mixed.textureArray = {slices[0].get(), &small};
    ASSERT_NE(mixed.texture2DArray(), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u); // the 64 x 64 slice is refused
    TextureArraySO empty;
    EXPECT_EQ(empty.texture2DArray(), nullptr);
    EXPECT_TRUE(log.Contains("TextureArray need at least 1 texture."));
}

class DepthTextures : public PaintPipeline {
protected:
    // The box lies on the camera's axis, and as the camera is at z -3 a smaller z is nearer. A
    // queue of 3000 makes the depth renderer leave it out.
    engine::MeshRenderer& AddOpaque(float z, int queue = engine::RenderQueue::Geometry) {
        engine::Material& m = MakeMaterial("Plumbrook/Lit", {1, 1, 1, 1});
        m.SetRenderQueue(queue);
        return AddShape(PrimitiveShape::Box, glm::vec3(0, 0, z), m, glm::vec3(0.5f));
    }
    // Made inactive so its registered renderers are in place when it is created, as content would have them.
    CustomDepthTextureRenderer& AddDepthRenderer(int mode,
                                                 std::vector<engine::Ref<engine::Renderer>> renderers) {
        engine::GameObject& object = scene->CreateGameObject("Depth");
        object.SetActive(false);
        auto& depth = object.AddComponent<CustomDepthTextureRenderer>();
        depth.depthTextureMode = mode;
        depth.initialRenderers = std::move(renderers);
        object.SetActive(true);
        return depth;
    }
    // Keeps the draw commands in recorded order and drops the rest. The buffer must not be null,
    // which is what mode 0 gives.
    static std::vector<engine::Renderer*> Drawn(const engine::CommandBuffer* buffer) {
        std::vector<engine::Renderer*> drawn;
        for (const auto& c : buffer->commands())
            if (c.op == engine::CommandBuffer::Op::DrawRenderer)
                drawn.push_back(c.renderer.Get());
        return drawn;
    }
};

TEST_F(DepthTextures, BuiltOnlyForRegisteredOpaqueRenderersInQueueAndZOrder) {
    engine::MeshRenderer& far = AddOpaque(5.0f);
    engine::MeshRenderer& near = AddOpaque(1.0f);
    engine::MeshRenderer& early = AddOpaque(8.0f, 1000);
    engine::MeshRenderer& glass = AddOpaque(2.0f, 3000);
    AddOpaque(3.0f); // not registered
    // Mode 3 asks for both textures and mode 0 for neither: the mode is a set of bits, one for
    // each flag.
    auto& depth = AddDepthRenderer(3, {&far, &near, &early, &glass});
    // The queue comes first and depth second: early has queue 1000 and leads though it is farthest
    // at z 8, then near at z 1 precedes far at z 5. The glass in queue 3000 is left out.
    const std::vector<engine::Renderer*> expected = {&early, &near, &far};
    EXPECT_EQ(Drawn(depth.commandBuffer(CustomDepthTextureRenderer::DepthFlag)), expected);
    EXPECT_EQ(Drawn(depth.commandBuffer(CustomDepthTextureRenderer::DepthNormalsFlag)), expected);
    EXPECT_EQ(camera->GetCommandBuffers(engine::CameraEvent::BeforeForwardOpaque).size(), 2u);

    Frame();
    auto* normals = dynamic_cast<engine::RenderTexture*>(engine::Texture::Resolve(
        renderer->GetGlobalTexture(CustomDepthTextureRenderer::DepthNormalsTexture_ID)));
    ASSERT_NE(normals, nullptr);
    EXPECT_NE(Texel(*normals, kSize / 2, kSize / 2), glm::u8vec4(128, 128, 255, 255)); // a box is there
    EXPECT_EQ(Texel(*normals, 1, 1), glm::u8vec4(128, 128, 255, 255));                 // cleared elsewhere

    // Toggling detaches and re-attaches without duplicates; a destroyed renderer leaves the lists.
    depth.SetEnabled(false);
    EXPECT_TRUE(camera->GetCommandBuffers(engine::CameraEvent::BeforeForwardOpaque).empty());
    depth.SetEnabled(true);
    EXPECT_EQ(camera->GetCommandBuffers(engine::CameraEvent::BeforeForwardOpaque).size(), 2u);
    scene->Destroy(near.gameObject());
    Frame();
    // Records the draws anew from the registered renderers, which no longer include the destroyed
    // one.
    depth.RefreshCommandBuffer();
    const std::vector<engine::Renderer*> remaining = {&early, &far};
    EXPECT_EQ(Drawn(depth.commandBuffer(CustomDepthTextureRenderer::DepthFlag)), remaining);
}

// An opaque renderer is registered, so the missing buffers are due to the mode and not to an empty
// list.
TEST_F(DepthTextures, ModeZeroBuildsNoBuffer) {
    auto& depth = AddDepthRenderer(0, {&AddOpaque(1.0f)});
    EXPECT_EQ(depth.commandBuffer(CustomDepthTextureRenderer::DepthFlag), nullptr);
    EXPECT_EQ(depth.commandBuffer(CustomDepthTextureRenderer::DepthNormalsFlag), nullptr);
    EXPECT_TRUE(camera->GetCommandBuffers(engine::CameraEvent::BeforeForwardOpaque).empty());
}

} // namespace
