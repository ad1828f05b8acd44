#pragma once
// Builds scene objects from content JSON: scene files and templates.
//
// An object node:
//   {"id": "room_a", "name": "Room A", "tag": "Untagged", "layer": "Default", "active": true,
//    "position": [x, y, z], "rotation": [pitch, yaw, roll] or [x, y, z, w], "scale": [x, y, z],
//    "components": [{"type": "ToiletRoom", "id": "optional", "fields": {...}}],
//    "children": [ ...object nodes... ]}
// A template instance node (in a scene, or inside another template):
//   {"template": "customer", "id": "c1", "name": ..., "active": ..., "position": ..., "rotation": ...,
//   "scale": ...,
//    "overrides": [{"target": "local object id", "component": "TypeName", "fields": {...}}]}
//
// Ids: a component without an id is known as "objectId:TypeName" (the first of that type). Inside an
// instance every id gets the instance id and a slash in front, so each instance has ids of its own.
// A reference (also one in an override) is looked up inside the instance first, then in each
// enclosing instance, then in the scene, then among the assets. An id used twice keeps naming the
// first object.
//
// A reference not found that way is looked up among the ids of the scene files loaded into the scene
// (Scene::FindByContentId), so a template instantiated during play can point at scene objects.
//
// Every object of a file is built, posed and every field read before the first component is created.
// A template is checked and prepared once, at its first instantiation (its problems are reported
// then); each instantiation builds from the prepared form.
// Problems are logged as one line each ("file: json.path: problem") and loading goes on.

#include "engine/content/AssetDatabase.h"
#include "engine/core/Scene.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
namespace detail {
struct TemplatePlan;
}

class SceneLoader {
public:
    SceneLoader(Scene& scene, const AssetDatabase& assets);

    // False when the file cannot be read or is not a scene; content problems only log.
    bool LoadFile(const std::filesystem::path& file, const std::string& label = {});
    bool LoadDocument(const Json& document, const std::string& label);
    GameObject* Instantiate(const Template& original, Transform* parent = nullptr);
    // The root is placed (world pose) before any of the instance's components is created.
    GameObject* Instantiate(const Template& original, const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr);

    void SetQuiet(bool quiet) { m_quiet = quiet; }
    // A few templates that each hold several instances of the next multiply quickly; a load that
    // would build more objects than this reports it and leaves the rest out instead of eating all
    // memory. A template that contains itself, directly or through others, is always refused.
    static constexpr size_t kDefaultObjectLimit = 100000;
    void SetObjectLimit(size_t limit) { m_objectLimit = limit; }
    const std::vector<std::string>& errors() const { return m_errors; }

    // Where each built component's field values came from, for the content tool.
    struct Provenance {
        Component* component;
        const TypeInfo* type;
        std::string file;                // the file whose JSON holds the node
        Json::json_pointer fieldsNode;   // the component's "fields" in that file (own components)
        Json::json_pointer instanceNode; // the instance node in the scene file (template components)
        std::string localId;             // the object's id relative to the outermost instance
        bool fromTemplate = false;
    };
    const std::vector<Provenance>& provenance() const { return m_provenance; }

private:
    struct PendingFields {
        Component* component;
        const TypeInfo* type;
        const Json* fields;
        std::string file;
        std::string jsonPath;
        std::string scope;
    };
    struct BuildSite {
        std::string file;   // label of the file whose JSON is being walked
        std::string prefix; // id prefix of the instance being built ("" at scene level)
        Json::json_pointer pointer;
        std::string jsonPath;
        const Json* instanceOrigin = nullptr; // set while inside a template instance
        std::string instanceFile;
        Json::json_pointer instancePointer;
        std::string instancePrefix; // id prefix of the outermost instance
    };

    struct Pose {
        glm::vec3 position;
        glm::quat rotation;
    };

    GameObject* InstantiateTemplate(const Template& original, Transform* parent, const Pose* pose);
    const detail::TemplatePlan& Prepared(const Template& original);
    void ReadFieldsOfSpawn(const detail::TemplatePlan& plan);
    // While preparing: where each built object and component stands in the plan.
    int32_t PlannedIndex(const Object& object) const { return m_planned.at(&object); }
    GameObject* BuildObject(const Json& node, Transform* parent, const BuildSite& site);
    void BuildComponents(GameObject& object, const Json& node, const std::string& localId,
                         const BuildSite& site);
    GameObject* BuildInstance(const Json& node, Transform* parent, const BuildSite& site);
    void BuildOverrides(const Json& node, const std::string& templateId, const BuildSite& site,
                        const BuildSite& inner);
    void ApplyObjectSettings(GameObject& object, const Json& node, ReadContext& context);
    void ApplyNodeSettings(GameObject& object, const Json& node, const BuildSite& site);
    void ReadPendingFields();
    Object* Resolve(std::string_view id) const;
    // Keeps the first object under an id; a second one is reported.
    void RegisterId(const std::string& id, Object& object, const std::string& file,
                    const std::string& jsonPath);
    std::string TextMember(const Json& node, const char* name, const std::string& file,
                           const std::string& jsonPath);
    const Json& ArrayMember(const Json& node, const char* name, const std::string& file,
                            const std::string& jsonPath);
    void ReportUnknownMember(const Json& node, std::initializer_list<std::string_view> known,
                             const std::string& file, const std::string& jsonPath);
    void Report(const std::string& file, const std::string& jsonPath, const std::string& problem);

    Scene& m_scene;
    const AssetDatabase& m_assets;
    std::unordered_map<std::string, Object*> m_ids;
    std::vector<PendingFields> m_pending;
    std::vector<Provenance> m_provenance;
    std::vector<std::string> m_errors;
    std::string m_currentScope;
    class InstantiationScope;
    std::vector<const Template*> m_instantiating; // outermost first
    size_t m_objectsBuilt = 0;
    size_t m_objectLimit = kDefaultObjectLimit;
    detail::TemplatePlan* m_plan = nullptr; // set while preparing a template
    std::unordered_map<const Object*, int32_t> m_planned;
    bool m_quiet = false;
};

// Instantiates a template in the scene of the given parent, or in the current scene without one.
GameObject* Instantiate(const Template& original, Transform* parent = nullptr);
GameObject* Instantiate(const Template& original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);

} // namespace engine
