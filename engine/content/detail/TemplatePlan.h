#pragma once
// A template prepared for spawning: its object tree flattened in creation order, every node already
// checked, nested templates and overrides resolved, the field values of each component bound to it.
// Made once per template, at its first instantiation; a spawn then builds from it and reads no JSON
// structure, only the field values the plan points at. Ids are relative to the instance's prefix.

#include "engine/core/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
struct TypeInfo;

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

    std::vector<PlannedObject> objects;
    std::vector<PlannedComponent> components;
    std::vector<PlannedFields> fields;
    std::vector<Alias> aliases; // instance ids naming the root of a nested instance
    bool valid = false;
};

} // namespace detail
} // namespace engine
