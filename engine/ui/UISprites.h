#pragma once
// The UI's procedural sprites, drawn once at start-up into one atlas of signed distances (the same
// encoding as the font atlas: 128 on the outline, 128/kSpread per texel), so every image of every
// canvas samples one texture and scales without blur. A rounded box is drawn sliced: its corners
// keep their radius whatever the image's size.

#include "engine/content/EnumNames.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

namespace engine {

enum class UISprite : uint8_t {
    None,
    RoundedBox,
    Circle,
    Ring,
    Check,
    Cross,
    Plus,
    Arrow,
    Coin,
    Star,
    Count
};

struct SpriteFrame {
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};
    float border = 0.0f; // slice border in atlas texels (rounded box only)
};

class UISpriteAtlas {
public:
    static constexpr int kSize = 256;
    static constexpr int kCell = 64;
    static constexpr int kSpread = 6;

    static const UISpriteAtlas& Get();
    const SpriteFrame& Frame(UISprite sprite) const { return m_frames[static_cast<size_t>(sprite)]; }
    const std::vector<uint8_t>& texels() const { return m_texels; }

private:
    UISpriteAtlas();
    std::vector<uint8_t> m_texels;
    SpriteFrame m_frames[static_cast<size_t>(UISprite::Count)];
};

template <> struct EnumNames<UISprite> {
    static constexpr std::pair<UISprite, std::string_view> values[] = {
        {UISprite::None, "None"}, {UISprite::RoundedBox, "RoundedBox"}, {UISprite::Circle, "Circle"},
        {UISprite::Ring, "Ring"}, {UISprite::Check, "Check"},           {UISprite::Cross, "Cross"},
        {UISprite::Plus, "Plus"}, {UISprite::Arrow, "Arrow"},           {UISprite::Coin, "Coin"},
        {UISprite::Star, "Star"}};
};

} // namespace engine
