/*
 * Turns a content folder into live assets and answers lookups by id, resource path or file name.
 * LoadDirectory collects and sorts the paths, then sends each one to LoadFile or LoadWithLoader,
 * which both store through Add. JSON assets are built first and queued, so their fields are read
 * only once every id can be resolved, and their OnAfterLoad runs after that. Entries own the
 * assets, while the lookup maps hold plain pointers into them. Problems go into the ContentReport
 * and loading carries on with the next file.
 */
#include "engine/content/AssetDatabase.h"

#include "engine/content/JsonMembers.h"
#include "engine/core/Log.h"
#include "engine/core/Tags.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <functional>
#include <utility>

namespace engine {
namespace {

// Returned by reference so that callers can assign the pointer as well as read it.
AssetDatabase*& CurrentDatabase() {
    static AssetDatabase* current = nullptr;
    return current;
}

constexpr int kContentVersion = 1;

using detail::FindMember;

} // namespace

AssetDatabase::AssetDatabase(const TypeRegistry& types, const AssetLoaderRegistry& loaders)
    : m_types(types), m_loaders(loaders) {
    // Only the first database claims the slot by itself; one created while another is current has
    // to call MakeCurrent.
    if (!CurrentDatabase())
        CurrentDatabase() = this;
}

AssetDatabase::~AssetDatabase() {
    // A database that is not current leaves the slot alone. When the current one goes, no other
    // living database takes over, so Current gives null until one is made current or a new one is
    // created.
    if (CurrentDatabase() == this)
        CurrentDatabase() = nullptr;
}

AssetDatabase* AssetDatabase::Current() {
    return CurrentDatabase();
}
void AssetDatabase::MakeCurrent() {
    CurrentDatabase() = this;
}
AssetDatabase* AssetDatabase::ExchangeCurrent(AssetDatabase* database) {
    return std::exchange(CurrentDatabase(), database);
}

Object* AssetDatabase::Find(std::string_view id) const {
    // The map is keyed by std::string with the default hash, which cannot look up a string_view
    // directly, hence the temporary.
    auto it = m_byId.find(std::string(id));
    return it == m_byId.end() ? nullptr : it->second->asset.get();
}

Object* AssetDatabase::FindResource(std::string_view resourcePath) const {
    auto it = m_byResource.find(std::string(resourcePath));
    return it == m_byResource.end() ? nullptr : it->second->asset.get();
}

// Takes ownership and indexes the asset. An id or resource already in the maps is overwritten
// without a message, so the loading methods check for duplicates before they call this.
AssetDatabase::Entry* AssetDatabase::Add(std::unique_ptr<Asset> asset, std::string id, std::string resource,
                                         std::filesystem::path file, Json document) {
    auto entry = std::make_unique<Entry>();
    asset->SetContentId(id);
    // An asset without a name of its own is named after its id; this has to come before id is
    // moved into the entry.
    if (asset->name().empty())
        asset->SetName(id);
    entry->asset = std::move(asset);
    entry->id = std::move(id);
    entry->resource = std::move(resource);
    entry->file = std::move(file);
    entry->document = std::move(document);
    // The entry is allocated on its own, so this pointer stays valid in the maps and in needFields
    // while m_entries grows.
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
    // The error_code overloads report a missing or unreadable folder through error instead of
    // throwing. The walk then stops, and the files found up to that point are still loaded.
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error))
        if (it->is_regular_file() && (it->path().extension() == ".json" || m_loaders.ForFile(it->path())))
            files.push_back(it->path());
    if (error) {
        std::string line = root.string() + ": content folder cannot be read: " + error.message();
        if (!quiet)
            Log::Error(line);
        report.errors.push_back(line);
    }
    // Directory iteration has no defined order. Sorting makes the outcome repeatable and decides
    // which of two files with the same id wins: the first in path order.
    std::sort(files.begin(), files.end());

    std::vector<Entry*> needFields;
    for (const auto& file : files) {
        const std::string label = std::filesystem::relative(file, root).generic_string();
        if (file.extension() == ".json")
            LoadFile(file, label, report, quiet, needFields);
        else
            LoadWithLoader(*m_loaders.ForFile(file), file, label, report, quiet);
    }

    // References resolve by id only. Files read by a loader can be referenced too, because their
    // relative path is their id.
    auto resolve = [this](std::string_view id) { return Find(id); };
    for (Entry* entry : needFields) {
        ReadContext context(std::filesystem::relative(entry->file, root).generic_string(), resolve);
        context.SetQuiet(quiet);
        const TypeInfo* type = m_types.OfObject(*entry->asset);
        // Without a "fields" member the asset keeps its defaults and still gets its OnAfterLoad.
        if (auto fields = entry->document.find("fields"); fields != entry->document.end()) {
            ReadContext::Scope scope(context, "fields");
            ReadObjectFields(*type, *entry->asset, *fields, context);
        }
        report.errors.insert(report.errors.end(), context.errors().begin(), context.errors().end());
    }
    // A separate pass, so that one asset's hook can rely on the fields of the others having been
    // read.
    for (Entry* entry : needFields)
        entry->asset->OnAfterLoad();
    return report;
}

