#pragma once
// Things a canvas draws. A Graphic has a colour, may be hit by the pointer (raycastTarget) and
// writes its triangles for its element's rectangle; Image is the sprite graphic:
//   Simple  the sprite stretched over the rectangle
//   Sliced  corners kept at m_CornerRadius (rounded boxes), edges and centre stretched
//   Filled  only the m_FillAmount (0..1) part: Horizontal from the left (origin 0) or right (1),
//           Vertical from the bottom (0) or top (1), Radial360 around the centre starting at the
//           bottom (0), right (1), top (2) or left (3), clockwise or not.
// Sprites are drawn procedurally (UISprites.h); None is a plain rectangle.

#include "engine/content/EnumNames.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/ui/UIChanges.h"
#include "engine/ui/UIMesh.h"
#include "engine/ui/UISprites.h"

#include <glm/vec4.hpp>

namespace engine {

class Graphic : public Component {
public:
    const glm::vec4& color() const { return m_Color; }
    void SetColor(glm::vec4 color) { SetUIField(*this, m_Color, color); }
    bool raycastTarget() const { return m_RaycastTarget; }
    void SetRaycastTarget(bool target) { SetUIField(*this, m_RaycastTarget, target); }
    // A multiplier on the colour that buttons use for their state tint; not stored.
    const glm::vec4& tint() const { return m_tint; }
    void SetTint(glm::vec4 tint) { SetUIField(*this, m_tint, tint); }

    virtual float page() const { return 0.0f; }
    virtual const Font* font() const { return nullptr; }
    // rect is in the element's own space; the writer maps it to the canvas.
    virtual void PopulateMesh(const Rect& rect, UIMeshWriter& writer) = 0;
    // The size this graphic asks for when a layout or a size fitter sizes it.
    virtual glm::vec2 PreferredSize(glm::vec2 currentSize) { return currentSize; }

    void OnEnable() override { NoteUIChange(*this); }
    void OnDisable() override { NoteUIChange(*this); }

    static void Reflect(TypeBuilder<Graphic>& t);

private:
    glm::vec4 m_Color{1.0f};
    glm::vec4 m_tint{1.0f};
    bool m_RaycastTarget = true;
};

class Image : public Graphic {
public:
    enum class Type : uint8_t { Simple, Sliced, Filled };
    enum class FillMethod : uint8_t { Horizontal, Vertical, Radial360 };

    UISprite sprite() const { return m_Sprite; }
    void SetSprite(UISprite sprite) { SetUIField(*this, m_Sprite, sprite); }
    Type type() const { return m_Type; }
    void SetType(Type type) { SetUIField(*this, m_Type, type); }
    FillMethod fillMethod() const { return m_FillMethod; }
    void SetFillMethod(FillMethod method) { SetUIField(*this, m_FillMethod, method); }
    int fillOrigin() const { return m_FillOrigin; }
    void SetFillOrigin(int origin) { SetUIField(*this, m_FillOrigin, origin); }
    bool fillClockwise() const { return m_FillClockwise; }
    void SetFillClockwise(bool clockwise) { SetUIField(*this, m_FillClockwise, clockwise); }
    float fillAmount() const { return m_FillAmount; }
    // Confined to [0, 1]; a value that is not a number counts as 0.
    void SetFillAmount(float amount);
    float cornerRadius() const { return m_CornerRadius; }
    void SetCornerRadius(float radius) { SetUIField(*this, m_CornerRadius, radius); }

    void PopulateMesh(const Rect& rect, UIMeshWriter& writer) override;

    static void Reflect(TypeBuilder<Image>& t);

private:
    void Sliced(const Rect& rect, const SpriteFrame& frame, UIMeshWriter& writer) const;
    void Filled(const Rect& rect, const SpriteFrame& frame, UIMeshWriter& writer) const;

    UISprite m_Sprite = UISprite::None;
    Type m_Type = Type::Simple;
    FillMethod m_FillMethod = FillMethod::Radial360;
    int m_FillOrigin = 0;
    bool m_FillClockwise = true;
    float m_FillAmount = 1.0f;
    float m_CornerRadius = 16.0f;
};

template <> struct EnumNames<Image::Type> {
    static constexpr std::pair<Image::Type, std::string_view> values[] = {
        {Image::Type::Simple, "Simple"}, {Image::Type::Sliced, "Sliced"}, {Image::Type::Filled, "Filled"}};
};
template <> struct EnumNames<Image::FillMethod> {
    static constexpr std::pair<Image::FillMethod, std::string_view> values[] = {
        {Image::FillMethod::Horizontal, "Horizontal"},
        {Image::FillMethod::Vertical, "Vertical"},
        {Image::FillMethod::Radial360, "Radial360"}};
};

} // namespace engine
