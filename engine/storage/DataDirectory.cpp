/*
 * Picks the data directory by trying sources in order and stopping at the first usable one,
 * without checking that it exists, and makes throwaway directories that are deleted with their
 * owner.
 */
#include "engine/storage/DataDirectory.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {
namespace {

std::optional<std::filesystem::path> FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    return std::filesystem::path(value);
}

} // namespace

std::filesystem::path ResolveDataDirectory(const std::optional<std::filesystem::path>& commandLineOverride) {
    if (commandLineOverride && !commandLineOverride->empty())
        return *commandLineOverride;
    if (std::optional<std::filesystem::path> dir = FromEnvironment("PLUMBROOK_DATA_DIR"))
        return *dir;
    // A relative value such as "data" fails the second condition and falls through to HOME, as if
    // the variable were unset.
    if (std::optional<std::filesystem::path> xdg = FromEnvironment("XDG_DATA_HOME");
        xdg && xdg->is_absolute())
        return *xdg / "plumbrook";
    if (std::optional<std::filesystem::path> home = FromEnvironment("HOME"))
        return *home / ".local" / "share" / "plumbrook";
    return std::filesystem::path(".") / "plumbrook-data";
}

TemporaryDataDirectory::TemporaryDataDirectory(const char* prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp replaces the six X's inside pattern itself and returns null on failure, which leaves
    // m_path empty.
    if (char* made = mkdtemp(pattern.data()))
        m_path = made;
}

TemporaryDataDirectory::~TemporaryDataDirectory() {
    // The error_code overload reports a failed removal here instead of throwing out of a
    // destructor.
    std::error_code ignored;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ignored);
}

} // namespace engine
