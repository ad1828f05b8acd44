/*
 * Keeps a list of loaders keyed by file extension and reads whole files for them. Register and
 * ForFile pass extensions through the same lower-casing, so a lookup ignores case. Each extension
 * has at most one entry, and a linear scan finds it.
 */
#include "engine/content/AssetLoaders.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative char values.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

} // namespace

AssetLoaderRegistry& AssetLoaderRegistry::Global() {
    static AssetLoaderRegistry registry;
    return registry;
}

void AssetLoaderRegistry::Register(std::string_view extension, std::string kind, Load load) {
    std::string key = Lowered(extension);
    // path::extension() includes the dot, so "OGG" must be stored as ".ogg" to match.
    if (key.empty() || key.front() != '.')
        key.insert(key.begin(), '.');
    for (Loader& loader : m_loaders)
        if (loader.extension == key) {
            loader = {std::move(key), std::move(kind), std::move(load)};
            return;
        }
    // Growing the vector can move its elements, so a pointer from ForFile must not be kept across
    // a Register call.
    m_loaders.push_back({std::move(key), std::move(kind), std::move(load)});
}

const AssetLoaderRegistry::Loader* AssetLoaderRegistry::ForFile(const std::filesystem::path& file) const {
    const std::string extension = Lowered(file.extension().string());
    for (const Loader& loader : m_loaders)
        if (loader.extension == extension)
            return &loader;
    return nullptr;
}

bool ReadFileBytes(const std::filesystem::path& file, std::string& bytes, std::string& problem) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = "cannot be opened";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end does not set bad(), so an empty file succeeds with empty bytes.
    if (in.bad()) {
        problem = "cannot be read";
        return false;
    }
    return true;
}

} // namespace engine
