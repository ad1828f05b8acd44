#pragma once
// What a tween can drive through an interface of its target, for modules the tween layer does not
// see (renderers, texts). A target is always an engine Object as well (usually a component), so the
// tween can tell each step whether it is still alive.

#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

// Something with material floats of its own (a renderer, in its property block); material float
// tweens read and write them.
class IMaterialPropertyTarget {
public:
    virtual ~IMaterialPropertyTarget() = default;
    // The value shown now, where a tween of it starts: the target's own, or what it falls back to
    // (a renderer: its material's), or `fallback`.
    virtual float CurrentFloat(int nameId, float fallback) = 0;
    // Sets the value for this target only.
    virtual void SetMaterialFloat(int nameId, float value) = 0;
};

// Anything that shows a text: counter and text tweens write into it.
class ITextTarget {
public:
    virtual ~ITextTarget() = default;
    virtual void SetText(std::string_view text) = 0;
};

// Room for the longest 64-bit number with its group separators.
using GroupedNumberBuffer = std::array<char, 32>;

// The number with comma group separators ("1,234,567", "-1,250"), written into buffer.
std::string_view FormatGroupedNumber(int64_t value, GroupedNumberBuffer& buffer);

} // namespace engine
