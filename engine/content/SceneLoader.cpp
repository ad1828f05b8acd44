/*
 * Turns content JSON into scene objects in two passes: objects and components are created while
 * their ids are collected, then field values are read, so a reference may name something further
 * down the file. LoadDocument runs both passes on the target scene. Instantiate runs the first
 * pass once per template in a scratch scene, where a second SceneLoader records a plan kept by the
 * template, and then spawns from that plan. Both routes keep an activation batch open until the
 * fields have been read.
 */
#include "engine/content/SceneLoader.h"

#include "engine/content/JsonMembers.h"
#include "engine/content/detail/TemplatePlan.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace engine {
namespace {

constexpr int kContentVersion = 1;
constexpr size_t kMaxInstanceDepth = 16;

using detail::FindMember;
using detail::JoinJsonPath;

std::string Indexed(const std::string& path, const char* member, size_t index) {
    return JoinJsonPath(path, member) + "[" + std::to_string(index) + "]";
}

// Orders a stored id against scope + id without joining them.
int CompareJoined(std::string_view stored, std::string_view scope, std::string_view id) {
    const size_t head = std::min(stored.size(), scope.size());
    // With stored "c1/door", scope "c1/" and id "door", the first three characters match and the
    // rest, "door", is compared with the id, giving 0. The result has the same sign as comparing
    // with the joined string, which the binary search in FindSpawned relies on.
    if (const int order = stored.substr(0, head).compare(scope.substr(0, head)))
        return order;
    // A stored id that is only a beginning of the scope sorts before it. Returning here also keeps
    // the substr below from throwing on a start past the end.
    if (stored.size() < scope.size())
        return -1;
    return stored.substr(scope.size()).compare(id);
}

// Scopes look like "outer/inner/"; each step outwards drops the last instance.
std::string_view OuterScope(std::string_view scope) {
    // For "a/b/" the search starts at index 2, skipping the final slash, and finds the one at
    // index 1, which gives "a/". For "a/" nothing is found and the result is the empty scope. The
    // size test keeps size() - 2 from wrapping around.
    const size_t slash = scope.size() >= 2 ? scope.rfind('/', scope.size() - 2) : std::string_view::npos;
    return slash == std::string_view::npos ? std::string_view() : scope.substr(0, slash + 1);
}

} // namespace

namespace detail {

void TemplatePlan::IndexParts() {
    // In the order a spawn used to register them, so that the first under an id keeps it.
    parts.clear();
    size_t nextComponent = 0;
    for (size_t object = 0; object < objects.size(); ++object) {
        if (!objects[object].id.empty())
            parts.push_back({objects[object].id, static_cast<int32_t>(object), false});
        // One cursor is enough because BuildObject records an object's components right after the
        // object and before its children, so the components are already sorted by object index.
        for (; nextComponent < components.size() &&
               components[nextComponent].object == static_cast<int32_t>(object);
             ++nextComponent)
            if (!components[nextComponent].id.empty())
                parts.push_back({components[nextComponent].id, static_cast<int32_t>(nextComponent), true});
    }
    // Aliases go in last, so an object or component that has the same id itself wins over the
    // alias.
    for (const Alias& alias : aliases)
        parts.push_back({alias.id, alias.object, false});
    // The sort must be stable: equal ids stay in insertion order, and unique then keeps the first
    // of each run. FindSpawned needs the result sorted and free of duplicates.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const NamedPart& a, const NamedPart& b) { return a.id < b.id; });
    parts.erase(std::unique(parts.begin(), parts.end(),
                            [](const NamedPart& a, const NamedPart& b) { return a.id == b.id; }),
                parts.end());
}

// Looks up scope + id by binary search and maps the hit to the object or component made by the
// current spawn. The spawned lists must already be filled in plan order, because the stored index
// is used on them unchecked.
Object* TemplatePlan::FindSpawned(std::string_view scope, std::string_view id) const {
    const auto found = std::partition_point(parts.begin(), parts.end(), [&](const NamedPart& part) {
        return CompareJoined(part.id, scope, id) < 0;
    });
    if (found == parts.end() || CompareJoined(found->id, scope, id) != 0)
        return nullptr;
    const auto index = static_cast<size_t>(found->index);
    if (found->isComponent)
        return spawnedComponents[index];
    return spawnedObjects[index];
}

} // namespace detail

