/*
 * Reads a material float through the target's own property block, and turns an integer into
 * comma-grouped text inside a buffer the caller owns.
 */
#include "engine/tween/TweenTargets.h"

#include "engine/render/MaterialPropertyBlock.h"

namespace engine {

float IMaterialPropertyTarget::CurrentFloat(int nameId, float fallback) {
    return propertyBlock().GetFloat(nameId, fallback);
}

std::string_view FormatGroupedNumber(int64_t value, GroupedNumberBuffer& buffer) {
    // Digits are written backwards from the end; the magnitude is unsigned so INT64_MIN works.
    uint64_t magnitude = value < 0 ? 0u - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    size_t at = buffer.size();
    int digits = 0;
    do {
        // Falls before the 4th, 7th and later digits from the right: 1234567 becomes 1,234,567.
        if (digits > 0 && digits % 3 == 0)
            buffer[--at] = ',';
        buffer[--at] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);
    if (value < 0)
        buffer[--at] = '-';
    // The view points into buffer, so it lasts only while that buffer is unchanged.
    return std::string_view(buffer.data() + at, buffer.size() - at);
}

} // namespace engine
