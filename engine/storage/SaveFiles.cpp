/*
 * Turns checked paths into in-memory documents that handles share. Open refuses a bad path, brings
 * a good one to a single spelling and looks it up in m_documents, reading the disk only for a
 * document not yet there. Handles change the entries and raise the changed flag, and Commit passes
 * control to the owning Storage, whose Flush does the writing. A handle without a document answers
 * with defaults and ignores changes.
 */
#include "engine/storage/SaveFiles.h"

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"

#include <string>

namespace engine {
namespace {

// Plain ASCII ranges, so the answer does not vary with the locale as isalpha may.
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Without dots or slashes a prefix can be neither ".." nor a nested path, so it names one folder
// directly below the saves folder.
bool IsWellFormedPrefix(std::string_view prefix) {
    if (prefix.empty() || prefix.size() > kMaxSavePrefixLength || !IsLetter(prefix.front()))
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
    // Only the first slash splits the path. In "door/a/b" the id becomes "a/b", which the GUID
    // check then refuses.
    const size_t slash = relativePath.find('/');
    if (slash == std::string_view::npos)
        return "it has no folder prefix";
    if (!IsWellFormedPrefix(relativePath.substr(0, slash)))
        return "the folder prefix must be a letter followed by at most " +
               std::to_string(kMaxSavePrefixLength - 1) + " letters, digits or underscores";
    const std::string_view id = relativePath.substr(slash + 1);
    if (id.empty())
        return "the asset id is empty";
    if (!IsWellFormedGuid(id))
        return "the asset id is not a GUID (8-4-4-4-12 hex digits)";
    return {};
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
        // Groups of 8, 4, 4, 4 and 12 digits put the first hyphen at 8, the next at 8 + 1 + 4 =
        // 13, then 18 and 23; 23 + 1 + 12 gives 36 characters.
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphen ? text[i] != '-' : !IsHexDigit(text[i]))
            return false;
    }
    return true;
}

bool SaveFile::GetBool(std::string_view key, bool defaultValue) const {
    return m_document ? ValueOr(m_document->entries, key, defaultValue) : defaultValue;
}

int32_t SaveFile::GetInt(std::string_view key, int32_t defaultValue) const {
    return m_document ? ValueOr(m_document->entries, key, defaultValue) : defaultValue;
}

void SaveFile::SetBool(std::string_view key, bool value) {
    if (m_document)
        m_document->changed = AssignValue(m_document->entries, key, value) || m_document->changed;
}

void SaveFile::SetInt(std::string_view key, int32_t value) {
    if (m_document)
        m_document->changed = AssignValue(m_document->entries, key, value) || m_document->changed;
}

bool SaveFile::Commit() {
    if (!m_document || !m_document->owner)
        return false;
    // Raised first so that an unchanged file is written too. It must be lowered again after Flush
    // for the commit to count as done.
    m_document->changed = true;
    return m_document->owner->Flush() && !m_document->changed;
}

void SaveFile::WriteBehindFrom(Delegate<void(SaveFile&)> source) {
    if (m_document)
        m_document->source = source;
}

void SaveFile::StopWritingBehind() {
    if (m_document)
        m_document->source = {};
}

// m_root is built from the member because the parameter has already been moved from, so
// m_dataDirectory must stay declared first.
SaveFileStore::SaveFileStore(std::filesystem::path dataDirectory, Storage& owner)
    : m_dataDirectory(std::move(dataDirectory)), m_root(m_dataDirectory / kSavesFolderName), m_owner(&owner),
      m_failures(std::make_shared<WriteFailureLog>()) {}

SaveFile SaveFileStore::Open(std::string_view relativePath) {
    if (const std::string reason = RefusalReason(relativePath); !reason.empty()) {
        Log::Error("save file path " + QuotedForLog(relativePath) + " refused: " + reason);
        return SaveFile();
    }
    // The check above guarantees a slash, so find cannot return npos here.
    const size_t slash = relativePath.find('/');
    const std::string_view prefix = relativePath.substr(0, slash);
    std::string name = ToLower(relativePath.substr(slash + 1)) + ".json";
    // Built before name is moved into the document below.
    std::string key = std::string(prefix) + "/" + name;
    if (auto found = m_documents.find(key); found != m_documents.end())
        return SaveFile(found->second);
    auto document = std::make_shared<detail::SaveDocument>(detail::SaveDocument{
        DurableJsonFile(m_dataDirectory, std::filesystem::path(kSavesFolderName) / prefix, std::move(name),
                        kSaveFileFormat, m_failures),
        {},
        false,
        m_owner,
        {}});
    document->entries = document->file.Load();
    // The map holds its own reference, so unwritten changes survive when the last handle is gone.
    m_documents.emplace(std::move(key), document);
    return SaveFile(std::move(document));
}

} // namespace engine
