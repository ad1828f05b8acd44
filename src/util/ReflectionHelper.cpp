#include "util/ReflectionHelper.h"

#include <stdexcept>
#include <string>

#include "engine/content/TypeRegistry.h"

namespace Orvelle::Helpers {
namespace {

const engine::TypeInfo* TypeOf(const engine::Object* obj) {
    if (!obj)
        throw std::invalid_argument("obj must not be null");
    return engine::TypeRegistry::Global().OfObject(*obj);
}

std::string NotFound(const char* kind, std::string_view name, const engine::Object& obj) {
    return std::string(kind) + " " + std::string(name) + " was not found in Type " +
           engine::detail::TypeNameOf(typeid(obj));
}

} // namespace

void* ReflectionHelper::FieldAddress(engine::Object* obj, std::string_view fieldName, const std::type_info& valueType) {
    const engine::TypeInfo* type = TypeOf(obj);
    const engine::TypeInfo* owner = nullptr;
    const engine::FieldInfo* field = type ? type->FindField(fieldName, &owner) : nullptr;
    if (!field)
        throw std::out_of_range(NotFound("Field", fieldName, *obj));
    if (field->valueType != valueType)
        throw std::invalid_argument("Field " + std::string(fieldName) + " of Type " + type->name + " does not hold a " +
                                    engine::detail::TypeNameOf(valueType));
    return field->address(owner->castFromObject(obj));
}

void ReflectionHelper::InvokeMethod(engine::Object* obj, std::string_view methodName, const engine::Json& param) {
    const engine::TypeInfo* type = TypeOf(obj);
    const engine::TypeInfo* owner = nullptr;
    const engine::MethodInfo* method = type ? type->FindMethod(methodName, &owner) : nullptr;
    if (!method)
        throw std::out_of_range(NotFound("Method", methodName, *obj));
    method->invoke(owner->castFromObject(obj), param);
}

} // namespace Orvelle::Helpers
