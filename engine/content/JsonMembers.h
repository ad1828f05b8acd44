#pragma once
// Reading members of content JSON without exceptions. nlohmann's value() throws on a member of
// the wrong kind and returns a copy, which must never be kept a pointer into.

#include "engine/core/Json.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine::detail {

// The path of a member ("a.b") or an element ("a[0]") below a JSON path.
// In place, so a reader walking a document reuses one buffer.
inline void AppendJsonPath(std::string& path, std::string_view segment) {
    if (!path.empty() && !segment.starts_with('['))
        path += '.';
    path += segment;
}
inline std::string JoinJsonPath(const std::string& path, std::string_view segment) {
    std::string joined = path;
    AppendJsonPath(joined, segment);
    return joined;
}

// Content problems quote names and values from the file, which can be of any length and hold
// line breaks; a report stays one line of bounded length.
inline constexpr size_t kMaxContentLogLine = 400;
inline std::string BoundedLogLine(std::string line) {
    if (line.size() > kMaxContentLogLine) {
        size_t cut = kMaxContentLogLine;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0u) == 0x80u)
            --cut; // never split a UTF-8 sequence
        line.resize(cut);
        line += "...";
    }
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return line;
}

// The member itself, or null when the node is not an object or has no such member.
inline const Json* FindMember(const Json& node, const char* name) {
    auto it = node.find(name);
    return it == node.end() ? nullptr : &*it;
}

// The first member of an object node whose name is not in the list, or null.
inline const std::string* FirstUnknownMember(const Json& node,
                                             std::initializer_list<std::string_view> known) {
    if (!node.is_object())
        return nullptr;
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& name = it.key(); // the key stored in the node, not a copy
        bool isKnown = false;
        for (std::string_view k : known)
            isKnown = isKnown || name == k;
        if (!isKnown)
            return &name;
    }
    return nullptr;
}

} // namespace engine::detail
