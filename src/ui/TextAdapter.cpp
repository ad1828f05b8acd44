/*
 * Routes text operations to one of two components according to the kind that Bind last stored.
 * Reading and writing go through BoundText, which treats both kinds as a plain Text, while the
 * tweens need the rich text itself. A missing component is handled like an unbound adapter.
 */
#include "ui/TextAdapter.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"

namespace Orvelle::GUI {

void TextAdapter::Reflect(engine::TypeBuilder<TextAdapter>& t) {
    t.Field("textType", &TextAdapter::textType)
        .Field("textBuiltIn", &TextAdapter::textBuiltIn)
        .Field("textRenderer", &TextAdapter::textRenderer);
}

// Later edits of textType have no effect on reading, writing or tweens until this is called again.
void TextAdapter::Bind() {
    m_bound = textType;
}

engine::Text* TextAdapter::BoundText() const {
    switch (m_bound) {
    case TextType::BuildIn:
        return textBuiltIn.Get();
    case TextType::TextRenderer:
        return textRenderer.Get();
    case TextType::None:
        return nullptr;
    }
    return nullptr;
}

// An empty optional means there is no component to read, as opposed to a component whose text is
// empty.
std::optional<std::string> TextAdapter::GetText() const {
    if (const engine::Text* text = BoundText())
        return text->text();
    return std::nullopt;
}

void TextAdapter::SetText(std::string_view text) {
    if (engine::Text* target = BoundText())
        target->SetText(text);
}

engine::Tween TextAdapter::DOText(std::string_view to, float duration, bool) {
    engine::RichText* text = m_bound == TextType::TextRenderer ? textRenderer.Get() : nullptr;
    // Callers get a default-constructed tween when there is no rich text to animate.
    if (!text)
        return {};
    return engine::Tweens(text->scene()).Text(*text, to, duration);
}

engine::Tween TextAdapter::DOCounter(int fromValue, int endValue, float duration) {
    engine::RichText* text = m_bound == TextType::TextRenderer ? textRenderer.Get() : nullptr;
    if (!text)
        return {};
    return engine::Tweens(text->scene()).Counter(*text, fromValue, endValue, duration);
}

void TextAdapter::ReportTypeMismatch(const char* typeName) {
    engine::Log::Error(std::string("Type mismatch exception ") + typeName);
}

} // namespace Orvelle::GUI
