#pragma once
// A template: the description of an object tree (with components and field values) that can be
// instantiated any number of times, each time with fresh ids. Loaded from a "plumbrook.template" file.

#include <string>

#include "engine/content/Asset.h"
#include "engine/core/Json.h"

namespace engine {

class AssetDatabase;

class Template final : public Asset {
public:
    Template(Json root, std::string file, const AssetDatabase& database)
        : m_root(std::move(root)), m_file(std::move(file)), m_database(&database) {}

    const Json& root() const { return m_root; }
    const std::string& file() const { return m_file; }
    const AssetDatabase& database() const { return *m_database; }
    // Counts instantiations so that every instance gets ids of its own.
    uint64_t NextInstanceNumber() const { return ++m_instances; }

private:
    Json m_root;
    std::string m_file;
    const AssetDatabase* m_database;
    mutable uint64_t m_instances = 0;
};

} // namespace engine
