#pragma once
// Where saves and preferences live on this machine.

#include <filesystem>
#include <optional>

namespace engine {

// The first of: the command-line override, $PLUMBROOK_DATA_DIR, $XDG_DATA_HOME/plumbrook,
// $HOME/.local/share/plumbrook, ./plumbrook-data. Empty values count as unset, and a relative
// $XDG_DATA_HOME is ignored as the XDG base directory rules require. Nothing is created.
std::filesystem::path ResolveDataDirectory(const std::optional<std::filesystem::path>& commandLineOverride);

// A new empty folder in the system's temporary directory, removed with everything in it when this
// goes: for runs that must neither read nor touch a player's progress. path() is empty when none
// could be made.
class TemporaryDataDirectory {
public:
    explicit TemporaryDataDirectory(const char* prefix);
    ~TemporaryDataDirectory();
    TemporaryDataDirectory(const TemporaryDataDirectory&) = delete;
    TemporaryDataDirectory& operator=(const TemporaryDataDirectory&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace engine
