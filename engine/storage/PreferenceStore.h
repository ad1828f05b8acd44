#pragma once
// Player preferences: a flat map of int, float and text values under text keys, kept in one file.
// Every change is written at once, so nothing is lost when the game is killed rather than quit.

#include "engine/storage/DurableJsonFile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

inline constexpr FileFormat kPreferencesFormat{"plumbrook.preferences", 1};

class PreferenceStore {
public:
    // Reads the file once; a missing or damaged file leaves every key at its default.
    explicit PreferenceStore(std::filesystem::path file);

    // A key holding another type reads as the default.
    int32_t GetInt(std::string_view key, int32_t defaultValue) const;
    float GetFloat(std::string_view key, float defaultValue) const;
    std::string GetString(std::string_view key, std::string_view defaultValue) const;

    // Each change is kept in memory even when writing the file fails; failures are logged, not thrown.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);

    bool HasKey(std::string_view key) const;
    const std::filesystem::path& File() const;

private:
    void Set(std::string_view key, StoredValue value);

    DurableJsonFile m_file;
    StoredEntries m_entries;
};

} // namespace engine
