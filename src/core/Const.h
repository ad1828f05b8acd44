#pragma once
// Constant tables shared by the game: shader property ids, object tags, layer numbers and small
// numbers used as range bounds. Ids and layer numbers are looked up once, on first use.

#include <string_view>

namespace Orvelle::Const {

struct ShaderProperty {
    static int Main_Color_ID();
    static int Main_Texture_ID();
    static int Paint_Texture_ID();
    static int Second_Texture_ID();
    static int Lerp_Factor_ID();
};

struct SceneTag {
    static constexpr std::string_view Default = "Untagged";
    static constexpr std::string_view Player = "Player";
    static constexpr std::string_view MainCamera = "MainCamera";
    static constexpr std::string_view ToiletPaperDesk = "ToiletPaperDesk";
    static constexpr std::string_view ToiletPaperFillingArea = "ToiletPaperFillingArea";
    static constexpr std::string_view ToiletCleaningArea = "ToiletCleaningArea";
    static constexpr std::string_view ToiletCollectingMoneyArea = "ToiletCollectingMoneyArea";
    static constexpr std::string_view PaintableRendererTag = "PaintableRenderer";
};

struct SceneLayerMask {
    static int Default();
    static int UI();
    static int IgnoreRaycast();
    static int PaintableRendererLayer();
};

struct IntValue {
    static constexpr int Zero = 0;
    static constexpr int One = 1;
};

struct FloatValue {
    static constexpr float ZeroF = 0.0f;
    static constexpr float Half = 0.5f;
    static constexpr float OneF = 1.0f;
};

struct StringValue {};

} // namespace Orvelle::Const
