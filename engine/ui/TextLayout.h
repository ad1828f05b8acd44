#pragma once
// Lays out a UTF-8 text inside a rectangle: font size, alignment (left, centre, right; top,
// middle, bottom), word wrapping (words longer than a line are broken between characters),
// explicit line breaks, line spacing, and auto-size (the largest whole size from maxSize down to
// minSize at which the text fits; minSize when none does). Output is one quad per visible glyph,
// in rectangle coordinates: (0, 0) is the rectangle's bottom-left corner, y up.
//
// A TextLayouter keeps its scratch buffers, so laying out again allocates nothing once they have
// grown to the longest text.

#include "engine/content/EnumNames.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <string_view>
#include <vector>

namespace engine {

class Font;

enum class TextAnchor : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct TextSettings {
    float fontSize = 14.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    bool autoSize = false;
    float minSize = 10.0f;
    float maxSize = 40.0f;
    float lineSpacing = 1.0f;
};

struct GlyphQuad {
    glm::vec2 min{0.0f}, max{0.0f};
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};
};

struct TextMetrics {
    float fontSize = 0.0f;     // the size used (differs from the setting with auto-size)
    glm::vec2 size{0.0f};      // extent of the laid-out lines
    glm::vec2 preferred{0.0f}; // extent without wrapping: what a content-size fitter asks for
    int lines = 0;
    bool fits = true;
};

class TextLayouter {
public:
    TextMetrics Layout(Font& font, std::string_view utf8, const TextSettings& settings, glm::vec2 rectSize,
                       std::vector<GlyphQuad>& out);

private:
    struct Line {
        size_t begin, end; // byte offsets
        float width;
    };
    // Breaks into m_lines at the given size; returns the widest line.
    float BreakLines(Font& font, std::string_view utf8, float scale, float maxWidth, bool wrap);

    std::vector<Line> m_lines;
};

// Decodes one UTF-8 character at text[at] and advances at; malformed bytes read as U+FFFD.
uint32_t DecodeUtf8(std::string_view text, size_t& at);

template <> struct EnumNames<TextAnchor> {
    static constexpr std::pair<TextAnchor, std::string_view> values[] = {
        {TextAnchor::UpperLeft, "UpperLeft"},       {TextAnchor::UpperCenter, "UpperCenter"},
        {TextAnchor::UpperRight, "UpperRight"},     {TextAnchor::MiddleLeft, "MiddleLeft"},
        {TextAnchor::MiddleCenter, "MiddleCenter"}, {TextAnchor::MiddleRight, "MiddleRight"},
        {TextAnchor::LowerLeft, "LowerLeft"},       {TextAnchor::LowerCenter, "LowerCenter"},
        {TextAnchor::LowerRight, "LowerRight"}};
};

} // namespace engine