SceneLoader::SceneLoader(Scene& scene, const AssetDatabase& assets) : m_scene(scene), m_assets(assets) {}

Template::Template(Json root, std::string file, const AssetDatabase& database)
    : m_root(std::move(root)), m_file(std::move(file)), m_database(&database) {}
// Defined here because destroying the plan held by m_plan needs the complete TemplatePlan type.
Template::~Template() = default;

// Replaces a plan made earlier, so references to the old one end here. Prepared calls this only
// when there is none.
detail::TemplatePlan& Template::MakePlan() const {
    m_plan = std::make_unique<detail::TemplatePlan>();
    return *m_plan;
}

void SceneLoader::RegisterId(const std::string& id, Object& object, const std::string& file,
                             const std::string& jsonPath) {
    if (!m_ids.try_emplace(id, &object).second)
        Report(file, jsonPath, "id '" + id + "' is used twice; references keep naming the first");
}

Object* SceneLoader::Resolve(std::string_view id) const {
    // Tries the innermost scope first. With scope "a/b/" and id "door" the keys are "a/b/door",
    // "a/door" and "door"; the empty scope is still tried before the loop ends. The starting scope
    // is whatever ReadPendingFields set for the fields being read.
    std::string_view scope = m_currentScope;
    std::string key;
    for (;;) {
        key.assign(scope);
        key.append(id);
        if (auto it = m_ids.find(key); it != m_ids.end())
            return it->second;
        if (scope.empty())
            break;
        scope = OuterScope(scope);
    }
    if (Object* inScene = m_scene.FindByContentId(id))
        return inScene;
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
    // Pending fields point into this local document. LoadDocument reads them before it returns, so
    // they don't outlive it.
    return LoadDocument(*document, name);
}

