#pragma once
// How one field type is read from and written to content JSON. Specialise FieldCodec<T> for new
// value types; registered structs (types with a static Reflect) and named enums are covered here.
// Read returns false after reporting the problem; the field then keeps its default. A number outside
// the field type's range is reported, never wrapped; a list element that cannot be read keeps its
// default in its place, so later elements keep their index.
//
// A polymorphic struct (a registered struct with virtual functions, and its registered derived
// structs) is held as std::unique_ptr<Base> and written as its type's registered name under "type"
// beside its fields: {"type": "PlaySound", "m_Clip": "ding"}. A "type" that is not the base or a
// type derived from it is one line, and the field keeps its default; null is no value.

#include "engine/content/EnumNames.h"
#include "engine/content/ReadContext.h"
#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Ref.h"

#include <cmath>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

template <class T, class = void> struct FieldCodec;

namespace detail {
std::string DescribeJson(const Json& value);
void ReadStructFields(const std::type_info& type, void* object, const Json& value, ReadContext& context);
Json WriteStructFields(const std::type_info& type, const void* object);
std::string TypeNameOf(const std::type_info& type);
// A new value of the type the "type" member names, its fields read, as a pointer to `base`; null
// after reporting when the name is not `base` or derived from it.
void* ReadPolymorphic(const std::type_info& base, const Json& value, ReadContext& context);
// `object` points to the most derived type, `type`.
Json WritePolymorphic(const std::type_info& type, const void* object);
// The C++ name of a type, namespaces included ("Orvelle::Helpers::RandomHelper").
std::string Demangle(const char* mangledName);
} // namespace detail

template <> struct FieldCodec<bool> {
    static bool Read(const Json& j, bool& out, ReadContext& c) {
        if (!j.is_boolean()) {
            c.Error("expected true or false, found " + detail::DescribeJson(j));
            return false;
        }
        out = j.get<bool>();
        return true;
    }
    static Json Write(bool v) { return v; }
};

template <class I> struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static bool Read(const Json& j, I& out, ReadContext& c) {
        if (!j.is_number_integer()) {
            c.Error("expected a whole number, found " + detail::DescribeJson(j));
            return false;
        }
        // Compared in the JSON value's own representation, so that nothing wraps before the check.
        const bool inRange = j.is_number_unsigned()
                                 ? j.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<I>::max())
                                 : std::in_range<I>(j.get<int64_t>());
        if (!inRange) {
            c.Error("number " + j.dump() + " is out of range (" +
                    std::to_string(std::numeric_limits<I>::min()) + " to " +
                    std::to_string(std::numeric_limits<I>::max()) + ")");
            return false;
        }
        out = j.is_number_unsigned() ? static_cast<I>(j.get<uint64_t>()) : static_cast<I>(j.get<int64_t>());
        return true;
    }
    static Json Write(I v) { return v; }
};

template <class F> struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static bool Read(const Json& j, F& out, ReadContext& c) {
        if (!j.is_number()) {
            c.Error("expected a number, found " + detail::DescribeJson(j));
            return false;
        }
        const double value = j.get<double>();
        if (std::abs(value) > static_cast<double>(std::numeric_limits<F>::max())) {
            c.Error("number " + j.dump() + " is out of range");
            return false;
        }
        out = static_cast<F>(value);
        return true;
    }
    static Json Write(F v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
};

template <> struct FieldCodec<std::string> {
    static bool Read(const Json& j, std::string& out, ReadContext& c) {
        if (!j.is_string()) {
            c.Error("expected a text, found " + detail::DescribeJson(j));
            return false;
        }
        out = j.get<std::string>();
        return true;
    }
    static Json Write(const std::string& v) { return v; }
};

namespace detail {
template <int N> bool ReadFloats(const Json& j, float* out, ReadContext& c) {
    bool allNumbers = j.is_array() && j.size() == N;
    for (size_t i = 0; allNumbers && i < N; ++i)
        allNumbers = j[i].is_number() && std::abs(j[i].get<double>()) <= std::numeric_limits<float>::max();
    if (!allNumbers) {
        c.Error("expected an array of " + std::to_string(N) + " numbers, found " + DescribeJson(j));
        return false;
    }
    for (size_t i = 0; i < N; ++i)
        out[i] = static_cast<float>(j[i].get<double>());
    return true;
}
} // namespace detail

template <int N> struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static bool Read(const Json& j, V& out, ReadContext& c) {
        float values[N];
        if (!detail::ReadFloats<N>(j, values, c))
            return false;
        for (int i = 0; i < N; ++i)
            out[i] = values[i];
        return true;
    }
    static Json Write(const V& v) {
        Json j = Json::array();
        for (int i = 0; i < N; ++i)
            j.push_back(v[i]);
        return j;
    }
};

// Rotations are authored as Euler angles in degrees [x, y, z] (applied z, x, y) or as a quaternion [x, y, z,
// w].
template <> struct FieldCodec<glm::quat> {
    static bool Read(const Json& j, glm::quat& out, ReadContext& c);
    static Json Write(const glm::quat& q);
};

