#include "engine/content/SceneLoader.h"

#include "engine/content/JsonMembers.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr int kContentVersion = 1;
constexpr int kMaxInstanceDepth = 16; // a template that contains itself would otherwise never end

using detail::FindMember;
using detail::JoinJsonPath;

std::string Indexed(const std::string& path, const char* member, size_t index) {
    return JoinJsonPath(path, member) + "[" + std::to_string(index) + "]";
}

} // namespace

SceneLoader::SceneLoader(Scene& scene, const AssetDatabase& assets) : m_scene(scene), m_assets(assets) {}

void SceneLoader::RegisterId(const std::string& id, Object& object, const std::string& file,
                             const std::string& jsonPath) {
    if (!m_ids.try_emplace(id, &object).second)
        Report(file, jsonPath, "id '" + id + "' is used twice; references keep naming the first");
}

Object* SceneLoader::Resolve(std::string_view id) const {
    // Scopes look like "outer/inner/"; each step outwards drops the last instance.
    std::string_view scope = m_currentScope;
    std::string key;
    for (;;) {
        key.assign(scope);
        key.append(id);
        if (auto it = m_ids.find(key); it != m_ids.end())
            return it->second;
        if (scope.empty())
            break;
        size_t slash = scope.size() >= 2 ? scope.rfind('/', scope.size() - 2) : std::string_view::npos;
        scope = slash == std::string_view::npos ? std::string_view() : scope.substr(0, slash + 1);
    }
    return m_assets.Find(id);
}

bool SceneLoader::LoadFile(const std::filesystem::path& file, const std::string& label) {
    std::string name = label.empty() ? file.generic_string() : label;
    JsonError error;
    std::optional<Json> document = LoadJsonFile(file, error);
    if (!document) {
        Report(name, "", error.message);
        return false;
    }
    return LoadDocument(*document, name);
}

bool SceneLoader::LoadDocument(const Json& document, const std::string& label) {
    const Json* format = FindMember(document, "format");
    if (!format || *format != "plumbrook.scene") {
        Report(label, "", "not a scene file (\"format\" must be \"plumbrook.scene\")");
        return false;
    }
    const Json* version = FindMember(document, "version");
    if (!version || !version->is_number_integer() || version->get<int64_t>() != kContentVersion) {
        Report(label, "", "unsupported version (expected " + std::to_string(kContentVersion) + ")");
        return false;
    }
    const Json* objects = FindMember(document, "objects");
    if (objects && !objects->is_array()) {
        Report(label, "objects", "expected an array of objects");
        return false;
    }
    ReportUnknownMember(document, {"format", "version", "objects"}, label, "");
    Scene::ActivationBatch batch(m_scene);
    for (size_t i = 0; objects && i < objects->size(); ++i) {
        BuildSite site;
        site.file = label;
        site.pointer = Json::json_pointer("/objects/" + std::to_string(i));
        site.jsonPath = "objects[" + std::to_string(i) + "]";
        BuildObject((*objects)[i], nullptr, site);
    }
    ReadPendingFields();
    batch.Close();
    m_scene.NotifyLoaded();
    return true;
}

GameObject* SceneLoader::Instantiate(const Template& original, Transform* parent) {
    return InstantiateTemplate(original, parent, nullptr);
}

GameObject* SceneLoader::Instantiate(const Template& original, const glm::vec3& position,
                                     const glm::quat& rotation, Transform* parent) {
    const Pose pose{position, rotation};
    return InstantiateTemplate(original, parent, &pose);
}

GameObject* SceneLoader::InstantiateTemplate(const Template& original, Transform* parent, const Pose* pose) {
    Scene::ActivationBatch batch(m_scene);
    BuildSite site;
    site.file = original.file();
    site.prefix = original.contentId() + "#" + std::to_string(original.NextInstanceNumber()) + "/";
    site.pointer = Json::json_pointer("/root");
    site.jsonPath = "root";
    GameObject* root = BuildObject(original.root(), parent, site);
    if (root && pose) {
        root->transform().SetPosition(pose->position);
        root->transform().SetRotation(pose->rotation);
    }
    ReadPendingFields();
    batch.Close();
    return root;
}