void AssetDatabase::LoadFile(const std::filesystem::path& file, const std::string& label,
                             ContentReport& report, bool quiet, std::vector<Entry*>& needFields) {
    auto fail = [&](const std::string& problem) {
        std::string line = label + ": " + problem;
        if (!quiet)
            Log::Error(line);
        report.errors.push_back(std::move(line));
    };
    JsonError jsonError;
    std::optional<Json> document = LoadJsonFile(file, jsonError);
    // Counted before any check, so files that fail are part of the total.
    ++report.files;
    if (!document) {
        fail(jsonError.message);
        return;
    }
    const Json* formatNode = FindMember(*document, "format");
    if (!formatNode || !formatNode->is_string()) {
        fail("not a content file (no \"format\")");
        return;
    }
    const std::string format = formatNode->get<std::string>();
    const Json* version = FindMember(*document, "version");
    // The version must be a JSON integer: 1 passes, while 1.0 and "1" are refused.
    if (!version || !version->is_number_integer() || version->get<int64_t>() != kContentVersion) {
        fail("unsupported version (expected " + std::to_string(kContentVersion) + ")");
        return;
    }
    if (format == "plumbrook.scene") {
        m_sceneFiles.push_back(file);
        return;
    }
    if (format == "plumbrook.project") {
        LoadProject(*document, fail);
        return;
    }
    if (format != "plumbrook.template" && format != "plumbrook.asset") {
        fail("unknown format '" + format + "'");
        return;
    }
    const bool isTemplate = format == "plumbrook.template";
    const std::string* unknown =
        isTemplate ? detail::FirstUnknownMember(*document, {"format", "version", "id", "root"})
                   : detail::FirstUnknownMember(*document,
                                                {"format", "version", "type", "id", "resource", "fields"});
    // Reported but not fatal: a misspelt member costs an error line and the file still loads.
    if (unknown)
        fail(*unknown + ": unknown member '" + *unknown + "'");
    const Json* idNode = FindMember(*document, "id");
    if (!idNode || !idNode->is_string() || idNode->get<std::string>().empty()) {
        fail("missing \"id\"");
        return;
    }
    std::string id = idNode->get<std::string>();
    if (auto used = m_byId.find(id); used != m_byId.end()) {
        fail("id '" + id + "' is already used by " + Describe(*used->second));
        return;
    }
    if (isTemplate) {
        const Json* root = FindMember(*document, "root");
        if (!root || !root->is_object()) {
            fail("template has no \"root\" object");
            return;
        }
        // The template gets its own copy of the root, since the entry keeps the whole document and
        // root points into it.
        Json copy = *root;
        Add(std::make_unique<Template>(std::move(copy), label, *this), id, {}, file, std::move(*document));
        return;
    }
    const Json* typeNode = FindMember(*document, "type");
    const TypeInfo* type =
        typeNode && typeNode->is_string() ? m_types.Find(typeNode->get<std::string>()) : nullptr;
    // A registered type that has no createAsset is refused just like an unregistered name.
    if (!type || !type->createAsset) {
        fail("unknown asset type " + (typeNode && typeNode->is_string()
                                          ? "'" + typeNode->get<std::string>() + "'"
                                          : std::string("(none)")));
        return;
    }
    // A bad or taken resource path does not reject the asset. It is added with an empty resource
    // and can be found by id alone.
    std::string resource;
    if (const Json* resourceNode = FindMember(*document, "resource")) {
        if (!resourceNode->is_string())
            fail("resource: expected a text, found " + detail::DescribeJson(*resourceNode));
        else if (auto used = m_byResource.find(resourceNode->get<std::string>()); used != m_byResource.end())
            fail("resource: '" + used->first + "' is already used by " + Describe(*used->second));
        else
            resource = resourceNode->get<std::string>();
    }
    // The document is moved last, because the type and resource nodes above point into it. Fields
    // wait for LoadDirectory's second pass, when every asset exists.
    needFields.push_back(
        Add(type->createAsset(), std::move(id), std::move(resource), file, std::move(*document)));
}

