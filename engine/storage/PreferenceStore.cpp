/*
 * Keeps preferences in a map loaded once at construction and answers lookups from memory. The
 * setters meet in Set, which checks the key and raises m_changed if the map really changed.
 * Nothing here writes the file: Storage, a friend, seals m_entries and lowers and raises the flag
 * around its writes.
 */
#include "engine/storage/PreferenceStore.h"

#include "engine/core/Log.h"

namespace engine {

// m_entries is filled through m_file, so m_file must stay declared before it in the class.
PreferenceStore::PreferenceStore(const std::filesystem::path& root)
    : m_file(root, {}, std::string(kPreferencesFileName), kPreferencesFormat,
             std::make_shared<WriteFailureLog>()),
      m_entries(m_file.Load()) {}

int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    return ValueOr(m_entries, key, defaultValue);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    return ValueOr(m_entries, key, defaultValue);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    return ValueOr(m_entries, key, std::string(defaultValue));
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) {
    Set(key, value);
}
void PreferenceStore::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

// Deleting an absent key leaves m_changed alone, so it causes no write.
void PreferenceStore::DeleteKey(std::string_view key) {
    if (auto found = m_entries.find(key); found != m_entries.end()) {
        m_entries.erase(found);
        m_changed = true;
    }
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return m_entries.contains(key);
}

// The pointer leads into the store's own map and dies with the entry, for example at DeleteKey.
const StoredValue* PreferenceStore::Find(std::string_view key) const {
    auto found = m_entries.find(key);
    return found != m_entries.end() ? &found->second : nullptr;
}

void PreferenceStore::Set(std::string_view key, StoredValue value) {
    if (!IsValidUtf8(key)) {
        Log::Error("preference key " + QuotedForLog(key) + " refused: it is not valid UTF-8");
        return;
    }
    // AssignValue stands first because || would skip it once m_changed is true, and the second
    // change of a frame would be lost. The old flag is kept so that an unchanged value does not
    // hide an earlier change.
    m_changed = AssignValue(m_entries, key, std::move(value)) || m_changed;
}

} // namespace engine