GameObject* SceneLoader::BuildObject(const Json& node, Transform* parent, const BuildSite& site) {
    if (!node.is_object()) {
        Report(site.file, site.jsonPath, "expected an object node, found " + detail::DescribeJson(node));
        return nullptr;
    }
    if (node.contains("template"))
        return BuildInstance(node, parent, site);
    ReportUnknownMember(
        node,
        {"id", "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"},
        site.file, site.jsonPath);

    std::string localId = TextMember(node, "id", site.file, site.jsonPath);
    GameObject& object = m_scene.CreateGameObject(localId, parent);
    if (!localId.empty()) {
        object.SetContentId(site.prefix + localId);
        RegisterId(object.contentId(), object, site.file, JoinJsonPath(site.jsonPath, "id"));
    }
    ApplyNodeSettings(object, node, site);
    BuildComponents(object, node, localId, site);

    const Json& children = ArrayMember(node, "children", site.file, site.jsonPath);
    for (size_t i = 0; i < children.size(); ++i) {
        BuildSite childSite = site;
        childSite.pointer = site.pointer / "children" / i;
        childSite.jsonPath = Indexed(site.jsonPath, "children", i);
        BuildObject(children[i], &object.transform(), childSite);
    }
    return &object;
}

void SceneLoader::BuildComponents(GameObject& object, const Json& node, const std::string& localId,
                                  const BuildSite& site) {
    const Json& components = ArrayMember(node, "components", site.file, site.jsonPath);
    for (size_t i = 0; i < components.size(); ++i) {
        const Json& entry = components[i];
        std::string path = Indexed(site.jsonPath, "components", i);
        if (!entry.is_object()) {
            Report(site.file, path, "expected a component object, found " + detail::DescribeJson(entry));
            continue;
        }
        ReportUnknownMember(entry, {"type", "id", "fields"}, site.file, path);
        std::string typeName = TextMember(entry, "type", site.file, path);
        const TypeInfo* type = m_assets.types().Find(typeName);
        if (!type || !type->addComponent) {
            Report(site.file, path, "unknown component type '" + typeName + "'");
            continue;
        }
        Component& component = type->addComponent(object);
        std::string componentId = TextMember(entry, "id", site.file, path);
        if (!componentId.empty()) {
            component.SetContentId(site.prefix + componentId);
            RegisterId(component.contentId(), component, site.file, JoinJsonPath(path, "id"));
        } else if (!object.contentId().empty()) {
            // Implicit ids name the first component of a type, as GetComponent would.
            component.SetContentId(object.contentId() + ":" + typeName);
            m_ids.try_emplace(component.contentId(), &component);
        }
        Json::json_pointer fieldsPointer = site.pointer / "components" / i / "fields";
        Provenance provenance{&component,           type,    site.file, fieldsPointer,
                              Json::json_pointer(), localId, false};
        if (site.instanceOrigin) {
            provenance.file = site.instanceFile;
            provenance.instanceNode = site.instancePointer;
            provenance.localId = (site.prefix + localId).substr(site.instancePrefix.size());
            provenance.fromTemplate = true;
        }
        m_provenance.push_back(std::move(provenance));
        if (const Json* fields = FindMember(entry, "fields"))
            m_pending.push_back(
                {&component, type, fields, site.file, JoinJsonPath(path, "fields"), site.prefix});
    }
}

