#pragma once
// Owns every data asset and template of the content folder for the whole run.
//
// Content files are JSON with a "format" and a "version":
//   plumbrook.asset     {"type": "IntVariable", "id": "room_price", "resource": "optional/path", "fields":
//   {...}} plumbrook.template  {"id": "customer", "root": {object}} plumbrook.project   {"tags": [...],
//   "layers": {"8": "PaintableRenderer"}, "collisionMatrix": {...}}
//                       (the other sections are read by the modules that register them with the
//                       type registry: the matrix by physics, engine/physics/CollisionLayers.h)
//   plumbrook.scene     loaded by SceneLoader, listed here for the tools
// Other files are read by the loader registered for their extension (AssetLoaders.h), if any.
// Loading builds every asset first, then reads all fields (so assets may reference each other),
// then runs every OnAfterLoad. Problems are logged one line each and loading goes on; of two files
// with the same id (or resource path) the first in path order is kept.

#include "engine/content/Asset.h"
#include "engine/content/AssetLoaders.h"
#include "engine/content/Template.h"
#include "engine/content/TypeRegistry.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct ContentReport {
    size_t files = 0;
    std::vector<std::string> errors;
};

class AssetDatabase {
public:
    explicit AssetDatabase(const TypeRegistry& types = TypeRegistry::Global(),
                           const AssetLoaderRegistry& loaders = AssetLoaderRegistry::Global());
    ~AssetDatabase();
    AssetDatabase(const AssetDatabase&) = delete;
    AssetDatabase& operator=(const AssetDatabase&) = delete;

    // The database that resource lookups use: the last one made current, or the first one created.
    static AssetDatabase* Current();
    void MakeCurrent();
    // Makes database the current one and gives back the previous (a host switching to its own).
    static AssetDatabase* ExchangeCurrent(AssetDatabase* database);

    ContentReport LoadDirectory(const std::filesystem::path& root, bool quiet = false);

    Object* Find(std::string_view id) const;
    template <class T> T* Find(std::string_view id) const { return dynamic_cast<T*>(Find(id)); }
    Object* FindResource(std::string_view resourcePath) const;
    template <class T> T* LoadResource(std::string_view resourcePath) const {
        return dynamic_cast<T*>(FindResource(resourcePath));
    }
    const Template* FindTemplate(std::string_view id) const { return Find<Template>(id); }
    // A loaded file by its file name ("lit.frag"); the first in path order of files named alike.
    FileAsset* FindFile(std::string_view fileName) const;
    template <class T> T* FindFile(std::string_view fileName) const {
        return dynamic_cast<T*>(FindFile(fileName));
    }

    // Adds an asset made in code (tests, tools). Its OnAfterLoad runs at once.
    template <class T> T& Create(std::string id, std::string resourcePath = {}) {
        auto asset = std::make_unique<T>();
        T& made = *asset;
        Add(std::move(asset), std::move(id), std::move(resourcePath), {}, {});
        made.OnAfterLoad();
        return made;
    }

    struct Entry {
        std::unique_ptr<Asset> asset;
        std::string id;
        std::string resource;
        std::filesystem::path file;
        Json document; // the file as loaded, for tools that write fields back
    };
    const std::vector<std::unique_ptr<Entry>>& entries() const { return m_entries; }
    const std::vector<std::filesystem::path>& sceneFiles() const { return m_sceneFiles; }
    const TypeRegistry& types() const { return m_types; }

private:
    Entry* Add(std::unique_ptr<Asset> asset, std::string id, std::string resource, std::filesystem::path file,
               Json document);
    void LoadFile(const std::filesystem::path& file, const std::string& label, ContentReport& report,
                  bool quiet, std::vector<Entry*>& needFields);
    void LoadWithLoader(const AssetLoaderRegistry::Loader& loader, const std::filesystem::path& file,
                        const std::string& label, ContentReport& report, bool quiet);
    void LoadProject(const Json& document, const std::function<void(const std::string&)>& fail);
    static std::string Describe(const Entry& entry);

    const TypeRegistry& m_types;
    const AssetLoaderRegistry& m_loaders;
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::unordered_map<std::string, Entry*> m_byId;
    std::unordered_map<std::string, Entry*> m_byResource;
    std::unordered_map<std::string, FileAsset*> m_byFileName;
    std::vector<std::filesystem::path> m_sceneFiles;
};

} // namespace engine
