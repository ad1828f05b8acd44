// Canvases drawn by the renderer, headless, read back: a reference image of bars, a text and a
// button; world-space canvases against scene depth; overlays over anti-aliasing and across sizes.

#include "engine/render/GlFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

#include <filesystem>
#include <glm/gtx/string_cast.hpp>
#include <stb/stb_image.h>

namespace {

using engine::Image;
using test::Near;

class UIPixels : public test::GlFixture {
protected:
    void TearDown() override {
        GlFixture::TearDown();
        if (engine::GraphicsDevice* device = Device())
            device->Resize(kSize, kSize);
    }

    engine::Canvas& AddCanvas(engine::Canvas::RenderMode mode, engine::Transform* parent = nullptr) {
        engine::GameObject& o = scene->CreateGameObject("Canvas", parent);
        o.AddComponent<engine::RectTransform>();
        engine::Canvas& canvas = o.AddComponent<engine::Canvas>();
        canvas.SetRenderMode(mode);
        return canvas;
    }

    // An element anchored at the bottom-left corner of its parent: position and size in canvas units.
    engine::GameObject& AddElement(engine::Component& parent, glm::vec2 position, glm::vec2 size) {
        engine::GameObject& o = scene->CreateGameObject("Element", &parent.transform());
        auto& rt = o.AddComponent<engine::RectTransform>();
        rt.SetAnchorMin({0, 0});
        rt.SetAnchorMax({0, 0});
        rt.SetPivot({0, 0});
        rt.SetAnchoredPosition(position);
        rt.SetSizeDelta(size);
        return o;
    }

    Image& AddImage(engine::Component& parent, glm::vec2 position, glm::vec2 size, glm::vec4 color,
                    engine::UISprite sprite = engine::UISprite::None) {
        Image& image = AddElement(parent, position, size).AddComponent<Image>();
        image.SetColor(color);
        image.SetSprite(sprite);
        return image;
    }

    // RGBA at (x, y) from the top-left of a display of width w.
    glm::ivec4 At(int x, int y) {
        renderer->ReadScreen(m_pixels);
        const size_t at =
            (static_cast<size_t>(y) * static_cast<size_t>(Device()->width()) + static_cast<size_t>(x)) * 4;
        return {m_pixels[at], m_pixels[at + 1], m_pixels[at + 2], m_pixels[at + 3]};
    }

