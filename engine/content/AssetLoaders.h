#pragma once
// Loaders for content files that are not content JSON: shaders, fonts, sounds, images. A subsystem
// registers one loader per file extension it reads (the renderer ".vert"/".frag"/".png", audio
// ".wav"/".ogg", the UI ".ttf"); AssetDatabase::LoadDirectory hands it every file of the content
// folder with that extension, in path order, and keeps what it makes.
//
// Such an asset is found by its path relative to the content folder ("shaders/lit.frag", through
// Find or FindResource) or by its file name ("lit.frag", through FindFile; of two files with the
// same name the first in path order answers). A loader that cannot read a file says why; that is
// one log line naming the file, and loading goes on without the asset.

#include "engine/content/Asset.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// An asset made from a file of its own.
class FileAsset : public Asset {
public:
    // The path relative to the content folder, with '/' separators.
    const std::string& path() const { return m_path; }

private:
    friend class AssetDatabase;
    std::string m_path;
};

class AssetLoaderRegistry {
public:
    // Null with `problem` set when the file cannot be used.
    using Load =
        std::function<std::unique_ptr<FileAsset>(const std::filesystem::path& file, std::string& problem)>;

    struct Loader {
        std::string extension; // lower case, with the dot: ".ogg"
        std::string kind;      // what it makes, for messages and tools: "Sound"
        Load load;
    };

    // The registry databases use unless given another; subsystems register into it at start-up.
    static AssetLoaderRegistry& Global();

    // A second loader for an extension replaces the first (a test's stand-in, a newer format).
    void Register(std::string_view extension, std::string kind, Load load);
    // By the file's extension, in any case; null when no loader reads it.
    const Loader* ForFile(const std::filesystem::path& file) const;
    const std::vector<Loader>& loaders() const { return m_loaders; }

private:
    std::vector<Loader> m_loaders;
};

// Reads a whole file; false with `problem` set when it cannot. For loaders.
bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes, std::string& problem);

} // namespace engine
