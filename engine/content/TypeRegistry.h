#pragma once
// Field registration: each content-facing class lists its fields (and the no-argument methods that
// scene events may call) once, in a static Reflect function, and the loader, the content tool and
// the reflective helpers all work from that list. Nothing is parsed by hand per class.
//
//   void ToiletRoom::Reflect(engine::TypeBuilder<ToiletRoom>& t) {
//       t.Field("m_RoomPrice", &ToiletRoom::m_RoomPrice).template
//       Method<&ToiletRoom::UnlockRoom>("UnlockRoom");
//   }
//   registry.Register<ToiletRoom, SaveableBehaviour>("ToiletRoom");
//
// A module that owns a section of the project file registers its reader here too, so that content
// knows no module above it:
//   registry.RegisterProjectSection("collisionMatrix", [](const Json& section, const auto& fail) {...});

#include "engine/content/Asset.h"
#include "engine/content/FieldCodec.h"
#include "engine/core/GameObject.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

enum class TypeKind { Component, Asset, Struct };

struct FieldInfo {
    std::string name;
    std::type_index valueType{typeid(void)};
    // The object pointer is always a pointer to the declaring type.
    std::function<bool(void*, const Json&, ReadContext&)> read;
    std::function<Json(const void*)> write;
    std::function<void*(void*)> address;
};

struct MethodInfo {
    std::string name;
    bool takesArgument = false;
    std::function<void(void*, const Json& argument)> invoke;
    // Methods with an argument: reports (through the context) an argument that invoke could not read.
    std::function<bool(const Json& argument, ReadContext&)> checkArgument;
};

struct TypeInfo {
    std::string name;          // as content names it
    std::string qualifiedName; // the C++ name with its namespaces
    TypeKind kind = TypeKind::Struct;
    std::type_index type{typeid(void)};
    const TypeInfo* base = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    // Object kinds only: a pointer to this type inside the object, or null when it is not one.
    std::function<void*(Object*)> castFromObject;
    std::function<std::unique_ptr<Asset>()> createAsset;
    std::function<Component&(GameObject&)> addComponent;
    // Struct kinds that can be made by name (see the polymorphic codec in FieldCodec.h): a new
    // value, and the conversion of a pointer to this type into one to its base.
    std::function<void*()> createStruct;
    void* (*toBase)(void*) = nullptr;

    bool IsA(const TypeInfo& other) const;
    // Searches this type, then its bases; sets owner to the declaring type.
    const FieldInfo* FindField(std::string_view fieldName, const TypeInfo** owner = nullptr) const;
    const MethodInfo* FindMethod(std::string_view methodName, const TypeInfo** owner = nullptr) const;
};

namespace detail {
// Out of line, so that growing the lists is compiled once.
void AddField(TypeInfo& type, FieldInfo&& field);
void AddMethod(TypeInfo& type, MethodInfo&& method);
} // namespace detail

// A field's codec as the registry calls it. The codecs of the common value types, with the JSON
// code they inline, are compiled once in TypeRegistry.cpp instead of in every file that registers
// a field of such a type (most of those files' compile time).
template <class F> struct FieldValue {
    static bool Read(const Json& j, F& out, ReadContext& c);
    static Json Write(const F& value);
};

template <class F> bool FieldValue<F>::Read(const Json& j, F& out, ReadContext& c) {
    return FieldCodec<F>::Read(j, out, c);
}

template <class F> Json FieldValue<F>::Write(const F& value) {
    return FieldCodec<F>::Write(value);
}

extern template struct FieldValue<bool>;
extern template struct FieldValue<int>;
extern template struct FieldValue<float>;
extern template struct FieldValue<std::string>;
extern template struct FieldValue<std::vector<std::string>>;
extern template struct FieldValue<glm::vec2>;
extern template struct FieldValue<glm::vec3>;
extern template struct FieldValue<glm::vec4>;
extern template struct FieldValue<Ref<GameObject>>;
extern template struct FieldValue<Ref<Transform>>;
extern template struct FieldValue<Ref<Component>>;
extern template struct FieldValue<Ref<Asset>>;

