#include "engine/storage/SaveFiles.h"

#include "engine/core/Log.h"

#include <string>

namespace engine {
namespace {

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsWellFormedPrefix(std::string_view prefix) {
    if (prefix.empty() || !IsLetter(prefix.front()))
        return false;
    for (char c : prefix)
        if (!IsLetter(c) && !IsDigit(c) && c != '_')
            return false;
    return true;
}

// Why the path is refused, or empty when it is acceptable.
std::string RefusalReason(std::string_view relativePath) {
    if (relativePath.empty())
        return "it is empty";
    if (relativePath.front() == '/')
        return "it is absolute";
    const size_t slash = relativePath.find('/');
    if (slash == std::string_view::npos)
        return "it has no folder prefix";
    if (!IsWellFormedPrefix(relativePath.substr(0, slash)))
        return "the folder prefix must be a letter followed by letters, digits or underscores";
    const std::string_view id = relativePath.substr(slash + 1);
    if (id.empty())
        return "the asset id is empty";
    if (!IsWellFormedGuid(id))
        return "the asset id is not a GUID (8-4-4-4-12 hex digits)";
    return {};
}

// The path as it can safely appear inside one log line: quoted, control bytes escaped, length capped.
std::string Quoted(std::string_view text) {
    constexpr size_t kMaxShown = 120;
    std::string quoted = "\"";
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

std::string ToLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

} // namespace

bool IsWellFormedGuid(std::string_view text) {
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != '-' : !IsHexDigit(text[i]))
            return false;
    }
    return true;
}

SaveFile::SaveFile(DurableJsonFile file) : m_file(std::move(file)), m_entries(m_file->Load()) {}

bool SaveFile::GetBool(std::string_view key, bool defaultValue) const {
    return ValueOr(m_entries, key, defaultValue);
}

int32_t SaveFile::GetInt(std::string_view key, int32_t defaultValue) const {
    return ValueOr(m_entries, key, defaultValue);
}

void SaveFile::SetBool(std::string_view key, bool value) {
    if (IsValid())
        m_entries.insert_or_assign(std::string(key), value);
}

void SaveFile::SetInt(std::string_view key, int32_t value) {
    if (IsValid())
        m_entries.insert_or_assign(std::string(key), value);
}

bool SaveFile::Commit() {
    return IsValid() && m_file->Save(m_entries);
}

SaveFileStore::SaveFileStore(std::filesystem::path rootDirectory)
    : m_root(std::move(rootDirectory)), m_failures(std::make_shared<WriteFailureLog>()) {}

SaveFile SaveFileStore::Open(std::string_view relativePath) {
    if (const std::string reason = RefusalReason(relativePath); !reason.empty()) {
        Log::Error("save file path " + Quoted(relativePath) + " refused: " + reason);
        return SaveFile();
    }
    const size_t slash = relativePath.find('/');
    const std::filesystem::path file =
        m_root / relativePath.substr(0, slash) / (ToLower(relativePath.substr(slash + 1)) + ".json");
    return SaveFile(DurableJsonFile(file, kSaveFileFormat, m_failures));
}

} // namespace engine
