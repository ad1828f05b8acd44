/*
 * Keeps the table of registered types and moves field values between JSON and objects with its
 * help. Add supplies the TypeInfo that a TypeBuilder fills through AddField and AddMethod, and
 * lookups then climb from a type along its base pointers. A base must be registered before its
 * derived types, since that link is resolved during registration.
 */
#include "engine/content/TypeRegistry.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {

// Keep this list in step with the extern template declarations in the header; a type declared
// there but not instantiated here can fail to link.
template struct FieldValue<bool>;
template struct FieldValue<int>;
template struct FieldValue<float>;
template struct FieldValue<std::string>;
template struct FieldValue<std::vector<std::string>>;
template struct FieldValue<glm::vec2>;
template struct FieldValue<glm::vec3>;
template struct FieldValue<glm::vec4>;
template struct FieldValue<Ref<GameObject>>;
template struct FieldValue<Ref<Transform>>;
template struct FieldValue<Ref<Component>>;
template struct FieldValue<Ref<Asset>>;

void detail::AddField(TypeInfo& type, FieldInfo&& field) {
    type.fields.push_back(std::move(field));
}

void detail::AddMethod(TypeInfo& type, MethodInfo&& method) {
    type.methods.push_back(std::move(method));
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    // Starts at the type itself, so a type counts as its own kind. Comparing addresses is enough
    // because Add keeps one TypeInfo per C++ type.
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other)
            return true;
    return false;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName, const TypeInfo** owner) const {
    // The derived type is searched first, so its field hides a base field of the same name. On a
    // miss owner is left untouched.
    for (const TypeInfo* t = this; t; t = t->base)
        for (const FieldInfo& field : t->fields)
            if (field.name == fieldName) {
                if (owner)
                    *owner = t;
                return &field;
            }
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName, const TypeInfo** owner) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const MethodInfo& method : t->methods)
            if (method.name == methodName) {
                if (owner)
                    *owner = t;
                return &method;
            }
    return nullptr;
}

TypeRegistry& TypeRegistry::Global() {
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::RegisterProjectSection(std::string name, ProjectSectionReader read) {
    for (ProjectSection& section : m_projectSections)
        if (section.name == name) {
            // Replacing in place keeps the section's original position in the reading order.
            section.read = std::move(read);
            return;
        }
    m_projectSections.push_back({std::move(name), std::move(read)});
}

TypeInfo& TypeRegistry::Add(std::string name, std::type_index type) {
    if (auto it = m_byType.find(type); it != m_byType.end()) {
        // Registering twice (several test fixtures, say) refreshes the entry instead of duplicating it.
        TypeInfo& existing = *it->second;
        // The entry keeps its address and first name, so base pointers of derived types and both
        // maps stay valid.
        existing.fields.clear();
        existing.methods.clear();
        return existing;
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = type;
    info->qualifiedName = detail::Demangle(type.name());
    // Taken before info is moved; the TypeInfo lives on the heap, so growth of m_types does not
    // move it.
    TypeInfo& added = *info;
    m_byName[added.name] = &added;
    m_byType.emplace(type, &added);
    m_types.push_back(std::move(info));
    return added;
}

void TypeRegistry::ReportUnregisteredBase(const std::string& typeName) {
    // Registration continues with a null base, so lookups stop at the type itself.
    Log::Error("type " + typeName + " is registered before its base; its inherited fields will not load");
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = m_byName.find(std::string(name));
    return it == m_byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(const std::type_info& type) const {
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::OfObject(const Object& object) const {
    // Matches the exact dynamic type; an object of an unregistered subclass gives null.
    return Find(typeid(object));
}

void ReadFields(const TypeInfo& type, void* object, const Json& fields, ReadContext& context) {
    for (const auto& [name, value] : fields.items()) {
        ReadContext::Scope scope(context, name);
        const FieldInfo* field = type.FindField(name);
        if (!field) {
            context.Error("unknown field '" + name + "' on " + type.name);
            continue;
        }
        // The result is ignored, so one unreadable field does not stop the rest.
        field->read(object, value, context);
    }
}

void ReadObjectFields(const TypeInfo& type, Object& object, const Json& fields, ReadContext& context) {
    // Without this check, items() would also walk an array, using its indexes as field names.
    if (!fields.is_object()) {
        context.Error("expected an object of fields, found " + detail::DescribeJson(fields));
        return;
    }
    for (const auto& [name, value] : fields.items()) {
        ReadContext::Scope scope(context, name);
        const TypeInfo* owner = nullptr;
        const FieldInfo* field = type.FindField(name, &owner);
        if (!field) {
            context.Error("unknown field '" + name + "' on " + type.name);
            continue;
        }
        // The field expects a pointer to its declaring type, which can differ in address from the
        // Object pointer, hence the owner's cast.
        field->read(owner->castFromObject(&object), value, context);
    }
}

Json WriteObjectFields(const TypeInfo& type, Object& object) {
    Json out = Json::object();
    std::vector<const TypeInfo*> chain;
    // Inserting at the front turns C, B, A into A, B, C. A derived field then overwrites a base
    // field of the same name, the same choice FindField makes.
    for (const TypeInfo* t = &type; t; t = t->base)
        chain.insert(chain.begin(), t);
    for (const TypeInfo* t : chain) {
        void* self = t->castFromObject(&object);
        for (const FieldInfo& field : t->fields)
            out[field.name] = field.write(self);
    }
    return out;
}

} // namespace engine
