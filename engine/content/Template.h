#pragma once
// A template: the description of an object tree (with components and field values) that can be
// instantiated any number of times, each time with fresh ids. Loaded from a "plumbrook.template" file.

#include "engine/content/Asset.h"
#include "engine/core/Json.h"

#include <memory>
#include <string>

namespace engine {

class AssetDatabase;
namespace detail {
struct TemplatePlan;
}

class Template final : public Asset {
public:
    Template(Json root, std::string file, const AssetDatabase& database);
    ~Template() override;

    const Json& root() const { return m_root; }
    const std::string& file() const { return m_file; }
    const AssetDatabase& database() const { return *m_database; }
    // Counts instantiations so that every instance gets ids of its own.
    uint64_t NextInstanceNumber() const { return ++m_instances; }

    // The prepared form spawns build from; made by the first instantiation (see SceneLoader).
    detail::TemplatePlan* plan() const { return m_plan.get(); }
    detail::TemplatePlan& MakePlan() const;

private:
    Json m_root;
    std::string m_file;
    const AssetDatabase* m_database;
    mutable uint64_t m_instances = 0;
    mutable std::unique_ptr<detail::TemplatePlan> m_plan;
};

} // namespace engine
