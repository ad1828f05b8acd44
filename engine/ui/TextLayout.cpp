/*
 * Turns UTF-8 text into positioned glyph quads and the measurements of the block. Layout settles
 * the font size, has BreakLines fill m_lines with byte ranges and widths, then decodes those
 * ranges again to place the glyphs. Each BreakLines call overwrites m_lines, so the last call
 * decides what is drawn. Both passes add up advances and kerning, and must stay in step for
 * alignment to hold.
 */
#include "engine/ui/TextLayout.h"

#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>

namespace engine {

// at must be below text.size() on entry. Every path moves it forward, so loops over malformed text
// still end.
uint32_t DecodeUtf8(std::string_view text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at);
    int extra = lead < 0x80           ? 0
                : (lead >> 5) == 0x6  ? 1
                : (lead >> 4) == 0xE  ? 2
                : (lead >> 3) == 0x1E ? 3
                                      : -1;
    if (extra < 0 || at + static_cast<size_t>(extra) >= text.size()) {
        ++at;
        return 0xFFFD;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra
    // bytes. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    uint32_t cp = extra == 0 ? lead : lead & (0x3Fu >> extra);
    for (int i = 1; i <= extra; ++i) {
        const uint8_t b = byte(at + static_cast<size_t>(i));
        if ((b & 0xC0) != 0x80) {
            // Stops on the byte that broke the sequence, so it is decoded afresh and a newline
            // there survives.
            at += static_cast<size_t>(i);
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    at += static_cast<size_t>(extra) + 1;
    return cp;
}

float TextLayouter::BreakLines(Font& font, std::string_view text, float scale, float maxWidth, bool wrap) {
    m_lines.clear();
    size_t lineBegin = 0;
    float width = 0.0f; // pen position on the line
    size_t lastSpace = std::string_view::npos;
    float widthAtSpace = 0.0f;    // line width before the last space
    float widthAfterSpace = 0.0f; // pen position after it
    float widest = 0.0f;
    const Glyph* previous = nullptr;
    auto endLine = [&](size_t end, float lineWidth, size_t nextBegin) {
        m_lines.push_back({lineBegin, end, lineWidth});
        widest = std::max(widest, lineWidth);
        lineBegin = nextBegin;
        lastSpace = std::string_view::npos;
        // Clearing this keeps kerning from reaching across a line break.
        previous = nullptr;
    };
    size_t at = 0;
    while (at < text.size()) {
        const size_t start = at;
        const uint32_t cp = DecodeUtf8(text, at);
        if (cp == '\n') {
            endLine(start, width, at);
            width = 0.0f;
            continue;
        }
        const Glyph* g = font.GetGlyph(cp);
        if (!g)
            continue;
        const float advance = (g->advance + (previous ? font.Kerning(*previous, *g) : 0.0f)) * scale;
        // Without start > lineBegin, a glyph wider than maxWidth would leave an empty line before
        // it. Spaces never cause a break and may hang past the edge.
        if (wrap && start > lineBegin && cp != ' ' && width + advance > maxWidth + 1e-3f) {
            if (lastSpace != std::string_view::npos) {
                // Break at the last space: the word moves to the next line.
                const float carried = width - widthAfterSpace;
                // With maxWidth 100, width 95, widthAfterSpace 70 and advance 10, the 25 already
                // set after the space is carried and the new line reaches 35. The space belongs to
                // neither line.
                endLine(lastSpace, widthAtSpace, lastSpace + 1);
                width = carried;
            } else {
                endLine(start, width, start);
                width = 0.0f;
            }
        }
        if (cp == ' ') {
            lastSpace = start;
            widthAtSpace = width;
            widthAfterSpace = width + advance;
        }
        width += advance;
        previous = g;
    }
    // Empty text still gives one line of zero width, and a trailing newline gives an extra one.
    endLine(text.size(), width, text.size());
    return widest;
}

TextMetrics TextLayouter::Layout(Font& font, std::string_view text, const TextSettings& s, glm::vec2 rect,
                                 std::vector<GlyphQuad>& out) {
    out.clear();
    TextMetrics m;
    if (!font.valid())
        return m;
    const float baseLine = font.ascent() - font.descent() + font.lineGap();
    auto lineHeightAt = [&](float size) { return baseLine * size / Font::kBaseSize * s.lineSpacing; };
    float size = std::max(s.fontSize, 0.0f);
    if (s.autoSize) {
        const float low = std::max(std::floor(s.minSize), 1.0f);
        size = low;
        // Limits of 10 and 40 take up to 31 breaking passes; if none fits, size stays at low.
        for (float candidate = std::max(std::floor(s.maxSize), low); candidate >= low; candidate -= 1.0f) {
            const float widest = BreakLines(font, text, candidate / Font::kBaseSize, rect.x, s.wrap);
            if (widest <= rect.x + 1e-3f &&
                static_cast<float>(m_lines.size()) * lineHeightAt(candidate) <= rect.y + 1e-3f) {
                size = candidate;
                break;
            }
        }
    }
    const float scale = size / Font::kBaseSize;
    const float lineHeight = lineHeightAt(size);
    // Must run before the wrapped pass, whose lines have to be left in m_lines for placing.
    m.preferred.x = BreakLines(font, text, scale, 0.0f, false);
    m.preferred.y = static_cast<float>(m_lines.size()) * lineHeight;
    const float widest = BreakLines(font, text, scale, rect.x, s.wrap);
    m.fontSize = size;
    m.lines = static_cast<int>(m_lines.size());
    m.size = {widest, static_cast<float>(m_lines.size()) * lineHeight};
    m.fits = widest <= rect.x + 1e-3f && m.size.y <= rect.y + 1e-3f;

    // Relies on TextAnchor listing three columns per row: LowerCenter is 7, so column 1 and row 2.
    const int column = static_cast<int>(s.alignment) % 3;
    const int row = static_cast<int>(s.alignment) / 3;
    // y runs up, so for a rectangle 100 high and a block of 40 the top lies at 100, 70 or 40.
    const float blockTop = row == 0 ? rect.y : row == 1 ? (rect.y + m.size.y) * 0.5f : m.size.y;
    // The first baseline sits one ascent below the top of the block (line spacing adds below).
    float baseline = blockTop - font.ascent() * scale;
    for (const Line& line : m_lines) {
        float pen = column == 0 ? 0.0f : column == 1 ? (rect.x - line.width) * 0.5f : rect.x - line.width;
        const Glyph* previous = nullptr;
        for (size_t at = line.begin; at < line.end;) {
            const uint32_t cp = DecodeUtf8(text, at);
            const Glyph* g = font.GetGlyph(cp);
            if (!g)
                continue;
            if (previous)
                pen += font.Kerning(*previous, *g) * scale;
            // A glyph of zero width gives no quad but still moves the pen.
            if (g->size.x > 0.0f) {
                GlyphQuad q;
                q.min = {pen + g->offset.x * scale, baseline + g->offset.y * scale};
                q.max = q.min + g->size * scale;
                q.uvMin = g->uvMin;
                q.uvMax = g->uvMax;
                out.push_back(q);
            }
            pen += g->advance * scale;
            previous = g;
        }
        baseline -= lineHeight;
    }
    return m;
}

} // namespace engine
