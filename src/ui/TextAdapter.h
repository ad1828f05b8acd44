#pragma once
// A text of either kind behind one face: the engine's built-in Text or the richer RichText, which
// alone takes text and counter tweens (counters write group separators: 1,250). Bind() chooses the
// operations for the configured kind; an unbound or None adapter ignores every operation and gives
// no text.

#include "engine/content/EnumNames.h"
#include "engine/content/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"

#include <optional>
#include <string>
#include <string_view>

namespace Orvelle::GUI {

class TextAdapter {
public:
    enum class TextType : uint8_t { None = 0, BuildIn = 1, TextRenderer = 2 };

    TextType textType = TextType::None;
    engine::Ref<engine::Text> textBuiltIn;
    engine::Ref<engine::RichText> textRenderer;

    void Bind();
    std::optional<std::string> GetText() const;
    void SetText(std::string_view text);
    // Types the text in over the duration; the rich-text flag is passed through and has no effect
    // on our texts, which have no markup.
    engine::Tween DOText(std::string_view to, float duration, bool richTextEnable);
    engine::Tween DOCounter(int fromValue, int endValue, float duration);
    // Whether counter tweens do anything (only for the rich text).
    bool hasCounter() const { return m_bound == TextType::TextRenderer; }
    // The text component as T: the built-in text, the rich text, or none (logged) for another type.
    template <class T> T* GetAdapteeText() const;

    static void Reflect(engine::TypeBuilder<TextAdapter>& t);

private:
    engine::Text* BoundText() const;
    static void ReportTypeMismatch(const char* typeName);

    TextType m_bound = TextType::None;
};

template <class T> T* TextAdapter::GetAdapteeText() const {
    if constexpr (std::is_same_v<T, engine::Text>) {
        return textBuiltIn.Get();
    } else if constexpr (std::is_same_v<T, engine::RichText>) {
        return textRenderer.Get();
    } else {
        ReportTypeMismatch(typeid(T).name());
        return nullptr;
    }
}

} // namespace Orvelle::GUI

template <> struct engine::EnumNames<Orvelle::GUI::TextAdapter::TextType> {
    static constexpr std::pair<Orvelle::GUI::TextAdapter::TextType, std::string_view> values[] = {
        {Orvelle::GUI::TextAdapter::TextType::None, "None"},
        {Orvelle::GUI::TextAdapter::TextType::BuildIn, "BuildIn"},
        {Orvelle::GUI::TextAdapter::TextType::TextRenderer, "TextRenderer"}};
};
