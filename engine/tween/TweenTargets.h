#pragma once
// What a tween can drive besides a Transform. A target is always an engine Object as well (usually
// a component), so the tween can tell each step whether it is still alive.

#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

class MaterialPropertyBlock;

// A component holding the property block of its own material instance (a renderer); material
// float tweens write into it.
class IMaterialPropertyTarget {
public:
    virtual ~IMaterialPropertyTarget() = default;
    virtual MaterialPropertyBlock& propertyBlock() = 0;
    // The value shown now, where a tween of it starts: the block's, or what the target falls back
    // to (a renderer: its material's), or `fallback`.
    virtual float CurrentFloat(int nameId, float fallback);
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
