/*
 * Exercises the text pipeline from bytes to glyph quads: UTF-8 decoding, anchoring, wrapping,
 * automatic sizing and the glyph atlas. Apart from the decoding test, each test fills a settings
 * object, lays a string out in a rectangle through the fixture's helper, and then reads the
 * returned metrics, the quads or both. Positions are in rectangle space with y pointing up, so the
 * top edge is at the rectangle's height and the bottom at 0.
 */
#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"

#include <gtest/gtest.h>

namespace {

using engine::TextAnchor;

class TextLayoutTest : public ::testing::Test {
protected:
    // A fatal assertion here makes GoogleTest skip the test body, so no test lays out text with an
    // invalid font.
    void SetUp() override { ASSERT_TRUE(font.valid()) << "DejaVu Sans (fonts-dejavu-core) is needed"; }
    // The quads land in the member, and each call must replace what the last one left there: the
    // alignment test expects exactly five after every layout in its loop.
    engine::TextMetrics Layout(std::string_view text, engine::TextSettings s, glm::vec2 rect) {
        return layouter.Layout(font, text, s, rect, quads);
    }
    engine::Font& font = engine::DefaultFont();
    engine::TextLayouter layouter;
    std::vector<engine::GlyphQuad> quads;
};

// In the last case 0xE2 opens a three-byte sequence, but 0x28 cannot continue it. Only the first
// byte is replaced, '(' is decoded on its own, and the stray 0xA1 becomes a second U+FFFD. The
// 0xFF case splits its literal because a hex escape would otherwise take the following 'a' as
// another digit.
TEST_F(TextLayoutTest, Utf8DecodesAndMalformedBytesBecomeReplacementCharacters) {
    struct Case {
        std::string_view text;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"A\xC3\xA9", {'A', 0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3", {0xFFFD}},
        {"\xFF"
         "a",
         {0xFFFD, 'a'}},
        {"\xE2\x28\xA1", {0xFFFD, 0x28, 0xFFFD}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> got;
        // The loop has no step of its own: it ends only because DecodeUtf8 moves the offset
        // forward on every call, malformed bytes included.
        for (size_t at = 0; at < c.text.size();)
            got.push_back(engine::DecodeUtf8(c.text, at));
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(TextLayoutTest, AlignmentPlacesTheBlockInsideTheRectangle) {
    const glm::vec2 rect(400, 100);
    struct Case {
        TextAnchor anchor;
        float expectLeft; // -1: flush left, 0: centred, 1: flush right
        float expectTop;  // 1: at the top, 0: middle, -1: at the bottom
    } cases[] = {{TextAnchor::UpperLeft, -1, 1},
                 {TextAnchor::MiddleCenter, 0, 0},
                 {TextAnchor::LowerRight, 1, -1},
                 {TextAnchor::UpperRight, 1, 1},
                 {TextAnchor::LowerCenter, 0, -1}};
    for (const Case& c : cases) {
        engine::TextSettings s;
        s.fontSize = 20;
        s.alignment = c.anchor;
        const engine::TextMetrics m = Layout("Hello", s, rect);
        // Fatal, because front() and back() below need a quad to read.
        ASSERT_EQ(quads.size(), 5u);
        const float left = quads.front().min.x;
        const float right = quads.back().max.x;
        // Only the edge that the anchor fixes is compared. For UpperRight the last quad must end
        // near 400; for a centred anchor the midpoint of both edges must be near 200.
        if (c.expectLeft < 0)
            EXPECT_NEAR(left, 0.0f, 3.0f);
        else if (c.expectLeft > 0)
            EXPECT_NEAR(right, rect.x, 3.0f);
        else
            EXPECT_NEAR((left + right) * 0.5f, rect.x * 0.5f, 3.0f);
        // Both extremes start at the opposite edge, so the first quad inside the rectangle
        // replaces them.
        float top = 0, bottom = rect.y;
        for (const auto& q : quads) {
            top = std::max(top, q.max.y);
            bottom = std::min(bottom, q.min.y);
        }
        // "Hello" has no descending letters, so its lowest quad can sit above the bottom edge by
        // the line's descent; that check allows 8 units where the others allow 6.
        if (c.expectTop > 0)
            EXPECT_NEAR(top, rect.y, 6.0f);
        else if (c.expectTop < 0)
            EXPECT_NEAR(bottom, 0.0f, 8.0f);
        else
            EXPECT_NEAR((top + bottom) * 0.5f, rect.y * 0.5f, 6.0f);
        EXPECT_EQ(m.lines, 1);
    }
}

// "one two three" breaks at both spaces when 60 wide, while the sixteen unbroken letters have to
// be split inside the word. Every newline adds a line even when nothing stands on it, so
// "a\nb\n\nc" gives 4, and an empty string still counts as one line.
TEST_F(TextLayoutTest, WrappingBreaksAtSpacesAndInsideLongWords) {
    engine::TextSettings s;
    s.fontSize = 20;
    struct Case {
        std::string_view text;
        float width;
        bool wrap;
        int lines;
    } cases[] = {
        {"one two three", 1000, true, 1},  {"one two three", 60, true, 3}, {"one two three", 60, false, 1},
        {"abcdefghijklmnop", 50, true, 4}, {"a\nb\n\nc", 1000, true, 4},   {"", 100, true, 1},
    };
    for (const Case& c : cases) {
        s.wrap = c.wrap;
        const engine::TextMetrics m = Layout(c.text, s, {c.width, 500});
        EXPECT_EQ(m.lines, c.lines) << c.text << " in " << c.width;
        // Without wrapping a line may run past the rectangle, so the width limit holds only for
        // the wrapped cases; 0.01 absorbs float rounding.
        if (c.wrap) {
            EXPECT_LE(m.size.x, c.width + 0.01f) << c.text;
        }
    }
}

TEST_F(TextLayoutTest, AutoSizeShrinksToFitDownToTheMinimum) {
    engine::TextSettings s;
    s.autoSize = true;
    // With wrapping off, extra lines cannot make the text narrower, so the size has to shrink.
    s.wrap = false;
    s.minSize = 8;
    s.maxSize = 60;
    const engine::TextMetrics roomy = Layout("$1,250", s, {600, 200});
    EXPECT_EQ(roomy.fontSize, 60.0f);
    const engine::TextMetrics tight = Layout("$1,250", s, {60, 200});
    EXPECT_LT(tight.fontSize, 60.0f);
    EXPECT_GE(tight.fontSize, 8.0f);
    EXPECT_TRUE(tight.fits);
    EXPECT_LE(tight.size.x, 60.0f);
    // Even at size 8 this text exceeds 10 by 5. The size stops at the minimum and the result
    // reports the misfit through fits.
    const engine::TextMetrics hopeless = Layout("a very long text that cannot fit", s, {10, 5});
    EXPECT_EQ(hopeless.fontSize, 8.0f);
    EXPECT_FALSE(hopeless.fits);
}

TEST_F(TextLayoutTest, CharactersOutsideAsciiAreRasterisedOnFirstUse) {
    // The version is compared before and after instead of with a fixed number, since the font is
    // only referenced here and may already hold glyphs.
    const uint32_t before = font.atlasVersion();
    engine::TextSettings s;
    // Five bytes, but two code points (U+00E9 and U+20AC), hence two quads.
    Layout("\xC3\xA9\xE2\x82\xAC", s, {200, 50});
    EXPECT_EQ(quads.size(), 2u);
    EXPECT_GT(font.atlasVersion(), before);
    const uint32_t after = font.atlasVersion();
    Layout("\xC3\xA9\xE2\x82\xAC", s, {200, 50});
    EXPECT_EQ(font.atlasVersion(), after) << "already in the atlas";
    // These quads come from the second layout, so glyphs found in the atlas must also carry a
    // texture area that is not empty.
    for (const auto& q : quads) {
        EXPECT_GT(q.uvMax.x, q.uvMin.x);
        EXPECT_GT(q.uvMax.y, q.uvMin.y);
    }
}

} // namespace
