/*
 * Finds registered fields, methods and types by name at run time. Field and method access take the
 * same path: the object's own class yields its registered type, the search there also reports
 * which type declares the member, and the object pointer is cast to that type before the member is
 * used. The namespace search instead scans the whole registry and compares text.
 */
#include "util/ReflectionHelper.h"

#include "engine/content/TypeRegistry.h"

#include <stdexcept>
#include <string>

namespace Orvelle::Helpers {
namespace {

const engine::TypeInfo* TypeOf(const engine::Object* obj) {
    if (!obj)
        throw std::invalid_argument("obj must not be null");
    return engine::TypeRegistry::Global().OfObject(*obj);
}

std::string NotFound(const char* kind, std::string_view name, const engine::Object& obj) {
    return std::string(kind) + " " + std::string(name) + " was not found in Type " +
           engine::detail::Demangle(typeid(obj).name());
}

// The namespace part of a C++ name: everything before the last "::" that is not inside template
// arguments ("" for the global namespace).
std::string_view NamespaceOf(std::string_view qualifiedName) {
    // Cutting at the first '<' keeps a "::" inside template arguments from being taken for the
    // last separator: "A::Box<B::C>" becomes "A::Box", which gives "A".
    std::string_view head = qualifiedName.substr(0, qualifiedName.find('<'));
    size_t separator = head.rfind("::");
    return separator == std::string_view::npos ? std::string_view() : head.substr(0, separator);
}

} // namespace

std::vector<const engine::TypeInfo*>
ReflectionHelper::GetAllTypesInNamespace(std::string_view nameSpace,
                                         const std::function<bool(const engine::TypeInfo&)>& predicate) {
    std::string wanted(nameSpace);
    // Qualified names are compared in "::" form, so dots are converted first. The search resumes
    // two characters on, just past the inserted "::".
    for (size_t dot = wanted.find('.'); dot != std::string::npos; dot = wanted.find('.', dot + 2))
        wanted.replace(dot, 1, "::");
    std::vector<const engine::TypeInfo*> found;
    for (const auto& type : engine::TypeRegistry::Global().types())
        if (NamespaceOf(type->qualifiedName) == wanted && (!predicate || predicate(*type)))
            found.push_back(type.get());
    return found;
}

void* ReflectionHelper::FieldAddress(engine::Object* obj, std::string_view fieldName,
                                     const std::type_info& valueType) {
    const engine::TypeInfo* type = TypeOf(obj);
    const engine::TypeInfo* owner = nullptr;
    // An unregistered class gives a null type and so ends in the same not-found exception as an
    // unknown name.
    const engine::FieldInfo* field = type ? type->FindField(fieldName, &owner) : nullptr;
    if (!field)
        throw std::out_of_range(NotFound("Field", fieldName, *obj));
    // The types must match exactly, with no conversion, because the callers cast the returned
    // void* straight to T*.
    if (field->valueType != valueType)
        throw std::invalid_argument("Field " + std::string(fieldName) + " of Type " + type->name +
                                    " does not hold a " + engine::detail::TypeNameOf(valueType));
    return field->address(owner->castFromObject(obj));
}

void ReflectionHelper::InvokeMethod(engine::Object* obj, std::string_view methodName,
                                    const engine::Json& param) {
    const engine::TypeInfo* type = TypeOf(obj);
    const engine::TypeInfo* owner = nullptr;
    const engine::MethodInfo* method = type ? type->FindMethod(methodName, &owner) : nullptr;
    if (!method)
        throw std::out_of_range(NotFound("Method", methodName, *obj));
    method->invoke(owner->castFromObject(obj), param);
}

} // namespace Orvelle::Helpers