GameObject* SceneLoader::BuildInstance(const Json& node, Transform* parent, const BuildSite& site) {
    ReportUnknownMember(
        node,
        {"template", "id", "name", "tag", "layer", "active", "position", "rotation", "scale", "overrides"},
        site.file, site.jsonPath);
    std::string templateId = TextMember(node, "template", site.file, site.jsonPath);
    const Template* original = m_assets.FindTemplate(templateId);
    if (!original) {
        Report(site.file, JoinJsonPath(site.jsonPath, "template"), "broken reference '" + templateId + "'");
        return nullptr;
    }
    if (m_instanceDepth >= kMaxInstanceDepth) {
        Report(site.file, site.jsonPath, "templates nest deeper than " + std::to_string(kMaxInstanceDepth));
        return nullptr;
    }
    std::string instanceId = TextMember(node, "id", site.file, site.jsonPath);
    if (!instanceId.empty() && m_ids.count(site.prefix + instanceId)) {
        Report(site.file, JoinJsonPath(site.jsonPath, "id"),
               "id '" + site.prefix + instanceId + "' is used twice; this instance gets ids of its own");
        instanceId.clear();
    }
    if (instanceId.empty())
        instanceId = templateId + "#" + std::to_string(original->NextInstanceNumber());

    BuildSite inner;
    inner.file = original->file();
    inner.prefix = site.prefix + instanceId + "/";
    inner.pointer = Json::json_pointer("/root");
    inner.jsonPath = "root";
    inner.instanceOrigin = site.instanceOrigin ? site.instanceOrigin : &node;
    inner.instanceFile = site.instanceOrigin ? site.instanceFile : site.file;
    inner.instancePointer = site.instanceOrigin ? site.instancePointer : site.pointer;
    inner.instancePrefix = site.instanceOrigin ? site.instancePrefix : inner.prefix;

    ++m_instanceDepth;
    GameObject* root = BuildObject(original->root(), parent, inner);
    --m_instanceDepth;
    if (!root)
        return nullptr;

    // The instance id also names the instance's root, so scene references can point at it.
    m_ids.try_emplace(site.prefix + instanceId, root);
    ApplyNodeSettings(*root, node, site);
    BuildOverrides(node, templateId, site, inner);
    return root;
}

void SceneLoader::BuildOverrides(const Json& node, const std::string& templateId, const BuildSite& site,
                                 const BuildSite& inner) {
    const Json& overrides = ArrayMember(node, "overrides", site.file, site.jsonPath);
    for (size_t i = 0; i < overrides.size(); ++i) {
        const Json& entry = overrides[i];
        std::string path = Indexed(site.jsonPath, "overrides", i);
        ReportUnknownMember(entry, {"target", "component", "fields"}, site.file, path);
        std::string target = TextMember(entry, "target", site.file, path);
        std::string typeName = TextMember(entry, "component", site.file, path);
        auto it = m_ids.find(inner.prefix + target);
        auto* object = it == m_ids.end() ? nullptr : dynamic_cast<GameObject*>(it->second);
        const TypeInfo* type = m_assets.types().Find(typeName);
        Component* component = nullptr;
        if (object && type)
            for (const auto& candidate : object->components())
                if (type->castFromObject(candidate.get())) {
                    component = candidate.get();
                    break;
                }
        if (!component) {
            Report(site.file, path,
                   "no component '" + typeName + "' on '" + target + "' in template '" + templateId + "'");
            continue;
        }
        if (const Json* fields = FindMember(entry, "fields"))
            m_pending.push_back(
                {component, type, fields, site.file, JoinJsonPath(path, "fields"), inner.prefix});
    }
}

void SceneLoader::ReadPendingFields() {
    std::vector<PendingFields> pending;
    pending.swap(m_pending);
    for (const PendingFields& item : pending) {
        m_currentScope = item.scope;
        ReadContext context(item.file, [this](std::string_view id) { return Resolve(id); });
        context.SetQuiet(m_quiet);
        ReadContext::Scope scope(context, item.jsonPath);
        ReadObjectFields(*item.type, *item.component, *item.fields, context);
        m_errors.insert(m_errors.end(), context.errors().begin(), context.errors().end());
    }
    m_currentScope.clear();
}

namespace {
Scene* SceneToInstantiateIn(const Template& original, Transform* parent) {
    Scene* scene = parent ? &parent->scene() : Scene::Current();
    if (!scene)
        Log::Error("cannot instantiate '" + original.contentId() + "': no scene is current");
    return scene;
}
} // namespace

GameObject* Instantiate(const Template& original, Transform* parent) {
    Scene* scene = SceneToInstantiateIn(original, parent);
    return scene ? SceneLoader(*scene, original.database()).Instantiate(original, parent) : nullptr;
}

GameObject* Instantiate(const Template& original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    Scene* scene = SceneToInstantiateIn(original, parent);
    return scene ? SceneLoader(*scene, original.database()).Instantiate(original, position, rotation, parent)
                 : nullptr;
}

} // namespace engine
