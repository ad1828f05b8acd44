#pragma once
// Where saves and preferences live on this machine.

#include <filesystem>
#include <optional>

namespace engine {

// The first of: the command-line override, $PLUMBROOK_DATA_DIR, $XDG_DATA_HOME/plumbrook,
// $HOME/.local/share/plumbrook, ./plumbrook-data. Empty values count as unset, and a relative
// $XDG_DATA_HOME is ignored as the XDG base directory rules require. Nothing is created.
std::filesystem::path ResolveDataDirectory(const std::optional<std::filesystem::path>& commandLineOverride);

} // namespace engine
