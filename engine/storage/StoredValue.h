#pragma once
// The typed entries both stores keep, and their JSON form. Every entry is an object with one
// member naming its type, so a value never changes type silently when a file is read back:
//   {"bool": true}  {"int": -3}  {"float": "3fc00000"}  {"string": "text"}
// Floats are written as the hex of their IEEE-754 bits, which keeps NaN payloads, signed zero
// and infinities exact where JSON numbers cannot.

#include "engine/core/Json.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

using StoredValue = std::variant<bool, int32_t, float, std::string>;
using StoredEntries = std::map<std::string, StoredValue, std::less<>>;

// Text is stored as UTF-8; bytes that are not valid UTF-8 are written as U+FFFD.
Json EncodeEntries(const StoredEntries& entries);

// nullopt, with a one-line problem, when any entry is not a well-formed typed value.
std::optional<StoredEntries> DecodeEntries(const Json& entries, std::string& problem);

// Keys must be valid UTF-8: JSON cannot hold anything else, and two keys that differ only in
// invalid bytes would collapse into one on disk.
bool IsValidUtf8(std::string_view text);

// The text as it can safely appear inside one log line: quoted, control and non-ASCII bytes
// escaped, length capped.
std::string QuotedForLog(std::string_view text);

// Stores the value under the key; true when that changed what the entries hold (a float counts as
// changed unless its bits are equal). An existing key is updated without allocating.
bool AssignValue(StoredEntries& entries, std::string_view key, StoredValue value);

// The value under the key when it holds a T, otherwise the fallback.
template <class T> T ValueOr(const StoredEntries& entries, std::string_view key, T fallback) {
    auto found = entries.find(key);
    if (found == entries.end())
        return fallback;
    const T* value = std::get_if<T>(&found->second);
    return value != nullptr ? *value : fallback;
}

} // namespace engine
