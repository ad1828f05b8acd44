/*
 * Ids start at 1 and follow the order of first lookup; a repeated name keeps its id.
 */
#include "engine/core/NameId.h"

#include <string>
#include <unordered_map>

namespace engine {

int NameToId(std::string_view name) {
    static std::unordered_map<std::string, int> ids;
    auto [it, added] = ids.try_emplace(std::string(name), static_cast<int>(ids.size()) + 1);
    return it->second;
}

} // namespace engine