FileAsset* AssetDatabase::FindFile(std::string_view fileName) const {
    auto it = m_byFileName.find(std::string(fileName));
    return it == m_byFileName.end() ? nullptr : it->second;
}

void AssetDatabase::LoadWithLoader(const AssetLoaderRegistry::Loader& loader,
                                   const std::filesystem::path& file, const std::string& label,
                                   ContentReport& report, bool quiet) {
    ++report.files;
    std::string problem;
    std::unique_ptr<FileAsset> asset;
    // A loader that throws is treated like one that returns null: the exception's text becomes the
    // problem and the other files still load.
    try {
        asset = loader.load(file, problem);
    } catch (const std::exception& e) {
        problem = e.what();
    }
    // The label will serve as both id and resource path, so it must be free in both maps.
    const Entry* holder = nullptr;
    if (auto byId = m_byId.find(label); byId != m_byId.end())
        holder = byId->second;
    else if (auto byResource = m_byResource.find(label); byResource != m_byResource.end())
        holder = byResource->second;
    if (!asset || holder) {
        std::string line =
            label + ": " +
            (asset ? "path is already used by " + Describe(*holder)
                   : loader.kind + " not loaded: " + (problem.empty() ? "unreadable" : problem));
        if (!quiet)
            Log::Error(line);
        report.errors.push_back(std::move(line));
        return;
    }
    asset->m_path = label;
    // Set before Add, which would otherwise name the asset after its whole path: "lit.frag" rather
    // than "shaders/lit.frag".
    if (asset->name().empty())
        asset->SetName(file.filename().string());
    // Ownership moves into the entry, but the object stays where it is, so this reference remains
    // good.
    FileAsset& added = *asset;
    Add(std::move(asset), label, label, file, Json());
    // emplace leaves an existing key untouched, so the first file in path order keeps the name.
    m_byFileName.emplace(file.filename().string(), &added);
    // There are no JSON fields to wait for, so the hook runs at once.
    added.OnAfterLoad();
}

void AssetDatabase::LoadProject(const Json& document, const std::function<void(const std::string&)>& fail) {
    if (const Json* tags = FindMember(document, "tags")) {
        if (!tags->is_array())
            fail("tags: expected an array of texts, found " + detail::DescribeJson(*tags));
        // fail only reports and does not leave the method, so the loop condition tests for an
        // array again.
        for (size_t i = 0; tags->is_array() && i < tags->size(); ++i) {
            if ((*tags)[i].is_string())
                TagRegistry::Global().Add((*tags)[i].get<std::string>());
            else
                fail("tags[" + std::to_string(i) + "]: expected a text, found " +
                     detail::DescribeJson((*tags)[i]));
        }
    }
    const Json* layers = FindMember(document, "layers");
    if (layers && !layers->is_object())
        fail("layers: expected an object of layer names by number, found " + detail::DescribeJson(*layers));
    if (layers && layers->is_object()) {
        for (auto it = layers->begin(); it != layers->end(); ++it) {
            const std::string& number = it.key();
            int layer = -1;
            auto [end, problem] = std::from_chars(number.data(), number.data() + number.size(), layer);
            // The whole key must be a number. "8" gives 8, but "8x" stops before the end and goes
            // back to -1.
            if (problem != std::errc() || end != number.data() + number.size())
                layer = -1;
            // A name that is not a text is reported without Define being called.
            if (!it->is_string() || !LayerRegistry::Global().Define(layer, it->get<std::string>()))
                fail("layers." + number + ": cannot define layer " + number);
        }
    }
    // Sections registered by other modules are read here, with the same fail callback; those
    // missing from the document are skipped.
    for (const ProjectSection& section : m_types.projectSections())
        if (const Json* member = FindMember(document, section.name.c_str()))
            section.read(*member, fail);
}

std::string AssetDatabase::Describe(const Entry& entry) {
    // An empty path marks an asset added through Create, which has no file to name.
    return entry.file.empty() ? "'" + entry.id + "' made in code" : entry.file.filename().string();
}

} // namespace engine