bool SceneLoader::LoadDocument(const Json& document, const std::string& label) {
    const Json* format = FindMember(document, "format");
    if (!format || *format != "plumbrook.scene") {
        Report(label, "", "not a scene file (\"format\" must be \"plumbrook.scene\")");
        return false;
    }
    const Json* version = FindMember(document, "version");
    // The integer test comes before get, so a version written as 1.0 or "1" is refused rather than
    // converted.
    if (!version || !version->is_number_integer() || version->get<int64_t>() != kContentVersion) {
        Report(label, "", "unsupported version (expected " + std::to_string(kContentVersion) + ")");
        return false;
    }
    const Json* objects = FindMember(document, "objects");
    // A missing "objects" member is accepted and loads as a scene without objects; only a member
    // of another kind is an error.
    if (objects && !objects->is_array()) {
        Report(label, "objects", "expected an array of objects");
        return false;
    }
    ReportUnknownMember(document, {"format", "version", "objects"}, label, "");
    // Stays open over building, field reading and id registration, so activation doesn't meet
    // half-filled objects.
    Scene::ActivationBatch batch(m_scene);
    for (size_t i = 0; objects && i < objects->size(); ++i) {
        BuildSite site;
        site.file = label;
        site.pointer = Json::json_pointer("/objects/" + std::to_string(i));
        site.jsonPath = "objects[" + std::to_string(i) + "]";
        // The result is ignored on purpose: a node that can't be built has been reported, and the
        // remaining ones still load.
        BuildObject((*objects)[i], nullptr, site);
    }
    // Has to wait until the last object is built, since a reference in the first object may name
    // the last one.
    ReadPendingFields();
    // Ids reach the scene before the batch closes, so they can already be looked up during
    // activation. The map also holds the ids inside template instances, such as "c1/door".
    for (const auto& [id, object] : m_ids)
        m_scene.RegisterContentId(id, *object);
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

// Keeps the chain of templates being instantiated, restored however the instantiation ends.
class SceneLoader::InstantiationScope {
public:
    InstantiationScope(std::vector<const Template*>& chain, const Template& original) : m_chain(chain) {
        m_chain.push_back(&original);
    }
    ~InstantiationScope() { m_chain.pop_back(); }
    // A copy would pop the chain a second time.
    InstantiationScope(const InstantiationScope&) = delete;
    InstantiationScope& operator=(const InstantiationScope&) = delete;

private:
    std::vector<const Template*>& m_chain;
};

// Returns the template's plan, making it on first use by running the ordinary build with a
// recorder. The plan is stored before the build starts and stays even when the build fails, so a
// broken template is neither rebuilt nor reported again.
const detail::TemplatePlan& SceneLoader::Prepared(const Template& original) {
    if (const detail::TemplatePlan* plan = original.plan())
        return *plan;
    // Built once in a scene of its own where no hook runs; what it records is the plan. Its fields
    // are read per instance, where the instance's own ids and its scene's ids resolve.
    detail::TemplatePlan& plan = original.MakePlan();
    Scene workbench;
    workbench.SetEditing(true);
    SceneLoader recorder(workbench, m_assets);
    recorder.m_quiet = m_quiet;
    recorder.m_plan = &plan;
    recorder.m_objectLimit = m_objectLimit;
    // The recorder sees which templates are being built, so one that instantiates itself is refused.
    recorder.m_instantiating = m_instantiating;
    // Added by hand because the recorder enters through BuildObject, not BuildInstance, which is
    // where the chain normally grows.
    recorder.m_instantiating.push_back(&original);
    BuildSite site;
    site.file = original.file();
    site.pointer = Json::json_pointer("/root");
    site.jsonPath = "root";
    plan.valid = recorder.BuildObject(original.root(), nullptr, site) != nullptr;
    // Component pointers become indices here, while the recorder's objects still exist; the
    // scratch scene ends with this function. The order is kept, so override fields stay behind the
    // template fields they replace. The field nodes remain pointers into template JSON, which must
    // outlive the plan.
    for (const PendingFields& pending : recorder.m_pending)
        plan.fields.push_back({recorder.PlannedIndex(*pending.component), pending.type, pending.fields,
                               pending.file, pending.jsonPath, pending.scope});
    plan.IndexParts();
    m_errors.insert(m_errors.end(), recorder.m_errors.begin(), recorder.m_errors.end());
    return plan;
}

// Builds straight from the plan: no JSON structure is walked, and no id map is made; references
// inside the instance are found in the plan's sorted ids.
GameObject* SceneLoader::InstantiateTemplate(const Template& original, Transform* parent, const Pose* pose) {
    const detail::TemplatePlan& plan = Prepared(original);
    // No message here: the reasons were reported when the plan was made.
    if (!plan.valid)
        return nullptr;
    Scene::ActivationBatch batch(m_scene);
    // Gives a prefix such as "customer#7/", so a planned id "door" becomes "customer#7/door" and
    // "c1/door" becomes "customer#7/c1/door". The plan keeps the relative ids, which is why
    // references within the instance are searched without this prefix.
    std::string prefix = original.contentId();
    prefix += '#';
    prefix += std::to_string(original.NextInstanceNumber());
    prefix += '/';
    ReadContext settings(original.file(), nullptr);
    settings.SetQuiet(true); // reported when the plan was made
    // These lists belong to the plan and are shared by all spawns of the template. A spawn must
    // finish reading its fields before another one of the same template clears them.
    std::vector<GameObject*>& objects = plan.spawnedObjects;
    std::vector<Component*>& components = plan.spawnedComponents;
    objects.clear();
    components.clear();
    size_t nextComponent = 0;
    std::string id;
    const auto giveId = [&](Object& part, const std::string& relative) {
        id.assign(prefix);
        id.append(relative);
        part.SetContentId(id);
    };
    for (const detail::TemplatePlan::PlannedObject& planned : plan.objects) {
        // Parents are recorded before their children, so the index always points at an object
        // already spawned. A negative index marks the root, which goes under the caller's parent.
        Transform* under =
            planned.parent < 0 ? parent : &objects[static_cast<size_t>(planned.parent)]->transform();
        GameObject& object = m_scene.CreateGameObject(planned.name, under);
        const auto index = static_cast<int32_t>(objects.size());
        objects.push_back(&object);
        if (!planned.id.empty())
            giveId(object, planned.id);
        for (const Json* node : planned.settings)
            ApplyObjectSettings(object, *node, settings);
        for (; nextComponent < plan.components.size() && plan.components[nextComponent].object == index;
             ++nextComponent) {
            const detail::TemplatePlan::PlannedComponent& entry = plan.components[nextComponent];
            Component& component = entry.type->addComponent(object);
            if (!entry.id.empty())
                giveId(component, entry.id);
            // Appended in plan order, so positions here equal the component indices stored in the
            // plan's fields and named parts.
            components.push_back(&component);
        }
    }
    // Copied out before the batch closes, because a further spawn of this template during
    // activation would refill the shared list.
    GameObject* root = objects.front();
    // Set after the planned settings, so the caller's pose replaces the position and rotation the
    // template gives its root.
    if (pose) {
        root->transform().SetPosition(pose->position);
        root->transform().SetRotation(pose->rotation);
    }
    ReadFieldsOfSpawn(plan);
    batch.Close();
    return root;
}

void SceneLoader::ReadFieldsOfSpawn(const detail::TemplatePlan& plan) {
    struct Lookup {
        const detail::TemplatePlan& plan;
        const Scene& scene;
        const AssetDatabase& assets;
        std::string_view scope;
        Object* Resolve(std::string_view id) const {
            // Same search order as SceneLoader::Resolve, but over the plan's ids. With scope "c1/"
            // and id "door" it tries "c1/door", then "door", then the scene, then the assets.
            for (std::string_view at = scope;; at = OuterScope(at)) {
                if (Object* found = plan.FindSpawned(at, id))
                    return found;
                if (at.empty())
                    break;
            }
            if (Object* inScene = scene.FindByContentId(id))
                return inScene;
            return assets.Find(id);
        }
    } lookup{plan, m_scene, m_assets, {}};
    // One capture, so the resolver is held without an allocation.
    ReadContext context({}, [&lookup](std::string_view id) { return lookup.Resolve(id); });
    context.SetQuiet(m_quiet);
    for (const detail::TemplatePlan::PlannedFields& fields : plan.fields) {
        // The resolver holds lookup by reference, so changing the scope here redirects it for the
        // next fields without building a new context.
        lookup.scope = fields.scope;
        if (context.file() != fields.file)
            context.SetFile(fields.file);
        ReadContext::Scope scope(context, fields.jsonPath);
        ReadObjectFields(*fields.type, *plan.spawnedComponents[static_cast<size_t>(fields.component)],
                         *fields.fields, context);
    }
    // One context serves all fields, so its errors are collected once after the loop; doing it
    // inside would add earlier ones again.
    m_errors.insert(m_errors.end(), context.errors().begin(), context.errors().end());
}

GameObject* SceneLoader::BuildObject(const Json& node, Transform* parent, const BuildSite& site) {
    if (!node.is_object()) {
        Report(site.file, site.jsonPath, "expected an object node, found " + detail::DescribeJson(node));
        return nullptr;
    }
    // An instance node isn't counted against the object limit itself; the template's root is, when
    // BuildInstance comes back here with it.
    if (node.contains("template"))
        return BuildInstance(node, parent, site);
    ReportUnknownMember(
        node,
        {"id", "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"},
        site.file, site.jsonPath);

    if (m_objectsBuilt >= m_objectLimit) {
        // The extra increment makes the message appear once. With a limit of 3, the fourth object
        // finds the count at 3, reports and raises it to 4; the fifth finds 4 and is dropped
        // silently.
        if (m_objectsBuilt++ == m_objectLimit)
            Report(site.file, site.jsonPath,
                   "more than " + std::to_string(m_objectLimit) +
                       " objects in one load; the rest is left out");
        return nullptr;
    }
    ++m_objectsBuilt;
    std::string localId = TextMember(node, "id", site.file, site.jsonPath);
    GameObject& object = m_scene.CreateGameObject(localId, parent);
    // An object without an id gets no content id and can't be named by references or overrides.
    if (!localId.empty()) {
        object.SetContentId(site.prefix + localId);
        RegisterId(object.contentId(), object, site.file, JoinJsonPath(site.jsonPath, "id"));
    }
    if (m_plan) {
        // The index is the list's size before the push, so it is the new entry's position. It must
        // be recorded before the components and children are built, since both look it up through
        // PlannedIndex.
        m_planned[&object] = static_cast<int32_t>(m_plan->objects.size());
        m_plan->objects.push_back({parent ? PlannedIndex(parent->gameObject()) : -1,
                                   localId,
                                   localId.empty() ? std::string() : object.contentId(),
                                   {}});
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
        // A type that is registered but has no addComponent can't be built from content and is
        // reported like an unknown one.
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
            // A second component of the same type is normal, so it is skipped silently instead of
            // going through RegisterId. It carries the same content id, but references find the
            // first.
            m_ids.try_emplace(component.contentId(), &component);
        }
        // Comes after the id is settled, because the plan takes the content id from the component.
        if (m_plan) {
            m_planned[&component] = static_cast<int32_t>(m_plan->components.size());
            m_plan->components.push_back({PlannedIndex(object), type, component.contentId()});
        }
        Json::json_pointer fieldsPointer = site.pointer / "components" / i / "fields";
        Provenance provenance{&component,           type,    site.file, fieldsPointer,
                              Json::json_pointer(), localId, false};
        // Inside an instance the provenance names the outermost instance node and its file. The
        // local id drops the outermost prefix: with prefix "shop/c1/", instance prefix "shop/" and
        // object "door" it becomes "c1/door".
        if (site.instanceOrigin) {
            provenance.file = site.instanceFile;
            provenance.instanceNode = site.instancePointer;
            provenance.localId = (site.prefix + localId).substr(site.instancePrefix.size());
            provenance.fromTemplate = true;
        }
        m_provenance.push_back(std::move(provenance));
        // Only a pointer to the fields is kept, so the JSON must stay alive and unmoved until they
        // are read. The prefix goes along as the scope where reference lookup starts.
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
    // The chain holds the templates now being built, so meeting one again means endless recursion.
    // Using a template twice side by side is fine, as the first use has left the chain by then.
    if (std::find(m_instantiating.begin(), m_instantiating.end(), original) != m_instantiating.end()) {
        std::string chain;
        for (const Template* outer : m_instantiating)
            chain += outer->contentId() + " -> ";
        Report(site.file, JoinJsonPath(site.jsonPath, "template"),
               "template '" + templateId + "' instantiates itself (" + chain + templateId + "); left out");
        return nullptr;
    }
    if (m_instantiating.size() >= kMaxInstanceDepth) {
        Report(site.file, site.jsonPath, "templates nest deeper than " + std::to_string(kMaxInstanceDepth));
        return nullptr;
    }
    std::string instanceId = TextMember(node, "id", site.file, site.jsonPath);
    // A repeated instance id would make the ids of all parts inside collide as well, so the
    // instance gets a generated one, such as "customer#3", instead.
    if (!instanceId.empty() && m_ids.count(site.prefix + instanceId)) {
        Report(site.file, JoinJsonPath(site.jsonPath, "id"),
               "id '" + site.prefix + instanceId + "' is used twice; this instance gets ids of its own");
        instanceId.clear();
    }
    if (instanceId.empty())
        instanceId = templateId + "#" + std::to_string(original->NextInstanceNumber());

    BuildSite inner;
    // From here on messages and pointers refer to the template's own JSON, so the path starts
    // again at its root.
    inner.file = original->file();
    inner.prefix = site.prefix + instanceId + "/";
    inner.pointer = Json::json_pointer("/root");
    inner.jsonPath = "root";
    // The first instance entered sets the origin and deeper ones inherit it, so all nested parts
    // trace back to the same outermost node.
    inner.instanceOrigin = site.instanceOrigin ? site.instanceOrigin : &node;
    inner.instanceFile = site.instanceOrigin ? site.instanceFile : site.file;
    inner.instancePointer = site.instanceOrigin ? site.instancePointer : site.pointer;
    inner.instancePrefix = site.instanceOrigin ? site.instancePrefix : inner.prefix;

    GameObject* root = nullptr;
    {
        InstantiationScope instantiating(m_instantiating, *original);
        root = BuildObject(original->root(), parent, inner);
    }
    if (!root)
        return nullptr;

    // The instance id also names the instance's root, so scene references can point at it.
    m_ids.try_emplace(site.prefix + instanceId, root);
    // The plan needs this id too, as the recorder's id map is gone when instances are spawned.
    if (m_plan)
        m_plan->aliases.push_back({site.prefix + instanceId, PlannedIndex(*root)});
    // Runs after the template's root was built, so what the instance node sets comes on top. It
    // uses the outer site because this node lies in the outer file.
    ApplyNodeSettings(*root, node, site);
    // Comes last because it looks up objects of the finished instance, and because its fields are
    // queued behind the template's own and so overwrite them when read.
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
        // The target is relative to this instance; a part of a nested instance is named with its
        // prefix, as in "c1/door".
        auto it = m_ids.find(inner.prefix + target);
        // The map holds components too, so the cast turns a target that names one into null, which
        // is reported below.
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
        // The scope is the instance's prefix, so a reference in an override is looked up among the
        // template's parts first, while problems still name the file that holds the override.
        if (const Json* fields = FindMember(entry, "fields"))
            m_pending.push_back(
                {component, type, fields, site.file, JoinJsonPath(path, "fields"), inner.prefix});
    }
}

