// How the loader reads the members of one node: kinds checked, misspelt members reported, and the
// object's own settings (name, tag, layer, pose, active) applied.

#include "engine/content/JsonMembers.h"
#include "engine/content/SceneLoader.h"
#include "engine/content/detail/TemplatePlan.h"
#include "engine/core/Log.h"
#include "engine/core/Tags.h"

namespace engine {

using detail::JoinJsonPath;

// Joins file, path and problem into one log line, leaving the path out when it is empty. Quiet
// mode silences only the log: the line still goes into m_errors, so a quiet load can be judged by
// its errors afterwards.
void SceneLoader::Report(const std::string& file, const std::string& jsonPath, const std::string& problem) {
    std::string line =
        detail::BoundedLogLine(file + (jsonPath.empty() ? "" : ": " + jsonPath) + ": " + problem);
    if (!m_quiet)
        Log::Error(line);
    // The move comes last because the log call above still reads the line.
    m_errors.push_back(std::move(line));
}

// A missing member and one of the wrong kind both give an empty string, but only the wrong kind is
// reported. A caller that requires the member has to test for empty itself.
std::string SceneLoader::TextMember(const Json& node, const char* name, const std::string& file,
                                    const std::string& jsonPath) {
    const Json* member = detail::FindMember(node, name);
    if (!member)
        return {};
    if (!member->is_string()) {
        Report(file, JoinJsonPath(jsonPath, name), "expected a text, found " + detail::DescribeJson(*member));
        return {};
    }
    return member->get<std::string>();
}

// Returns a reference either into node or to one shared empty array, so callers can loop over the
// result without a null check. A reference into node is good only as long as that node lives.
const Json& SceneLoader::ArrayMember(const Json& node, const char* name, const std::string& file,
                                     const std::string& jsonPath) {
    static const Json empty = Json::array();
    const Json* member = detail::FindMember(node, name);
    if (!member)
        return empty;
    if (!member->is_array()) {
        Report(file, JoinJsonPath(jsonPath, name),
               "expected an array, found " + detail::DescribeJson(*member));
        return empty;
    }
    return *member;
}

// Reports at most one member per call, so a node with two misspelt names shows the second only
// after the first is corrected.
void SceneLoader::ReportUnknownMember(const Json& node, std::initializer_list<std::string_view> known,
                                      const std::string& file, const std::string& jsonPath) {
    if (const std::string* unknown = detail::FirstUnknownMember(node, known))
        Report(file, JoinJsonPath(jsonPath, *unknown), "unknown member '" + *unknown + "'");
}

// Applies one node's settings to a live object and, while a plan is being made, records the node
// for later spawns too.
void SceneLoader::ApplyNodeSettings(GameObject& object, const Json& node, const BuildSite& site) {
    // The plan keeps a pointer, not a copy, so the JSON must outlive it. Nodes are appended in the
    // order they are applied, which lets a later override win over an earlier node.
    if (m_plan)
        m_plan->objects[static_cast<size_t>(PlannedIndex(object))].settings.push_back(&node);
    ReadContext context(site.file, nullptr);
    context.SetQuiet(m_quiet);
    {
        ReadContext::Scope scope(context, site.jsonPath);
        ApplyObjectSettings(object, node, context);
    }
    m_errors.insert(m_errors.end(), context.errors().begin(), context.errors().end());
}

// Each member is optional and a missing one leaves the object's present value alone. Several nodes
// can therefore be applied in turn, each changing only what it names.
void SceneLoader::ApplyObjectSettings(GameObject& object, const Json& node, ReadContext& context) {
    if (const Json* name = detail::FindMember(node, "name")) {
        ReadContext::Scope scope(context, "name");
        std::string text;
        if (FieldCodec<std::string>::Read(*name, text, context))
            object.SetName(text);
    }
    if (const Json* tagNode = detail::FindMember(node, "tag")) {
        ReadContext::Scope scope(context, "tag");
        std::string tag;
        if (FieldCodec<std::string>::Read(*tagNode, tag, context)) {
            // An undefined tag is reported and the object keeps the tag it had.
            if (TagRegistry::Global().Contains(tag))
                object.SetTag(tag);
            else
                context.Error("tag '" + tag + "' is not defined by the project");
        }
    }
    if (const Json* layerNode = detail::FindMember(node, "layer")) {
        ReadContext::Scope scope(context, "layer");
        // Accepts a layer name or a whole number; other kinds, such as 2.5 or true, become -1 and
        // end in the error below. The value stays 64 bits wide until the range check, so
        // 4294967297 is refused instead of narrowing to 1.
        int64_t layer = layerNode->is_string()
                            ? LayerRegistry::Global().NameToLayer(layerNode->get<std::string>())
                        : layerNode->is_number_integer() ? layerNode->get<int64_t>()
                                                         : -1;
        if (layer < 0 || layer >= LayerRegistry::kLayerCount)
            context.Error("unknown layer " + layerNode->dump());
        else
            object.SetLayer(static_cast<int>(layer));
    }
    Transform& transform = object.transform();
    // Starts from the current pose, so a node that gives only a position passes the existing
    // rotation and scale back unchanged.
    glm::vec3 position = transform.localPosition();
    glm::quat rotation = transform.localRotation();
    glm::vec3 scale = transform.localScale();
    if (const Json* value = detail::FindMember(node, "position")) {
        ReadContext::Scope scope(context, "position");
        FieldCodec<glm::vec3>::Read(*value, position, context);
    }
    if (const Json* value = detail::FindMember(node, "rotation")) {
        ReadContext::Scope scope(context, "rotation");
        FieldCodec<glm::quat>::Read(*value, rotation, context);
    }
    if (const Json* value = detail::FindMember(node, "scale")) {
        ReadContext::Scope scope(context, "scale");
        FieldCodec<glm::vec3>::Read(*value, scale, context);
    }
    transform.SetLocalPose(position, rotation, scale);
    if (const Json* value = detail::FindMember(node, "active")) {
        ReadContext::Scope scope(context, "active");
        bool active = true;
        // The initial true is only a placeholder: the object's state changes only when the value
        // was read. This comes last, when name, tag, layer and pose are already in place.
        if (FieldCodec<bool>::Read(*value, active, context))
            object.SetActive(active);
    }
}

} // namespace engine
