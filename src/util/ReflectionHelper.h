#pragma once
// Field and method access by name on registered engine objects (components and assets), through
// the fields and methods their classes list in Reflect. A name is looked up on the registered type
// of the object's own class, then on its registered bases; an unregistered class has no members.
//
// Failures: a null obj throws std::invalid_argument naming "obj"; a name no type in the chain
// declares throws std::out_of_range "Field {name} was not found in Type {type}" or
// "Method {name} was not found in Type {type}"; a field read or written as another type than it
// holds throws std::invalid_argument.

#include "engine/core/Json.h"
#include "engine/core/Object.h"

#include <functional>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {
struct TypeInfo;
}

namespace Orvelle::Helpers {

class ReflectionHelper {
public:
    ReflectionHelper() = delete;

    // Instance, static, public and non-public members. Kept for callers that pass lookup flags;
    // registered lookups reach every registered member anyway.
    static constexpr int BINDING_FLAGS = 60;

    template <class T> static T GetFieldValue(const engine::Object* obj, std::string_view fieldName) {
        return *static_cast<const T*>(FieldAddress(const_cast<engine::Object*>(obj), fieldName, typeid(T)));
    }
    template <class T> static void SetFieldValue(engine::Object* obj, std::string_view fieldName, T value) {
        *static_cast<T*>(FieldAddress(obj, fieldName, typeid(T))) = std::move(value);
    }
    // Registered methods take no argument or one, given as content JSON; they return nothing.
    static void InvokeMethod(engine::Object* obj, std::string_view methodName,
                             const engine::Json& param = nullptr);

    // Every registered type declared exactly in the namespace, written with dots or colons
    // ("Orvelle.Helpers"; "" is the global namespace), that passes the predicate when one is given.
    static std::vector<const engine::TypeInfo*>
    GetAllTypesInNamespace(std::string_view nameSpace,
                           const std::function<bool(const engine::TypeInfo&)>& predicate = {});

private:
    static void* FieldAddress(engine::Object* obj, std::string_view fieldName,
                              const std::type_info& valueType);
};

} // namespace Orvelle::Helpers