void SceneLoader::ReadPendingFields() {
    std::vector<PendingFields> pending;
    // Empties the member first, so the loop runs over a list that nothing else can change and a
    // later load doesn't read these fields again.
    pending.swap(m_pending);
    for (const PendingFields& item : pending) {
        // Resolve reads this member, so it must be set before the item's fields are read.
        m_currentScope = item.scope;
        ReadContext context(item.file, [this](std::string_view id) { return Resolve(id); });
        context.SetQuiet(m_quiet);
        ReadContext::Scope scope(context, item.jsonPath);
        ReadObjectFields(*item.type, *item.component, *item.fields, context);
        m_errors.insert(m_errors.end(), context.errors().begin(), context.errors().end());
    }
    // Leaves no scope behind that would steer a later lookup into an old instance.
    m_currentScope.clear();
}

namespace {
Scene* SceneToInstantiateIn(const Template& original, Transform* parent) {
    // A given parent decides the scene, even when another one is current.
    Scene* scene = parent ? &parent->scene() : Scene::Current();
    if (!scene)
        Log::Error("cannot instantiate '" + original.contentId() + "': no scene is current");
    return scene;
}
} // namespace

GameObject* Instantiate(const Template& original, Transform* parent) {
    Scene* scene = SceneToInstantiateIn(original, parent);
    // The loader lasts for this call only and its error list goes with it, so problems show up in
    // the log alone. The plan lives in the template and is reused by the next call.
    return scene ? SceneLoader(*scene, original.database()).Instantiate(original, parent) : nullptr;
}

GameObject* Instantiate(const Template& original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    Scene* scene = SceneToInstantiateIn(original, parent);
    return scene ? SceneLoader(*scene, original.database()).Instantiate(original, position, rotation, parent)
                 : nullptr;
}

} // namespace engine
