// Text tweens write into the drawn UI texts: the counter's grouped number and the typing effect
// end on their value, and what the canvas draws is that text's glyphs.

#include "engine/core/Scene.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Each test runs once per text type, so T has to offer SetWrap() and text() as both types do.
template <class T> class TextTweenTest : public ::testing::Test {
protected:
    // The label is a child of the canvas object, which is how the canvas comes to draw it. With
    // wrapping off the text stays on one line.
    void SetUp() override {
        engine::GameObject& root = scene.CreateGameObject("canvas");
        root.AddComponent<engine::RectTransform>();
        canvas = &root.AddComponent<engine::Canvas>();
        engine::GameObject& label = scene.CreateGameObject("money", &root.transform());
        label.AddComponent<engine::RectTransform>().SetSizeDelta({600, 80});
        text = &label.AddComponent<T>();
        text->SetWrap(false);
    }
    void Frames(float seconds) {
        // Adding 0.5 rounds to the nearest frame: 0.25 s gives 15 steps even if the division lands
        // just under 15, where plain truncation would lose one.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i)
            scene.Step(kFrame);
    }
    // Glyph quads the canvas draws for the text (blanks have none).
    size_t DrawnQuads() {
        // Layout has to be current before the mesh is built, and the mesh is kept between calls,
        // so it is cleared first. Each quad is two triangles, or six indices: 54 indices mean 9
        // quads.
        canvas->UpdateLayout();
        mesh.Clear();
        canvas->BuildMesh(mesh);
        return mesh.indices.size() / 6;
    }

    engine::Scene scene;
    // Initialised from the scene, so it must stay declared after it.
    engine::TweenSystem& tweens = engine::Tweens(scene);
    engine::Canvas* canvas = nullptr;
    T* text = nullptr;
    engine::UIMesh mesh;
};

using TextKinds = ::testing::Types<engine::Text, engine::RichText>;
// The fixture is a template, so the tests reach its members through this->.
TYPED_TEST_SUITE(TextTweenTest, TextKinds);

TYPED_TEST(TextTweenTest, CounterEndsOnTheGroupedNumberAndDrawsIt) {
    this->tweens.Counter(*this->text, 0, 1234567, 0.5f);
    this->Frames(0.25f);
    EXPECT_NE(this->text->text(), "1,234,567") << "still counting half way";
    this->Frames(0.25f);
    EXPECT_EQ(this->text->text(), "1,234,567");
    EXPECT_EQ(this->DrawnQuads(), 9u) << "seven digits and two separators";
    // Counts down through zero on a text that already held a finished counter. "-1,250" draws six
    // quads: the sign, four digits and one separator.
    this->tweens.Counter(*this->text, 1250, -1250, 0.2f);
    this->Frames(0.2f);
    EXPECT_EQ(this->text->text(), "-1,250");
    EXPECT_EQ(this->DrawnQuads(), 6u);
}

TYPED_TEST(TextTweenTest, TypingEndsOnTheWholeTextAndDrawsIt) {
    this->tweens.Text(*this->text, "Open now", 0.5f);
    this->Frames(0.5f);
    EXPECT_EQ(this->text->text(), "Open now");
    EXPECT_EQ(this->DrawnQuads(), 7u) << "the space has no quad";
}

} // namespace