template <NamedEnum E> struct FieldCodec<E> {
    static bool Read(const Json& j, E& out, ReadContext& c) {
        if (j.is_string()) {
            if (auto value = EnumFromName<E>(j.get<std::string>())) {
                out = *value;
                return true;
            }
            c.Error("'" + j.get<std::string>() + "' is not a member of " + detail::TypeNameOf(typeid(E)));
            return false;
        }
        // Numbers are what Write gives for values without a name; they must fit the enum.
        using U = std::underlying_type_t<E>;
        if (j.is_number_integer() &&
            (j.is_number_unsigned() ? j.get<uint64_t>() <= uint64_t(std::numeric_limits<U>::max())
                                    : std::in_range<U>(j.get<int64_t>()))) {
            out = static_cast<E>(j.is_number_unsigned() ? static_cast<U>(j.get<uint64_t>())
                                                        : static_cast<U>(j.get<int64_t>()));
            return true;
        }
        c.Error("expected a member name of " + detail::TypeNameOf(typeid(E)) + ", found " +
                detail::DescribeJson(j));
        return false;
    }
    static Json Write(E v) {
        std::string_view name = EnumToName(v);
        return name.empty() ? Json(static_cast<int64_t>(v)) : Json(std::string(name));
    }
};

// References are ids: of a scene object, a component, or an asset. A field typed as a component
// may name the object that carries it.
template <class T> struct FieldCodec<Ref<T>> {
    static bool Read(const Json& j, Ref<T>& out, ReadContext& c) {
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if (!j.is_string()) {
            c.Error("expected an id, found " + detail::DescribeJson(j));
            return false;
        }
        const std::string id = j.get<std::string>();
        Object* target = c.Resolve(id);
        if (!target) {
            c.Error("broken reference '" + id + "'");
            return false;
        }
        if (T* typed = Convert(target)) {
            out = typed;
            return true;
        }
        c.Error("'" + id + "' is not a " + detail::TypeNameOf(typeid(T)));
        return false;
    }
    static Json Write(const Ref<T>& ref) {
        T* target = ref.Get();
        return target ? Json(target->contentId()) : Json(nullptr);
    }

private:
    static T* Convert(Object* target) {
        if (T* typed = dynamic_cast<T*>(target))
            return typed;
        if constexpr (std::is_base_of_v<Component, T>) {
            if (auto* object = dynamic_cast<GameObject*>(target))
                return object->GetComponent<T>();
        } else if constexpr (std::is_same_v<T, GameObject>) {
            if (auto* component = dynamic_cast<Component*>(target))
                return &component->gameObject();
        }
        return nullptr;
    }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static bool Read(const Json& j, std::vector<T>& out, ReadContext& c) {
        if (!j.is_array()) {
            c.Error("expected an array, found " + detail::DescribeJson(j));
            return false;
        }
        // An element that cannot be read keeps its default, so later elements keep their index.
        std::vector<T> items;
        items.reserve(j.size());
        bool allRead = true;
        for (size_t i = 0; i < j.size(); ++i) {
            std::string segment = "[";
            segment += std::to_string(i);
            segment += ']';
            ReadContext::Scope scope(c, segment);
            T item{};
            allRead = FieldCodec<T>::Read(j[i], item, c) && allRead;
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return allRead;
    }
    static Json Write(const std::vector<T>& items) {
        Json j = Json::array();
        for (const T& item : items)
            j.push_back(FieldCodec<T>::Write(item));
        return j;
    }
};

template <class S>
concept ReflectedStruct = !std::is_base_of_v<Object, S> && requires {
    &S::Reflect;
};

template <ReflectedStruct S> struct FieldCodec<S> {
    static bool Read(const Json& j, S& out, ReadContext& c) {
        if (!j.is_object()) {
            c.Error("expected an object, found " + detail::DescribeJson(j));
            return false;
        }
        size_t before = c.errors().size();
        detail::ReadStructFields(typeid(S), &out, j, c);
        return c.errors().size() == before;
    }
    static Json Write(const S& value) { return detail::WriteStructFields(typeid(S), &value); }
};

template <ReflectedStruct S>
requires std::is_polymorphic_v<S>
struct FieldCodec<std::unique_ptr<S>> {
    static bool Read(const Json& j, std::unique_ptr<S>& out, ReadContext& c) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        const size_t before = c.errors().size();
        void* made = detail::ReadPolymorphic(typeid(S), j, c);
        if (!made)
            return false;
        out.reset(static_cast<S*>(made));
        return c.errors().size() == before;
    }
    static Json Write(const std::unique_ptr<S>& value) {
        return value ? detail::WritePolymorphic(typeid(*value), dynamic_cast<const void*>(value.get()))
                     : Json();
    }
};

template <class T>
concept CodecAvailable = requires(const Json& j, T& v, ReadContext& c) {
    { FieldCodec<T>::Read(j, v, c) } -> std::same_as<bool>;
};

} // namespace engine