template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : m_info(info) {}

    template <class F> TypeBuilder& Field(std::string name, F T::*member) {
        static_assert(CodecAvailable<F>, "no FieldCodec for this field type");
        FieldInfo field;
        field.name = std::move(name);
        field.valueType = typeid(F);
        field.read = [member](void* object, const Json& j, ReadContext& c) {
            return FieldValue<F>::Read(j, static_cast<T*>(object)->*member, c);
        };
        field.write = [member](const void* object) {
            return FieldValue<F>::Write(static_cast<const T*>(object)->*member);
        };
        field.address = [member](void* object) -> void* { return &(static_cast<T*>(object)->*member); };
        detail::AddField(m_info, std::move(field));
        return *this;
    }

    template <auto Function> TypeBuilder& Method(std::string name) {
        MethodInfo method;
        method.name = std::move(name);
        method.invoke = [](void* object, const Json&) { (static_cast<T*>(object)->*Function)(); };
        detail::AddMethod(m_info, std::move(method));
        return *this;
    }

    template <auto Function, class A> TypeBuilder& MethodWithArgument(std::string name) {
        MethodInfo method;
        method.name = std::move(name);
        method.takesArgument = true;
        method.checkArgument = [](const Json& argument, ReadContext& context) {
            A value{};
            return FieldValue<A>::Read(argument, value, context);
        };
        method.invoke = [](void* object, const Json& argument) {
            A value{};
            ReadContext quiet("", nullptr);
            quiet.SetQuiet(true);
            FieldValue<A>::Read(argument, value, quiet);
            (static_cast<T*>(object)->*Function)(value);
        };
        detail::AddMethod(m_info, std::move(method));
        return *this;
    }

private:
    TypeInfo& m_info;
};

// Reads a module's section of the project file; problems go to fail, one line each, and leave the
// rest as read.
using ProjectSectionReader =
    std::function<void(const Json& section, const std::function<void(const std::string&)>& fail)>;

struct ProjectSection {
    std::string name; // the project file's member
    ProjectSectionReader read;
};

class TypeRegistry {
public:
    // The registry of the running program; types are registered once at start-up.
    static TypeRegistry& Global();

    template <class T, class Base = void> TypeBuilder<T> Register(std::string name);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(const std::type_info& type) const;
    template <class T> const TypeInfo* Of() const { return Find(typeid(T)); }
    // Every registered type, in registration order.
    const std::vector<std::unique_ptr<TypeInfo>>& types() const { return m_types; }
    // The most derived registered type of an object.
    const TypeInfo* OfObject(const Object& object) const;

    // Sections are read after the project's tags and layers (so they may name layers), in
    // registration order; a second reader for a name replaces the first.
    void RegisterProjectSection(std::string name, ProjectSectionReader read);
    const std::vector<ProjectSection>& projectSections() const { return m_projectSections; }

private:
    TypeInfo& Add(std::string name, std::type_index type);
    static void ReportUnregisteredBase(const std::string& typeName);
    std::vector<std::unique_ptr<TypeInfo>> m_types;
    std::unordered_map<std::string, TypeInfo*> m_byName;
    std::unordered_map<std::type_index, TypeInfo*> m_byType;
    std::vector<ProjectSection> m_projectSections;
};

template <class T, class Base> TypeBuilder<T> TypeRegistry::Register(std::string name) {
    TypeInfo& info = Add(std::move(name), typeid(T));
    if constexpr (!std::is_void_v<Base>) {
        static_assert(std::is_base_of_v<Base, T>);
        info.base = Find(typeid(Base));
        if (!info.base)
            ReportUnregisteredBase(info.name);
    }
    if constexpr (!std::is_void_v<Base>)
        info.toBase = [](void* object) -> void* { return static_cast<Base*>(static_cast<T*>(object)); };
    if constexpr (std::is_base_of_v<Object, T>) {
        info.castFromObject = [](Object* object) -> void* { return dynamic_cast<T*>(object); };
    }
    if constexpr (std::is_base_of_v<Component, T>) {
        info.kind = TypeKind::Component;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.addComponent = [](GameObject& object) -> Component& { return object.AddComponent<T>(); };
    } else if constexpr (std::is_base_of_v<Asset, T>) {
        info.kind = TypeKind::Asset;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.createAsset = [] { return std::unique_ptr<Asset>(std::make_unique<T>()); };
    } else {
        info.kind = TypeKind::Struct;
        if constexpr (std::is_polymorphic_v<T> && !std::is_abstract_v<T> &&
                      std::is_default_constructible_v<T>)
            info.createStruct = []() -> void* { return new T(); };
    }
    TypeBuilder<T> builder(info);
    if constexpr (requires { T::Reflect(builder); })
        T::Reflect(builder);
    return builder;
}

// Reads every member of the JSON object into the object's registered fields; unknown names are
// reported. Used for components, assets and nested structs alike.
void ReadFields(const TypeInfo& type, void* object, const Json& fields, ReadContext& context);
void ReadObjectFields(const TypeInfo& type, Object& object, const Json& fields, ReadContext& context);
// All registered fields of the object, base types first.
Json WriteObjectFields(const TypeInfo& type, Object& object);

} // namespace engine
