#pragma once
// The ease set of the tween layer in its standard numbering, so authored ease numbers keep their
// meaning. Unset means the default ease, OutQuad.

#include "engine/content/EnumNames.h"

#include <cstdint>

namespace engine {

enum class Ease : uint8_t {
    Unset = 0,
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    // The value blinks between start and end three times (so it ends at the end); the In, Out and
    // InOut forms speed the blinking up, slow it down, or both.
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutFlash) + 1;

// The eased fraction for a time fraction t; exactly 0 at t <= 0 and 1 at t >= 1. A number outside
// the set (bad content) evaluates as the default ease.
float EaseValue(Ease ease, float t);

// An authored number as an ease; numbers outside the set read as Unset.
Ease EaseFromNumber(int number);

} // namespace engine

// Content names eases by member name ("OutBack") or by number (27).
template <> struct engine::EnumNames<engine::Ease> {
    static constexpr std::pair<engine::Ease, std::string_view> values[] = {
        {Ease::Unset, "Unset"},           {Ease::Linear, "Linear"},
        {Ease::InSine, "InSine"},         {Ease::OutSine, "OutSine"},
        {Ease::InOutSine, "InOutSine"},   {Ease::InQuad, "InQuad"},
        {Ease::OutQuad, "OutQuad"},       {Ease::InOutQuad, "InOutQuad"},
        {Ease::InCubic, "InCubic"},       {Ease::OutCubic, "OutCubic"},
        {Ease::InOutCubic, "InOutCubic"}, {Ease::InQuart, "InQuart"},
        {Ease::OutQuart, "OutQuart"},     {Ease::InOutQuart, "InOutQuart"},
        {Ease::InQuint, "InQuint"},       {Ease::OutQuint, "OutQuint"},
        {Ease::InOutQuint, "InOutQuint"}, {Ease::InExpo, "InExpo"},
        {Ease::OutExpo, "OutExpo"},       {Ease::InOutExpo, "InOutExpo"},
        {Ease::InCirc, "InCirc"},         {Ease::OutCirc, "OutCirc"},
        {Ease::InOutCirc, "InOutCirc"},   {Ease::InElastic, "InElastic"},
        {Ease::OutElastic, "OutElastic"}, {Ease::InOutElastic, "InOutElastic"},
        {Ease::InBack, "InBack"},         {Ease::OutBack, "OutBack"},
        {Ease::InOutBack, "InOutBack"},   {Ease::InBounce, "InBounce"},
        {Ease::OutBounce, "OutBounce"},   {Ease::InOutBounce, "InOutBounce"},
        {Ease::Flash, "Flash"},           {Ease::InFlash, "InFlash"},
        {Ease::OutFlash, "OutFlash"},     {Ease::InOutFlash, "InOutFlash"},
    };
};
