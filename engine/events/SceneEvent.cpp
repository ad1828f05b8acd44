/*
 * Calls the listeners bound in content and converts them to and from JSON. Reading resolves the
 * method name before the target, because the type that owns the method decides which object or
 * component becomes the target. Each binding holds its target through a Ref, so Invoke and Write
 * look it up anew and cope with one that is gone.
 */
#include "engine/events/SceneEvent.h"

#include "engine/content/JsonMembers.h"
#include "engine/content/TypeRegistry.h"

#include <optional>

namespace engine {

void SceneEvent::Invoke() {
    for (size_t i = 0; i < m_bindings.size(); ++i) {
        const Binding& binding = m_bindings[i];
        Object* target = binding.target.Get();
        if (!target || !binding.method)
            continue;
        // The method is called through an untyped pointer, so the target is first cast to the type
        // that owns the method; a failed cast skips the binding.
        if (void* self = binding.owner->castFromObject(target))
            binding.method->invoke(self, binding.argument);
    }
    m_listeners.Invoke();
}

namespace {

// A binding may name an object while the method belongs to one of its components.
Object* FindTargetOfType(Object* target, const TypeInfo& type) {
    if (type.castFromObject(target))
        return target;
    if (auto* object = dynamic_cast<GameObject*>(target)) {
        for (const auto& component : object->components())
            if (type.castFromObject(component.get()))
                return component.get();
    } else if (auto* component = dynamic_cast<Component*>(target)) {
        // From a component the search moves to its object and tries that object's components in
        // order, the first match winning. It recurses once at most, since a GameObject takes the
        // branch above.
        return FindTargetOfType(&component->gameObject(), type);
    }
    return nullptr;
}

std::optional<SceneEvent::Binding> ReadBinding(const Json& entry, ReadContext& c) {
    if (!entry.is_object()) {
        c.Error("expected a listener object, found " + detail::DescribeJson(entry));
        return std::nullopt;
    }
    std::string methodText;
    {
        ReadContext::Scope scope(c, "method");
        const Json* node = detail::FindMember(entry, "method");
        if (!node)
            c.Error("a listener needs a \"method\"");
        if (!node || !FieldCodec<std::string>::Read(*node, methodText, c))
            return std::nullopt;
    }
    // The last dot splits the text, so "A.B.Run" names type "A.B" and method "Run".
    const size_t dot = methodText.rfind('.');
    const TypeInfo* type =
        dot == std::string::npos ? nullptr : TypeRegistry::Global().Find(methodText.substr(0, dot));
    // Set by FindMethod and kept apart from the type named in the text: the target search and the
    // cast in Invoke both use owner.
    const TypeInfo* owner = nullptr;
    const MethodInfo* method = type ? type->FindMethod(methodText.substr(dot + 1), &owner) : nullptr;
    if (!method) {
        ReadContext::Scope scope(c, "method");
        c.Error("unknown method '" + methodText + "' (write it as Type.Method)");
        return std::nullopt;
    }
    Object* target = nullptr;
    {
        ReadContext::Scope scope(c, "target");
        std::string targetId;
        const Json* node = detail::FindMember(entry, "target");
        if (!node)
            c.Error("a listener needs a \"target\"");
        if (!node || !FieldCodec<std::string>::Read(*node, targetId, c))
            return std::nullopt;
        Object* named = c.Resolve(targetId);
        if (!named) {
            c.Error("broken reference '" + targetId + "'");
            return std::nullopt;
        }
        target = FindTargetOfType(named, *owner);
        if (!target) {
            c.Error("'" + targetId + "' has no " + type->name);
            return std::nullopt;
        }
    }
    const Json* argument = detail::FindMember(entry, "argument");
    if (method->takesArgument) {
        ReadContext::Scope scope(c, "argument");
        if (!argument) {
            c.Error("'" + methodText + "' needs an \"argument\"");
            return std::nullopt;
        }
        // Checked while reading, so a bad argument is reported with its place in the content
        // instead of surfacing in Invoke.
        if (!method->checkArgument(*argument, c))
            return std::nullopt;
    }
    return SceneEvent::Binding{Ref<Object>(target), owner, method, argument ? *argument : Json(), methodText};
}

} // namespace

bool FieldCodec<SceneEvent>::Read(const Json& j, SceneEvent& out, ReadContext& c) {
    if (!j.is_array()) {
        c.Error("expected an array of listeners, found " + detail::DescribeJson(j));
        return false;
    }
    // Gathered aside, then swapped in whole. Of three entries with a bad second one, two bindings
    // replace the old list and the result is false; a value that is not an array leaves the old
    // list alone.
    std::vector<SceneEvent::Binding> bindings;
    bool allRead = true;
    for (size_t i = 0; i < j.size(); ++i) {
        ReadContext::Scope scope(c, "[" + std::to_string(i) + "]");
        if (auto binding = ReadBinding(j[i], c))
            bindings.push_back(std::move(*binding));
        else
            allRead = false;
    }
    out.m_bindings = std::move(bindings);
    return allRead;
}

Json FieldCodec<SceneEvent>::Write(const SceneEvent& event) {
    Json out = Json::array();
    for (const SceneEvent::Binding& binding : event.bindings()) {
        Object* target = binding.target.Get();
        // A listener whose target was destroyed is still written, with an empty id.
        Json entry = {{"target", target ? target->contentId() : std::string()}, {"method", binding.text}};
        if (binding.method && binding.method->takesArgument)
            entry["argument"] = binding.argument;
        out.push_back(std::move(entry));
    }
    return out;
}

} // namespace engine
