/*
 * Turns each AssetFile into one JSON document named after its id and loads the whole folder into a
 * new database. Writing an id again replaces its file and leaves the others in place, and a loaded
 * database has to be made anew to see that change.
 */
#pragma once
// Writes a tiny content folder of data assets and loads it the way the game does.

#include "engine/content/AssetDatabase.h"
#include "engine/core/Json.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace datatest {

struct AssetFile {
    std::string type;
    std::string id;
    engine::Json fields;
};

inline void WriteAssets(const std::filesystem::path& folder, const std::vector<AssetFile>& assets) {
    std::filesystem::create_directories(folder);
    for (const AssetFile& asset : assets) {
        engine::Json document = {{"format", "plumbrook.asset"},
                                 {"version", 1},
                                 {"type", asset.type},
                                 {"id", asset.id},
                                 {"fields", asset.fields}};
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the folder is loaded.
        std::ofstream(folder / (asset.id + ".json")) << document.dump(2);
    }
}

inline std::unique_ptr<engine::AssetDatabase> LoadAssets(const std::filesystem::path& folder) {
    auto database = std::make_unique<engine::AssetDatabase>();
    database->LoadDirectory(folder);
    return database;
}

} // namespace datatest
