#pragma once
// Player preferences: a flat map of int, float and text values under text keys, kept in one file.
// Values live in memory; the Storage that owns the store writes them behind, at most once per
// frame when something changed, and at every explicit save, pause and quit.

#include "engine/storage/DurableJsonFile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

inline constexpr FileFormat kPreferencesFormat{"plumbrook.preferences", 1};
inline constexpr std::string_view kPreferencesFileName = "preferences.json";

class PreferenceStore {
public:
    // A key holding another type reads as the default.
    int32_t GetInt(std::string_view key, int32_t defaultValue) const;
    float GetFloat(std::string_view key, float defaultValue) const;
    std::string GetString(std::string_view key, std::string_view defaultValue) const;

    // Changes are kept in memory and never fail; a key that is not valid UTF-8 is refused with one
    // log line. An unchanged value leaves nothing to write. Allocation-free for an existing key.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);

    bool HasKey(std::string_view key) const;
    // The entry under the key whatever its type, or null; for callers that check what was stored.
    const StoredValue* Find(std::string_view key) const;
    // Whether something changed since the last write reached the disk.
    bool HasChanges() const { return m_changed; }
    std::filesystem::path File() const { return m_file.File(); }

private:
    friend class Storage;
    // Reads root/preferences.json once; a missing or damaged file leaves every key at its default.
    explicit PreferenceStore(const std::filesystem::path& root);
    void Set(std::string_view key, StoredValue value);

    DurableJsonFile m_file;
    StoredEntries m_entries;
    bool m_changed = false;
};

} // namespace engine
