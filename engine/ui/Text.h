#pragma once
// Text graphics. Text is the engine's built-in UI text; RichText is the richer text the game's
// money display and counters use. Both are text tween targets (counters and typing effects write
// into them through ITextTarget::SetText, which allocates nothing once the string has grown) and
// lay out with
// TextLayouter (size, alignment, wrapping, auto-size, line spacing) in their element's rectangle
// and may draw an outline of m_OutlineWidth canvas units behind the glyphs. The layout is redone
// only when the text, a setting or the rectangle's size changes.

#include "engine/core/Ref.h"
#include "engine/tween/TweenTargets.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

#include <string>
#include <string_view>

namespace engine {

class Text : public Graphic, public ITextTarget {
public:
    const std::string& text() const { return m_Text; }
    void SetText(std::string_view text) override;
    Font& fontAsset() const;
    void SetFont(Font* font);
    float fontSize() const { return m_FontSize; }
    void SetFontSize(float size);
    TextAnchor alignment() const { return m_Alignment; }
    void SetAlignment(TextAnchor alignment);
    bool wrap() const { return m_Wrap; }
    void SetWrap(bool wrap);
    bool autoSize() const { return m_AutoSize; }
    // Auto-size picks the largest whole size in [minSize, maxSize] at which the text fits.
    void SetAutoSize(bool autoSize, float minSize, float maxSize);
    void SetOutline(bool outline, glm::vec4 color = {0, 0, 0, 1}, float width = 2.0f);
    // The size the last layout used and the extent it gave.
    const TextMetrics& metrics() const { return m_metrics; }

    float page() const override { return 1.0f; }
    const Font* font() const override { return &fontAsset(); }
    void PopulateMesh(const Rect& rect, UIMeshWriter& writer) override;
    glm::vec2 PreferredSize(glm::vec2 currentSize) override;

    static void Reflect(TypeBuilder<Text>& t);

private:
    void Relayout(glm::vec2 size);

    std::string m_Text;
    Ref<Font> m_Font;
    float m_FontSize = 24.0f;
    TextAnchor m_Alignment = TextAnchor::MiddleCenter;
    bool m_Wrap = true;
    bool m_AutoSize = false;
    float m_MinSize = 10.0f;
    float m_MaxSize = 40.0f;
    float m_LineSpacing = 1.0f;
    bool m_Outline = false;
    glm::vec4 m_OutlineColor{0, 0, 0, 1};
    float m_OutlineWidth = 2.0f;
    TextLayouter m_layouter;
    std::vector<GlyphQuad> m_quads;
    TextMetrics m_metrics;
    glm::vec2 m_laidOutSize{-1.0f};
    uint32_t m_laidOutAtlas = 0;
    bool m_dirty = true;
};

// Kept as its own type so content and code can tell the two texts apart.
class RichText : public Text {};

} // namespace engine