    std::vector<uint8_t> m_pixels;
};

TEST_F(UIPixels, CanvasWithBarsTextAndButtonMatchesItsReferenceImage) {
    constexpr int kWidth = 256, kHeight = 128;
    Device()->Resize(kWidth, kHeight);
    AddCamera(glm::vec3(0), glm::vec3(0), glm::vec4(0.02f, 0.02f, 0.05f, 1));
    engine::Canvas& canvas = AddCanvas(engine::Canvas::RenderMode::ScreenSpaceOverlay);
    auto& scaler = canvas.gameObject().AddComponent<engine::CanvasScaler>();
    scaler.SetReferenceResolution({512, 256}); // canvas units are half a pixel here
    scaler.SetMatchWidthOrHeight(0.5f);

    Image& track =
        AddImage(canvas, {24, 176}, {280, 40}, {0.25f, 0.25f, 0.3f, 1}, engine::UISprite::RoundedBox);
    track.SetType(Image::Type::Sliced);
    Image& fill = AddImage(canvas, {24, 176}, {280, 40}, {0.3f, 0.85f, 0.35f, 1});
    fill.SetType(Image::Type::Filled);
    fill.SetFillMethod(Image::FillMethod::Horizontal);
    fill.SetFillAmount(0.6f);
    Image& ring = AddImage(canvas, {360, 120}, {120, 120}, {1.0f, 0.6f, 0.1f, 1}, engine::UISprite::Circle);
    ring.SetType(Image::Type::Filled);
    ring.SetFillMethod(Image::FillMethod::Radial360);
    ring.SetFillOrigin(2);
    ring.SetFillAmount(0.7f);

    auto& money = AddElement(canvas, {24, 96}, {280, 64}).AddComponent<engine::Text>();
    money.SetText("$1,234,567");
    money.SetFontSize(44);
    money.SetAlignment(engine::TextAnchor::MiddleLeft);
    money.SetOutline(true, {0, 0, 0, 1}, 3.0f);

    Image& buttonBox =
        AddImage(canvas, {24, 16}, {200, 64}, {0.2f, 0.45f, 0.95f, 1}, engine::UISprite::RoundedBox);
    buttonBox.SetType(Image::Type::Sliced);
    auto& button = buttonBox.gameObject().AddComponent<engine::Button>();
    button.SetTargetGraphic(&buttonBox);
    auto& label = AddElement(buttonBox, {0, 0}, {200, 64}).AddComponent<engine::Text>();
    label.SetText("BUY");
    label.SetFontSize(36);

    Frame();
    // Sprites and one font share a batch: the whole canvas is one draw call.
    EXPECT_EQ(renderer->stats().uiDrawCalls, 1);

    std::vector<uint8_t> actual;
    renderer->ReadScreen(actual);
    const std::string reference = std::string(PLUMBROOK_TEST_FIXTURES) + "/render/ui_canvas.png";
    int width = 0, height = 0, channels = 0;
    stbi_uc* expected = stbi_load(reference.c_str(), &width, &height, &channels, 4);
    const std::string actualPath = (std::filesystem::current_path() / "ui_canvas.actual.png").string();
    if (!expected) {
        engine::WritePng(actualPath, kWidth, kHeight, actual);
        FAIL() << "cannot read the reference " << reference << "; this run's image is " << actualPath;
    }
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    // Per channel within a few steps: rasterisers differ in the last bit of edge coverage.
    constexpr int kTolerance = 8;
    int mismatched = 0;
    for (size_t i = 0; i < actual.size(); ++i)
        if (std::abs(int(actual[i]) - int(expected[i])) > kTolerance)
            ++mismatched;
    stbi_image_free(expected);
    if (mismatched > 0) {
        engine::WritePng(actualPath, kWidth, kHeight, actual);
        ADD_FAILURE() << mismatched << " channel values differ from " << reference << " by more than "
                      << kTolerance << "; this run's image is " << actualPath;
    }
}

TEST_F(UIPixels, WorldCanvasesAreHiddenBehindSceneGeometryAndFaceTheCamera) {
    engine::Camera& camera = AddCamera(glm::vec3(0), glm::vec3(0));
    // Opaque (Unlit is transparent and writes no depth), so only its colour family is checked.
    AddShape(engine::PrimitiveShape::Box, {0, 0, 6}, MakeMaterial("Plumbrook/Lit", {0, 1, 0, 1}));
    auto boxColour = [](glm::ivec4 c) { return c.g > 20 && c.r < 10 && c.b < 30; };
    // Behind the box: a red board wider than it, seen only around it.
    engine::Canvas& behind = AddCanvas(engine::Canvas::RenderMode::WorldSpace);
    behind.transform().SetLocalPosition({0, 0, 8});
    behind.gameObject().GetComponent<engine::RectTransform>()->SetSizeDelta({6, 6});
    AddImage(behind, {0, 0}, {6, 6}, {1, 0, 0, 1});
    Frame();
    EXPECT_TRUE(boxColour(At(32, 32))) << glm::to_string(At(32, 32)); // the box wins the depth test
    EXPECT_TRUE(Near(At(16, 32), {255, 0, 0, 255}));

    // In front, turned away from the camera: facing the camera brings it round.
    engine::Canvas& front = AddCanvas(engine::Canvas::RenderMode::WorldSpace);
    front.transform().SetLocalPose({0, 0, 3}, glm::quat(glm::radians(glm::vec3(0, 90, 0))), glm::vec3(1));
    front.gameObject().GetComponent<engine::RectTransform>()->SetSizeDelta({1, 1});
    AddImage(front, {0, 0}, {1, 1}, {0, 0, 1, 1});
    Frame();
    EXPECT_TRUE(boxColour(At(32, 32))) << "edge-on: nothing to see";
    front.SetFaceCamera(true);
    Frame();
    EXPECT_TRUE(Near(At(32, 32), {0, 0, 255, 255}));
    // A camera that does not see the canvas's layer does not draw it.
    camera.SetCullingMask(~(1u << 5));
    front.gameObject().SetLayer(5);
    Frame();
    EXPECT_TRUE(boxColour(At(32, 32)));
}

TEST_F(UIPixels, OverlayFollowsTheDrawableSizeAndStaysCrispOverAntiAliasing) {
    AddCamera(glm::vec3(0), glm::vec3(0));
    engine::Canvas& canvas = AddCanvas(engine::Canvas::RenderMode::ScreenSpaceOverlay);
    canvas.gameObject().AddComponent<engine::CanvasScaler>().SetReferenceResolution({64, 64});
    // The top-right quarter of the reference screen.
    AddImage(canvas, {32, 32}, {32, 32}, {1, 1, 1, 1});
    engine::RenderQuality quality = Quality();
    quality.antiAliasing = engine::AntiAliasing::FXAA;
    renderer->SetQuality(quality);
    for (int size : {64, 128}) {
        Device()->Resize(size, size);
        Frame();
        const int half = size / 2;
        EXPECT_EQ(At(half, half - 1), glm::ivec4(255, 255, 255, 255)) << size;
        EXPECT_EQ(At(half - 1, half - 1), glm::ivec4(0, 0, 0, 255)) << size;
        EXPECT_EQ(At(half, half), glm::ivec4(0, 0, 0, 255)) << size;
        EXPECT_EQ(At(size - 1, 0), glm::ivec4(255, 255, 255, 255)) << size;
    }
}

} // namespace
