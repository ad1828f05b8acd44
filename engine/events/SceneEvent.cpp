#include "engine/events/SceneEvent.h"

#include "engine/content/TypeRegistry.h"

namespace engine {

void SceneEvent::Invoke() {
    for (size_t i = 0; i < m_bindings.size(); ++i) {
        const Binding& binding = m_bindings[i];
        Object* target = binding.target.Get();
        if (!target || !binding.method)
            continue;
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
        return FindTargetOfType(&component->gameObject(), type);
    }
    return nullptr;
}

} // namespace

bool FieldCodec<SceneEvent>::Read(const Json& j, SceneEvent& out, ReadContext& c) {
    if (!j.is_array()) {
        c.Error("expected an array of listeners, found " + detail::DescribeJson(j));
        return false;
    }
    bool allRead = true;
    for (size_t i = 0; i < j.size(); ++i) {
        ReadContext::Scope scope(c, "[" + std::to_string(i) + "]");
        const Json& entry = j[i];
        std::string targetId = entry.is_object() ? entry.value("target", std::string()) : std::string();
        std::string methodText = entry.is_object() ? entry.value("method", std::string()) : std::string();
        size_t dot = methodText.rfind('.');
        const TypeInfo* type =
            dot == std::string::npos ? nullptr : TypeRegistry::Global().Find(methodText.substr(0, dot));
        const TypeInfo* owner = nullptr;
        const MethodInfo* method = type ? type->FindMethod(methodText.substr(dot + 1), &owner) : nullptr;
        if (!method) {
            c.Error("unknown method '" + methodText + "' (write it as Type.Method)");
            allRead = false;
            continue;
        }
        Object* target = c.Resolve(targetId);
        if (!target) {
            c.Error("broken reference '" + targetId + "'");
            allRead = false;
            continue;
        }
        Object* typedTarget = FindTargetOfType(target, *owner);
        if (!typedTarget) {
            c.Error("'" + targetId + "' has no " + type->name);
            allRead = false;
            continue;
        }
        if (method->takesArgument && !entry.contains("argument")) {
            c.Error("'" + methodText + "' needs an \"argument\"");
            allRead = false;
            continue;
        }
        out.AddBinding({Ref<Object>(typedTarget), owner, method, entry.value("argument", Json()), methodText});
    }
    return allRead;
}

Json FieldCodec<SceneEvent>::Write(const SceneEvent& event) {
    Json out = Json::array();
    for (const SceneEvent::Binding& binding : event.bindings()) {
        Object* target = binding.target.Get();
        Json entry = {{"target", target ? target->contentId() : std::string()}, {"method", binding.text}};
        if (binding.method && binding.method->takesArgument)
            entry["argument"] = binding.argument;
        out.push_back(std::move(entry));
    }
    return out;
}

} // namespace engine
