/*
 * Turns a string and its settings into glyph quads and writes them to the canvas mesh. Setters
 * that affect the layout only raise m_dirty and note the change. The work waits until PopulateMesh
 * or PreferredSize finds the cached quads stale, by flag, rectangle size or atlas version, and
 * calls Relayout.
 */
#include "engine/ui/Text.h"

#include "engine/content/TypeRegistry.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Text::Reflect(TypeBuilder<Text>& t) {
    t.Field("m_Text", &Text::m_Text)
        .Field("m_Font", &Text::m_Font)
        .Field("m_FontSize", &Text::m_FontSize)
        .Field("m_Alignment", &Text::m_Alignment)
        .Field("m_Wrap", &Text::m_Wrap)
        .Field("m_AutoSize", &Text::m_AutoSize)
        .Field("m_MinSize", &Text::m_MinSize)
        .Field("m_MaxSize", &Text::m_MaxSize)
        .Field("m_LineSpacing", &Text::m_LineSpacing)
        .Field("m_Outline", &Text::m_Outline)
        .Field("m_OutlineColor", &Text::m_OutlineColor)
        .Field("m_OutlineWidth", &Text::m_OutlineWidth);
}

// An equal text returns early, so writing the same string every frame neither lays out again nor
// marks the canvas.
void Text::SetText(std::string_view text) {
    if (text == m_Text)
        return;
    m_Text.assign(text);
    m_dirty = true;
    NoteUIChange(*this);
}

Font& Text::fontAsset() const {
    Font* font = m_Font.Get();
    return font ? *font : DefaultFont();
}

void Text::SetFont(Font* font) {
    m_Font = font;
    m_dirty = true;
    NoteUIChange(*this);
}

void Text::SetFontSize(float size) {
    m_FontSize = size;
    m_dirty = true;
    NoteUIChange(*this);
}

void Text::SetAlignment(TextAnchor alignment) {
    m_Alignment = alignment;
    m_dirty = true;
    NoteUIChange(*this);
}

void Text::SetWrap(bool wrap) {
    m_Wrap = wrap;
    m_dirty = true;
    NoteUIChange(*this);
}

void Text::SetAutoSize(bool autoSize, float minSize, float maxSize) {
    m_AutoSize = autoSize;
    m_MinSize = minSize;
    m_MaxSize = maxSize;
    m_dirty = true;
    NoteUIChange(*this);
}

// Leaves m_dirty alone: the outline is drawn from the same quads as the fill, so the mesh changes
// but the layout does not.
void Text::SetOutline(bool outline, glm::vec4 color, float width) {
    m_Outline = outline;
    m_OutlineColor = color;
    m_OutlineWidth = width;
    NoteUIChange(*this);
}

void Text::Relayout(glm::vec2 size) {
    Font& font = fontAsset();
    TextSettings s;
    s.fontSize = m_FontSize;
    s.alignment = m_Alignment;
    s.wrap = m_Wrap;
    s.autoSize = m_AutoSize;
    s.minSize = m_MinSize;
    s.maxSize = m_MaxSize;
    s.lineSpacing = m_LineSpacing;
    m_metrics = m_layouter.Layout(font, m_Text, s, size, m_quads);
    m_laidOutSize = size;
    // New characters may have grown the atlas, which moves the coordinates of earlier glyphs.
    m_laidOutAtlas = font.atlasVersion();
    m_dirty = false;
}

void Text::PopulateMesh(const Rect& rect, UIMeshWriter& writer) {
    const glm::vec2 size = rect.size();
    if (m_dirty || size != m_laidOutSize || m_laidOutAtlas != fontAsset().atlasVersion())
        Relayout(size);
    if (m_Outline && m_OutlineWidth > 0.0f && m_metrics.fontSize > 0.0f) {
        // Dilate the glyphs by the outline width, measured in atlas texels at this size.
        const float texels = m_OutlineWidth * Font::kBaseSize / m_metrics.fontSize;
        const float spread = static_cast<float>(Font::kSdfSpread);
        // The cap of half a texel below the spread keeps the threshold above 0, where every
        // fragment of the quad would count as covered. With a spread of 8, for example, 4 texels
        // give 0.5 - 4 * 0.5 / 8 = 0.25.
        writer.SetThreshold(0.5f - std::min(texels, spread - 0.5f) * 0.5f / spread);
        // Only alpha follows the graphic's colour and tint, so the outline fades with the text but
        // keeps its own hue.
        writer.SetColor(m_OutlineColor * glm::vec4(1, 1, 1, color().a * tint().a));
        for (const GlyphQuad& q : m_quads)
            writer.AddQuad(rect.min + q.min, rect.min + q.max, q.uvMin, q.uvMax);
        // The writer keeps its threshold and colour between quads, so both go back to the fill's
        // values before the glyphs are written over the outline.
        writer.SetThreshold(0.5f);
        writer.SetColor(color() * tint());
    }
    for (const GlyphQuad& q : m_quads)
        writer.AddQuad(rect.min + q.min, rect.min + q.max, q.uvMin, q.uvMax);
}

// A layout made here is reused by PopulateMesh if the rectangle still has this size.
glm::vec2 Text::PreferredSize(glm::vec2 currentSize) {
    if (m_dirty || currentSize != m_laidOutSize || m_laidOutAtlas != fontAsset().atlasVersion())
        Relayout(currentSize);
    return m_metrics.preferred;
}

} // namespace engine
