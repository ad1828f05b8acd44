/*
 * Holds the parts of the field codecs that need the type registry or are not templates. Struct
 * codecs pass a type_info and an untyped pointer here; the global registry supplies the field list
 * that drives reading and writing. Problems go to the ReadContext, and the type and value
 * descriptions serve its messages.
 */
#include "engine/content/FieldCodec.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Transform.h"

#include <cxxabi.h>
#include <memory>

namespace engine {
namespace detail {

std::string DescribeJson(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::string:
        return "a text";
    case Json::value_t::array:
        return "an array of " + std::to_string(value.size());
    case Json::value_t::object:
        return "an object";
    case Json::value_t::number_float:
        return "the number " + value.dump();
    default:
        // Signed and unsigned integers land here, so 7 gives "the number 7".
        return value.is_number() ? "the number " + value.dump() : "an unsupported value";
    }
}

std::string TypeNameOf(const std::type_info& type) {
    if (const TypeInfo* info = TypeRegistry::Global().Find(type))
        return info->name;
    return Demangle(type.name());
}

std::string Demangle(const char* mangledName) {
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free. The result is copied into the
    // returned string before the buffer is released.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangledName, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? demangled.get() : mangledName;
}

void ReadStructFields(const std::type_info& type, void* object, const Json& value, ReadContext& context) {
    const TypeInfo* info = TypeRegistry::Global().Find(type);
    if (!info) {
        // The struct codec detects failure by a grown error count, so this must be reported.
        context.Error("type " + TypeNameOf(type) + " is not registered");
        return;
    }
    ReadFields(*info, object, value, context);
}

Json WriteStructFields(const std::type_info& type, const void* object) {
    Json out = Json::object();
    // An unregistered type yields an empty object.
    if (const TypeInfo* info = TypeRegistry::Global().Find(type))
        for (const FieldInfo& field : info->fields)
            out[field.name] = field.write(object);
    return out;
}

} // namespace detail

bool FieldCodec<glm::quat>::Read(const Json& j, glm::quat& out, ReadContext& c) {
    if (j.is_array() && j.size() == 4) {
        float q[4];
        if (!detail::ReadFloats<4>(j, q, c))
            return false;
        // The constructor takes w first, while JSON stores it last: [0, 0, 0, 1] is the identity.
        glm::quat value(q[3], q[0], q[1], q[2]);
        // A zero (or overflowing) quaternion has no direction to normalise to.
        const float length = glm::length(value);
        // The negated test also rejects NaN. [0, 0, 0, 2] has length 2 and becomes [0, 0, 0, 1].
        if (!(length > 0.0f) || !std::isfinite(length)) {
            c.Error("quaternion " + j.dump() + " has no rotation (length " + std::to_string(length) + ")");
            return false;
        }
        out = value / length;
        return true;
    }
    // Everything but a four-element array comes here, so a wrong shape is reported as needing 3
    // numbers.
    float euler[3];
    if (!detail::ReadFloats<3>(j, euler, c))
        return false;
    out = RotationFromEulerDegrees({euler[0], euler[1], euler[2]});
    return true;
}

// Rotations authored as Euler angles are also written back as four numbers, in the order Read
// expects.
Json FieldCodec<glm::quat>::Write(const glm::quat& q) {
    return Json::array({q.x, q.y, q.z, q.w});
}

} // namespace engine
