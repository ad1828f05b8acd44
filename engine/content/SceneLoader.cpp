#include "engine/content/SceneLoader.h"

#include "engine/core/Log.h"
#include "engine/core/Tags.h"

namespace engine {
namespace {

constexpr int kContentVersion = 1;
constexpr int kMaxInstanceDepth = 16; // a template that contains itself would otherwise never end

// The member itself, not a copy: pending field reads keep pointers into the document.
const Json& ArrayMember(const Json& node, const char* name) {
    static const Json empty = Json::array();
    auto it = node.find(name);
    return it != node.end() && it->is_array() ? *it : empty;
}

std::string Child(const std::string& path, const std::string& segment) {
    return path.empty() ? segment : segment.front() == '[' ? path + segment : path + "." + segment;
}

} // namespace

SceneLoader::SceneLoader(Scene& scene, const AssetDatabase& assets) : m_scene(scene), m_assets(assets) {}

void SceneLoader::Report(const std::string& file, const std::string& jsonPath, const std::string& problem) {
    std::string line = file + (jsonPath.empty() ? "" : ": " + jsonPath) + ": " + problem;
    if (!m_quiet)
        Log::Error(line);
    m_errors.push_back(std::move(line));
}

Object* SceneLoader::Resolve(std::string_view id) const {
    if (!m_currentScope.empty()) {
        if (auto it = m_ids.find(m_currentScope + std::string(id)); it != m_ids.end())
            return it->second;
    }
    if (auto it = m_ids.find(std::string(id)); it != m_ids.end())
        return it->second;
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
    if (!document.is_object() || document.value("format", std::string()) != "plumbrook.scene") {
        Report(label, "", "not a scene file (\"format\" must be \"plumbrook.scene\")");
        return false;
    }
    if (document.value("version", 0) != kContentVersion) {
        Report(label, "", "unsupported version (expected " + std::to_string(kContentVersion) + ")");
        return false;
    }
    if (document.contains("objects") && !document["objects"].is_array()) {
        Report(label, "objects", "expected an array of objects");
        return false;
    }
    const Json& objects = ArrayMember(document, "objects");
    Scene::ActivationBatch batch(m_scene);
    for (size_t i = 0; i < objects.size(); ++i) {
        BuildSite site;
        site.file = label;
        site.pointer = Json::json_pointer("/objects/" + std::to_string(i));
        site.jsonPath = "objects[" + std::to_string(i) + "]";
        BuildObject(objects[i], nullptr, site);
    }
    ReadPendingFields();
    return true;
}

GameObject* SceneLoader::Instantiate(const Template& original, Transform* parent) {
    Scene::ActivationBatch batch(m_scene);
    BuildSite site;
    site.file = original.file();
    site.prefix = original.contentId() + "#" + std::to_string(original.NextInstanceNumber()) + "/";
    site.pointer = Json::json_pointer("/root");
    site.jsonPath = "root";
    GameObject* root = BuildObject(original.root(), parent, site);
    ReadPendingFields();
    return root;
}

GameObject* SceneLoader::BuildObject(const Json& node, Transform* parent, const BuildSite& site) {
    if (!node.is_object()) {
        Report(site.file, site.jsonPath, "expected an object node");
        return nullptr;
    }
    if (node.contains("template"))
        return BuildInstance(node, parent, site);

    std::string localId = node.value("id", std::string());
    GameObject& object = m_scene.CreateGameObject(node.value("name", localId), parent);
    if (!localId.empty()) {
        std::string id = site.prefix + localId;
        if (m_ids.count(id))
            Report(site.file, Child(site.jsonPath, "id"), "id '" + localId + "' is used twice");
        object.SetContentId(id);
        m_ids[id] = &object;
    }
    ReadContext context(site.file, nullptr);
    context.SetQuiet(m_quiet);
    {
        ReadContext::Scope scope(context, site.jsonPath);
        ApplyObjectSettings(object, node, context);
    }
    m_errors.insert(m_errors.end(), context.errors().begin(), context.errors().end());

    const Json& components = ArrayMember(node, "components");
    for (size_t i = 0; i < components.size(); ++i) {
        const Json& entry = components[i];
        std::string path = site.jsonPath + ".components[" + std::to_string(i) + "]";
        std::string typeName = entry.is_object() ? entry.value("type", std::string()) : std::string();
        const TypeInfo* type = m_assets.types().Find(typeName);
        if (!type || !type->addComponent) {
            Report(site.file, path, "unknown component type '" + typeName + "'");
            continue;
        }
        Component& component = type->addComponent(object);
        std::string componentId = entry.value("id", std::string());
        std::string fullId = componentId.empty() ? object.contentId() + ":" + typeName : site.prefix + componentId;
        if (!object.contentId().empty() || !componentId.empty()) {
            component.SetContentId(fullId);
            m_ids[fullId] = &component;
        }
        Json::json_pointer fieldsPointer = site.pointer / "components" / i / "fields";
        Provenance provenance{&component, type, site.file, fieldsPointer, Json::json_pointer(), localId, false};
        if (site.instanceOrigin) {
            provenance.file = site.instanceFile;
            provenance.instanceNode = site.instancePointer;
            provenance.localId = (site.prefix + localId).substr(site.instancePrefix.size());
            provenance.fromTemplate = true;
        }
        m_provenance.push_back(std::move(provenance));
        if (auto fields = entry.find("fields"); fields != entry.end())
            m_pending.push_back({&component, type, &*fields, site.file, path + ".fields", site.prefix});
    }

    const Json& children = ArrayMember(node, "children");
    for (size_t i = 0; i < children.size(); ++i) {
        BuildSite childSite = site;
        childSite.pointer = site.pointer / "children" / i;
        childSite.jsonPath = site.jsonPath + ".children[" + std::to_string(i) + "]";
        BuildObject(children[i], &object.transform(), childSite);
    }
    return &object;
}

GameObject* SceneLoader::BuildInstance(const Json& node, Transform* parent, const BuildSite& site) {
    std::string templateId = node["template"].is_string() ? node["template"].get<std::string>() : std::string();
    const Template* original = m_assets.FindTemplate(templateId);
    if (!original) {
        Report(site.file, Child(site.jsonPath, "template"), "broken reference '" + templateId + "'");
        return nullptr;
    }
    if (m_instanceDepth >= kMaxInstanceDepth) {
        Report(site.file, site.jsonPath, "templates nest deeper than " + std::to_string(kMaxInstanceDepth));
        return nullptr;
    }
    std::string instanceId = node.value("id", std::string());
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
    std::string fullInstanceId = site.prefix + instanceId;
    m_ids[fullInstanceId] = root;
    ReadContext context(site.file, nullptr);
    context.SetQuiet(m_quiet);
    {
        ReadContext::Scope scope(context, site.jsonPath);
        ApplyObjectSettings(*root, node, context);
    }
    m_errors.insert(m_errors.end(), context.errors().begin(), context.errors().end());

    const Json& overrides = ArrayMember(node, "overrides");
    for (size_t i = 0; i < overrides.size(); ++i) {
        const Json& entry = overrides[i];
        std::string path = site.jsonPath + ".overrides[" + std::to_string(i) + "]";
        std::string target = entry.value("target", std::string());
        std::string typeName = entry.value("component", std::string());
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
            Report(site.file, path, "no component '" + typeName + "' on '" + target + "' in template '" +
                                        templateId + "'");
            continue;
        }
        if (auto fields = entry.find("fields"); fields != entry.end())
            m_pending.push_back({component, type, &*fields, site.file, path + ".fields", site.prefix});
    }
    return root;
}

