/*
 * Stores and looks up a bundle's values by key, building a new key string only when the key is not
 * there yet.
 */
#include "events/HashtableBundle.h"

namespace Orvelle::Events {

void HashtableBundle::Store(std::string_view key, std::any data) {
    auto found = hashTableEventData.find(key);
    if (found != hashTableEventData.end())
        found->second = std::move(data);
    else
        hashTableEventData.emplace(std::string(key), std::move(data));
}

// The pointer leads into the map, so ClearAll invalidates it.
const std::any* HashtableBundle::Find(std::string_view key) const {
    auto found = hashTableEventData.find(key);
    return found == hashTableEventData.end() ? nullptr : &found->second;
}

} // namespace Orvelle::Events
