/*
 * Converts typed entries to and from JSON and decides when a value really changed. Encoding visits
 * the variant and writes one member named after the held type; decoding accepts exactly that shape
 * and gives up on the first entry that does not fit. Floats go through their bits in both the JSON
 * form and the comparison, so the two agree on what counts as equal. The text helpers check keys
 * and make untrusted names printable.
 */
#include "engine/storage/StoredValue.h"

#include <bit>
#include <charconv>
#include <limits>

namespace engine {
namespace {

constexpr size_t kFloatHexDigits = 8;

std::string FloatToHex(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    std::string hex(kFloatHexDigits, '0');
    // Fills from the right: i = 0 takes the lowest four bits and writes the last character.
    for (size_t i = 0; i < kFloatHexDigits; ++i)
        hex[kFloatHexDigits - 1 - i] = "0123456789abcdef"[(bits >> (4 * i)) & 0xF];
    return hex;
}

std::optional<float> FloatFromHex(std::string_view hex) {
    if (hex.size() != kFloatHexDigits)
        return std::nullopt;
    uint32_t bits = 0;
    auto [end, error] = std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
    // Parsing stops at the first character that is not a hex digit, so "3fc0000g" ends one short
    // and is refused.
    if (error != std::errc() || end != hex.data() + hex.size())
        return std::nullopt;
    return std::bit_cast<float>(bits);
}

std::optional<int32_t> ToInt32(const Json& value) {
    // Unsigned numbers are handled first because reading a huge one as int64_t would wrap:
    // 18446744073709551615 would become -1 and pass the range test.
    if (value.is_number_unsigned()) {
        const uint64_t number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            return std::nullopt;
        return static_cast<int32_t>(number);
    }
    if (value.is_number_integer()) {
        const int64_t number = value.get<int64_t>();
        if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
            return std::nullopt;
        return static_cast<int32_t>(number);
    }
    // Numbers written with a fraction or exponent end here, so 3.0 is not accepted as an int.
    return std::nullopt;
}

std::optional<StoredValue> DecodeValue(const Json& entry) {
    // Exactly one member, since a second would leave the type ambiguous.
    if (!entry.is_object() || entry.size() != 1)
        return std::nullopt;
    const std::string& type = entry.begin().key();
    const Json& value = entry.begin().value();
    if (type == "bool" && value.is_boolean())
        return StoredValue(value.get<bool>());
    // An int out of range matches none of the later types and falls through to nullopt.
    if (type == "int")
        if (std::optional<int32_t> number = ToInt32(value))
            return StoredValue(*number);
    if (type == "float" && value.is_string())
        if (std::optional<float> number = FloatFromHex(value.get_ref<const std::string&>()))
            return StoredValue(*number);
    if (type == "string" && value.is_string())
        return StoredValue(value.get<std::string>());
    return std::nullopt;
}

// One overload per alternative of StoredValue; std::visit picks the one for the type held. The
// doubled braces make an object with a single member.
struct EncodeValue {
    Json operator()(bool value) const { return {{"bool", value}}; }
    Json operator()(int32_t value) const { return {{"int", value}}; }
    Json operator()(float value) const { return {{"float", FloatToHex(value)}}; }
    Json operator()(const std::string& value) const { return {{"string", value}}; }
};

// Plain float comparison would call NaN different from itself, marking a change on every
// assignment, and would call 0.0 and -0.0 equal, losing the sign.
bool SameValue(const StoredValue& a, const StoredValue& b) {
    if (a.index() != b.index())
        return false;
    if (const float* x = std::get_if<float>(&a))
        return std::bit_cast<uint32_t>(*x) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 are left out because they could only begin overlong forms of ASCII.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            point = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            point = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            point = lead & 0x07u;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is invalid, and this test also keeps the loop
        // below inside the view.
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            point = (point << 6) | (next & 0x3Fu);
        }
        // Refuses code points written longer than needed, surrogates, and values past the Unicode
        // range. E0 80 80 decodes to 0, below 0x800, and ED A0 80 decodes to the surrogate D800.
        const uint32_t smallest = length == 2 ? 0x80u : length == 3 ? 0x800u : 0x10000u;
        if (point < smallest || point > 0x10FFFFu || (point >= 0xD800u && point <= 0xDFFFu))
            return false;
        i += length;
    }
    return true;
}

std::string QuotedForLog(std::string_view text) {
    constexpr size_t kMaxShown = 120;
    std::string quoted = "\"";
    // The cap counts input bytes, not output: 120 control bytes become 480 characters. A newline
    // is shown as \x0a, so the log line stays whole.
    for (char c : text.substr(0, kMaxShown)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            quoted += "\\x";
            quoted += "0123456789abcdef"[byte >> 4];
            quoted += "0123456789abcdef"[byte & 0xF];
        } else {
            quoted += c;
        }
    }
    quoted += text.size() > kMaxShown ? "\"..." : "\"";
    return quoted;
}

// The map's transparent comparison looks the view up directly; a string is built only for a new
// key. A change of type counts as a change even when the values look alike, such as int 1 becoming
// bool true.
bool AssignValue(StoredEntries& entries, std::string_view key, StoredValue value) {
    if (auto found = entries.find(key); found != entries.end()) {
        if (SameValue(found->second, value))
            return false;
        found->second = std::move(value);
        return true;
    }
    entries.emplace(std::string(key), std::move(value));
    return true;
}

Json EncodeEntries(const StoredEntries& entries) {
    Json encoded = Json::object();
    for (const auto& [key, value] : entries)
        encoded[key] = std::visit(EncodeValue{}, value);
    return encoded;
}

// All or nothing: one bad entry discards those already decoded, so a caller does not get a partial
// set.
std::optional<StoredEntries> DecodeEntries(const Json& entries, std::string& problem) {
    if (!entries.is_object()) {
        problem = "entries are not an object";
        return std::nullopt;
    }
    StoredEntries decoded;
    for (const auto& [key, entry] : entries.items()) {
        std::optional<StoredValue> value = DecodeValue(entry);
        if (!value) {
            // Dumping the key as JSON quotes it and escapes control characters, which keeps the
            // problem on one line.
            problem = "entry " + Json(key).dump(-1, ' ', false, Json::error_handler_t::replace) +
                      " is not a typed value";
            return std::nullopt;
        }
        decoded.emplace(key, std::move(*value));
    }
    return decoded;
}

} // namespace engine