void SceneLoader::ApplyObjectSettings(GameObject& object, const Json& node, ReadContext& context) {
    if (auto it = node.find("name"); it != node.end() && it->is_string())
        object.SetName(it->get<std::string>());
    if (auto it = node.find("tag"); it != node.end()) {
        ReadContext::Scope scope(context, "tag");
        std::string tag;
        if (FieldCodec<std::string>::Read(*it, tag, context)) {
            if (TagRegistry::Global().Contains(tag))
                object.SetTag(tag);
            else
                context.Error("tag '" + tag + "' is not defined by the project");
        }
    }
    if (auto it = node.find("layer"); it != node.end()) {
        ReadContext::Scope scope(context, "layer");
        int layer = it->is_string() ? LayerRegistry::Global().NameToLayer(it->get<std::string>())
                    : it->is_number_integer() ? it->get<int>()
                                              : -1;
        if (layer < 0 || layer >= LayerRegistry::kLayerCount)
            context.Error("unknown layer " + it->dump());
        else
            object.SetLayer(layer);
    }
    Transform& transform = object.transform();
    glm::vec3 position = transform.localPosition();
    glm::quat rotation = transform.localRotation();
    glm::vec3 scale = transform.localScale();
    if (auto it = node.find("position"); it != node.end()) {
        ReadContext::Scope scope(context, "position");
        FieldCodec<glm::vec3>::Read(*it, position, context);
    }
    if (auto it = node.find("rotation"); it != node.end()) {
        ReadContext::Scope scope(context, "rotation");
        FieldCodec<glm::quat>::Read(*it, rotation, context);
    }
    if (auto it = node.find("scale"); it != node.end()) {
        ReadContext::Scope scope(context, "scale");
        FieldCodec<glm::vec3>::Read(*it, scale, context);
    }
    transform.SetLocalPose(position, rotation, scale);
    if (auto it = node.find("active"); it != node.end()) {
        ReadContext::Scope scope(context, "active");
        bool active = true;
        if (FieldCodec<bool>::Read(*it, active, context))
            object.SetActive(active);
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

GameObject* Instantiate(const Template& original, Transform* parent) {
    Scene* scene = parent ? &parent->scene() : Scene::Current();
    if (!scene) {
        Log::Error("cannot instantiate '" + original.contentId() + "': no scene is current");
        return nullptr;
    }
    SceneLoader loader(*scene, original.database());
    return loader.Instantiate(original, parent);
}

GameObject* Instantiate(const Template& original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    GameObject* object = Instantiate(original, parent);
    if (object) {
        object->transform().SetPosition(position);
        object->transform().SetRotation(rotation);
    }
    return object;
}

} // namespace engine
