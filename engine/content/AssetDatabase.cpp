#include "engine/content/AssetDatabase.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Tags.h"

namespace engine {
namespace {

AssetDatabase*& CurrentDatabase() {
    static AssetDatabase* current = nullptr;
    return current;
}

constexpr int kContentVersion = 1;

} // namespace

AssetDatabase::AssetDatabase(const TypeRegistry& types) : m_types(types) {
    if (!CurrentDatabase())
        CurrentDatabase() = this;
}

AssetDatabase::~AssetDatabase() {
    if (CurrentDatabase() == this)
        CurrentDatabase() = nullptr;
}

AssetDatabase* AssetDatabase::Current() { return CurrentDatabase(); }
void AssetDatabase::MakeCurrent() { CurrentDatabase() = this; }

Object* AssetDatabase::Find(std::string_view id) const {
    auto it = m_byId.find(std::string(id));
    return it == m_byId.end() ? nullptr : it->second->asset.get();
}

Object* AssetDatabase::FindResource(std::string_view resourcePath) const {
    auto it = m_byResource.find(std::string(resourcePath));
    return it == m_byResource.end() ? nullptr : it->second->asset.get();
}

AssetDatabase::Entry* AssetDatabase::Add(std::unique_ptr<Asset> asset, std::string id, std::string resource,
                                         std::filesystem::path file, Json document) {
    auto entry = std::make_unique<Entry>();
    asset->SetContentId(id);
    if (asset->name().empty())
        asset->SetName(id);
    entry->asset = std::move(asset);
    entry->id = std::move(id);
    entry->resource = std::move(resource);
    entry->file = std::move(file);
    entry->document = std::move(document);
    Entry* added = entry.get();
    m_byId[added->id] = added;
    if (!added->resource.empty())
        m_byResource[added->resource] = added;
    m_entries.push_back(std::move(entry));
    return added;
}

ContentReport AssetDatabase::LoadDirectory(const std::filesystem::path& root, bool quiet) {
    ContentReport report;
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file() && it->path().extension() == ".json")
            files.push_back(it->path());
    if (error) {
        std::string line = root.string() + ": content folder cannot be read: " + error.message();
        if (!quiet)
            Log::Error(line);
        report.errors.push_back(line);
    }
    std::sort(files.begin(), files.end());

    std::vector<Entry*> needFields;
    for (const auto& file : files)
        LoadFile(file, std::filesystem::relative(file, root).generic_string(), report, quiet, needFields);

    auto resolve = [this](std::string_view id) { return Find(id); };
    for (Entry* entry : needFields) {
        ReadContext context(std::filesystem::relative(entry->file, root).generic_string(), resolve);
        context.SetQuiet(quiet);
        const TypeInfo* type = m_types.OfObject(*entry->asset);
        if (auto fields = entry->document.find("fields"); fields != entry->document.end()) {
            ReadContext::Scope scope(context, "fields");
            ReadObjectFields(*type, *entry->asset, *fields, context);
        }
        report.errors.insert(report.errors.end(), context.errors().begin(), context.errors().end());
    }
    for (Entry* entry : needFields)
        entry->asset->OnAfterLoad();
    return report;
}

void AssetDatabase::LoadFile(const std::filesystem::path& file, const std::string& label, ContentReport& report,
                             bool quiet, std::vector<Entry*>& needFields) {
    auto fail = [&](const std::string& problem) {
        std::string line = label + ": " + problem;
        if (!quiet)
            Log::Error(line);
        report.errors.push_back(std::move(line));
    };
    JsonError jsonError;
    std::optional<Json> document = LoadJsonFile(file, jsonError);
    ++report.files;
    if (!document) {
        fail(jsonError.message);
        return;
    }
    if (!document->is_object() || !(*document)["format"].is_string()) {
        fail("not a content file (no \"format\")");
        return;
    }
    const std::string format = (*document)["format"].get<std::string>();
    if (!(*document)["version"].is_number_integer() || (*document)["version"].get<int>() != kContentVersion) {
        fail("unsupported version (expected " + std::to_string(kContentVersion) + ")");
        return;
    }
    if (format == "plumbrook.scene") {
        m_sceneFiles.push_back(file);
        return;
    }
    if (format == "plumbrook.project") {
        if (auto tags = document->find("tags"); tags != document->end() && tags->is_array())
            for (const Json& tag : *tags)
                if (tag.is_string())
                    TagRegistry::Global().Add(tag.get<std::string>());
        auto layers = document->find("layers");
        if (layers == document->end() || !layers->is_object())
            return;
        for (const auto& [number, name] : layers->items()) {
            int layer = -1;
            try {
                layer = std::stoi(number);
            } catch (const std::exception&) {
            }
            if (!name.is_string() || !LayerRegistry::Global().Define(layer, name.get<std::string>()))
                fail("layers." + number + ": cannot define layer " + number);
        }
        return;
    }
    const Json& idNode = (*document)["id"];
    if (!idNode.is_string() || idNode.get<std::string>().empty()) {
        fail("missing \"id\"");
        return;
    }
    std::string id = idNode.get<std::string>();
    if (m_byId.count(id)) {
        fail("id '" + id + "' is already used by " + m_byId[id]->file.filename().string());
        return;
    }
    if (format == "plumbrook.template") {
        if (!(*document)["root"].is_object()) {
            fail("template has no \"root\" object");
            return;
        }
        Json root = (*document)["root"];
        Add(std::make_unique<Template>(std::move(root), label, *this), id, {}, file, std::move(*document));
        return;
    }
    if (format != "plumbrook.asset") {
        fail("unknown format '" + format + "'");
        return;
    }
    const Json& typeNode = (*document)["type"];
    const TypeInfo* type = typeNode.is_string() ? m_types.Find(typeNode.get<std::string>()) : nullptr;
    if (!type || !type->createAsset) {
        fail("unknown asset type " + (typeNode.is_string() ? "'" + typeNode.get<std::string>() + "'" : "(none)"));
        return;
    }
    std::string resource = document->value("resource", std::string());
    needFields.push_back(Add(type->createAsset(), std::move(id), std::move(resource), file, std::move(*document)));
}

} // namespace engine
