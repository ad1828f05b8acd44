/*
 * A bundle kept in an unordered map. The typed Add, Get and TryGet of IBundle reach it through
 * Store and Find.
 */
#pragma once
#include "events/IBundle.h"

#include <any>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Orvelle::Events {

class HashtableBundle final : public IBundle {
public:
    bool Contains(std::string_view key) const override { return hashTableEventData.contains(key); }
    void ClearAll() override { hashTableEventData.clear(); }

protected:
    void Store(std::string_view key, std::any data) override;
    const std::any* Find(std::string_view key) const override;

private:
    // Together with std::equal_to<>, is_transparent lets lookups take a string_view without
    // building a std::string.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>()(key); }
    };
    std::unordered_map<std::string, std::any, KeyHash, std::equal_to<>> hashTableEventData;
};

} // namespace Orvelle::Events
