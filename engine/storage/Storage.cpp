#include "engine/storage/Storage.h"

#include "engine/storage/DataDirectory.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SaveFiles.h"

namespace engine {
namespace {

struct Installed {
    PreferenceStore* preferences = nullptr;
    SaveFileStore* saves = nullptr;
};

Installed& Current() {
    static Installed installed;
    return installed;
}

// Used only when nothing was installed: the stores of the default data directory.
Installed& Fallback() {
    static std::filesystem::path root = ResolveDataDirectory(std::nullopt);
    static PreferenceStore preferences(root / "preferences.json");
    static SaveFileStore saves(root / "saves");
    static Installed fallback{&preferences, &saves};
    return fallback;
}

} // namespace

PreferenceStore& Preferences() {
    return Current().preferences ? *Current().preferences : *Fallback().preferences;
}

SaveFileStore& SaveFiles() {
    return Current().saves ? *Current().saves : *Fallback().saves;
}

ScopedStorage::ScopedStorage(const std::filesystem::path& dataDirectory)
    : m_preferences(std::make_unique<PreferenceStore>(dataDirectory / "preferences.json")),
      m_saves(std::make_unique<SaveFileStore>(dataDirectory / "saves")),
      m_previousPreferences(Current().preferences), m_previousSaves(Current().saves) {
    Current().preferences = m_preferences.get();
    Current().saves = m_saves.get();
}

ScopedStorage::~ScopedStorage() {
    Current().preferences = m_previousPreferences;
    Current().saves = m_previousSaves;
}

} // namespace engine
