#pragma once
// The stores of the running game: one preference store and one folder of per-object save files,
// both under the data directory. The app installs them at start-up, tests install their own with
// ScopedStorage; until then the default data directory is used.

#include <filesystem>
#include <memory>

namespace engine {

class PreferenceStore;
class SaveFileStore;

PreferenceStore& Preferences();
SaveFileStore& SaveFiles();

// Installs stores rooted at dataDirectory ("preferences.json" and "saves/") for its lifetime and
// puts the previous ones back afterwards.
class ScopedStorage {
public:
    explicit ScopedStorage(const std::filesystem::path& dataDirectory);
    ~ScopedStorage();
    ScopedStorage(const ScopedStorage&) = delete;
    ScopedStorage& operator=(const ScopedStorage&) = delete;

private:
    std::unique_ptr<PreferenceStore> m_preferences;
    std::unique_ptr<SaveFileStore> m_saves;
    PreferenceStore* m_previousPreferences;
    SaveFileStore* m_previousSaves;
};

} // namespace engine
