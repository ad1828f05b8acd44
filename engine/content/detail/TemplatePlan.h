#pragma once
// A template prepared for spawning: its object tree flattened in creation order, every node already
// checked, nested templates and overrides resolved, the field values of each component bound to it.
// Made once per template, at its first instantiation; a spawn then builds from it and reads no JSON
// structure, only the field values the plan points at. Ids are relative to the instance's prefix.

#include "engine/core/Json.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
struct TypeInfo;
class Component;
class GameObject;
class Object;

namespace detail {

struct TemplatePlan {
    struct PlannedObject {
        int32_t parent = -1;               // index of an earlier object; -1 for the root
        std::string name;                  // the node's own id, which names the object until its settings do
        std::string id;                    // relative; empty for none
        std::vector<const Json*> settings; // nodes whose name, tag, layer, pose and active apply, in order
    };
    struct PlannedComponent {
        int32_t object;
        const TypeInfo* type;
        std::string id; // relative; empty for none
    };
    struct PlannedFields {
        int32_t component;
        const TypeInfo* type;
        const Json* fields;
        std::string file;
        std::string jsonPath;
        std::string scope; // relative id scope the field's references resolve from
    };
    struct Alias {
        std::string id;
        int32_t object;
    };

    // A relative id and what it names in a spawn: an object or a component, by its index.
    struct NamedPart {
        std::string id;
        int32_t index;
        bool isComponent;
    };

    std::vector<PlannedObject> objects;
    std::vector<PlannedComponent> components;
    std::vector<PlannedFields> fields;
    std::vector<Alias> aliases; // instance ids naming the root of a nested instance
    // Every relative id once (the first part under an id keeps it), sorted, so a spawn resolves the
    // references inside its instance without building a map.
    std::vector<NamedPart> parts;
    bool valid = false;

    // What the spawn in progress built, by plan index. Reused by every spawn: filled before the
    // instance's fields are read, and no longer needed when its first hook runs.
    mutable std::vector<GameObject*> spawnedObjects;
    mutable std::vector<Component*> spawnedComponents;

    void IndexParts();
    // The part named scope + id in the spawn in progress, or null.
    Object* FindSpawned(std::string_view scope, std::string_view id) const;
};

} // namespace detail
} // namespace engine
