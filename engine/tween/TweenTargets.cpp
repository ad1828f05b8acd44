// The tweens of interface targets (TweenTargets.h): material floats, counters and typed texts, each
// a target kind (TweenTargetKind.h).

#include "engine/tween/TweenTargets.h"

#include "engine/tween/TweenSystem.h"
#include "engine/tween/detail/EaseFormulas.h"

#include <cmath>
#include <cstring>
#include <string>

namespace engine {
namespace {

// The byte length of the first `count` code points of a UTF-8 text.
size_t Utf8Prefix(const std::string& text, size_t count) {
    // Each pass consumes one lead byte and then its continuation bytes (10xxxxxx), so the cut
    // never splits a character. For "aé" and a count of 2 it steps 1 byte, then 2, and returns 3.
    // A count beyond the text stops at its end.
    size_t at = 0;
    while (at < text.size() && count > 0) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0u) == 0x80u)
            ++at;
        --count;
    }
    return at;
}

// Counts the bytes that are not continuation bytes, the same rule Utf8Prefix steps by, so a prefix
// of this many code points is the whole text.
size_t Utf8Length(const std::string& text) {
    size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
    return count;
}

// param: the property name id.
class MaterialFloatKind final : public TweenTargetKind {
public:
    void Capture(TweenTargetState& s) const override {
        // The end value is the fallback: a target with no value to show starts at `to` and does
        // not move.
        s.values.from[0] = Target(s).CurrentFloat(s.values.param, s.values.to[0]);
    }
    void Apply(TweenTargetState& s, float eased, float) const override {
        Target(s).SetMaterialFloat(s.values.param, detail::Lerp(s.values.from[0], s.values.to[0], eased));
    }

private:
    static IMaterialPropertyTarget& Target(TweenTargetState& s) {
        // The link must have been stored as an IMaterialPropertyTarget pointer, because a cast
        // from void* cannot adjust between the bases of an object.
        return *static_cast<IMaterialPropertyTarget*>(s.link);
    }
};

// from, to: the 64-bit ends; from[2..3]: the number last written; param: 1 once one was.
class CounterKind final : public TweenTargetKind {
public:
    void Capture(TweenTargetState&) const override {}
    void Apply(TweenTargetState& s, float eased, float) const override {
        const int64_t from = LoadInt64(s.values.from);
        const int64_t to = LoadInt64(s.values.to);
        // The difference is taken in double, since to - from could overflow 64-bit integers. From
        // 0 to 1000 at eased 0.25 writes 250.
        const auto value = static_cast<int64_t>(std::llround(
            static_cast<double>(from) + (static_cast<double>(to) - static_cast<double>(from)) * eased));
        int64_t shown;
        std::memcpy(&shown, s.values.from + 2, sizeof shown);
        // The flag is needed besides the comparison: before the first write, the stored number is
        // just the initial zero bytes, and a counter starting at 0 would never show it.
        if (s.values.param != 0 && shown == value)
            return;
        std::memcpy(s.values.from + 2, &value, sizeof value);
        s.values.param = 1;
        GroupedNumberBuffer buffer;
        static_cast<ITextTarget*>(s.link)->SetText(FormatGroupedNumber(value, buffer));
    }
};

// param: the characters shown, -1 before the first write.
class TextKind final : public TweenTargetKind {
public:
    void Capture(TweenTargetState&) const override {}
    void Apply(TweenTargetState& s, float eased, float progress) const override {
        // At the end the eased value is replaced by exactly 1, because floor would turn 0.9999 of
        // 10 characters into 9. An ease that overshoots 1 asks for too many characters, which
        // Utf8Prefix cuts to the whole text.
        const auto shown = static_cast<int32_t>(
            std::floor(static_cast<float>(Utf8Length(s.text)) * (progress >= 1.0f ? 1.0f : eased)));
        if (shown == s.values.param)
            return;
        s.values.param = shown;
        static_cast<ITextTarget*>(s.link)->SetText(
            std::string_view(s.text.data(), Utf8Prefix(s.text, static_cast<size_t>(shown))));
    }
};

const MaterialFloatKind kMaterialFloat;
const CounterKind kCounter;
const TextKind kText;

} // namespace

std::string_view FormatGroupedNumber(int64_t value, GroupedNumberBuffer& buffer) {
    // Digits are written backwards from the end; the magnitude is unsigned so INT64_MIN works.
    uint64_t magnitude = value < 0 ? 0u - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // 1234567 is written as 7, 6, 5, a comma, 4, 3, 2, a comma, 1. The longest result is 26
    // characters: 19 digits, 6 commas and a sign.
    size_t at = buffer.size();
    int digits = 0;
    // The body runs before the test so that zero still gives one digit.
    do {
        if (digits > 0 && digits % 3 == 0)
            buffer[--at] = ',';
        buffer[--at] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);
    if (value < 0)
        buffer[--at] = '-';
    // The view points into the caller's buffer and is good only while that buffer lives unchanged.
    return std::string_view(buffer.data() + at, buffer.size() - at);
}

Tween TweenSystem::MaterialFloat(Object& target, IMaterialPropertyTarget& block, int nameId, float to,
                                 float duration) {
    TweenValues values;
    values.param = nameId;
    values.to[0] = to;
    return Make(kMaterialFloat, target, &block, values, duration);
}

Tween TweenSystem::MakeCounter(Object& target, ITextTarget& text, int64_t from, int64_t to, float duration) {
    TweenValues values;
    StoreInt64(values.from, from);
    StoreInt64(values.to, to);
    return Make(kCounter, target, &text, values, duration);
}

Tween TweenSystem::MakeText(Object& target, ITextTarget& text, std::string_view value, float duration) {
    TweenValues values;
    // No character count equals -1, so even a first step that shows nothing writes the empty text
    // and clears what the target showed.
    values.param = -1;
    return Make(kText, target, &text, values, duration, value);
}

} // namespace engine
