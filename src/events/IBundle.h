#pragma once
// A small bag of values under text keys, of any copyable type (text is stored as std::string).
// - Add replaces the value of a key that is present.
// - Get<T> yields T{} for a missing key, silently, and for a value of another type, after
//   logging that as one error line.
// - TryGet<T> is false with T{} for a missing key; a value of another type throws
//   std::bad_any_cast.

#include "engine/core/Log.h"

#include <any>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Orvelle::Events {

class IBundle {
public:
    virtual ~IBundle() = default;

    template <class T> void Add(std::string_view key, T data) {
        // Text is kept as std::string, so Get<std::string> finds what Add("key", "text") stored.
        if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>)
            Store(key, std::any(std::string(data)));
        else
            Store(key, std::any(std::move(data)));
    }

    template <class T> T Get(std::string_view key) const {
        const std::any* stored = Find(key);
        if (!stored)
            return T{};
        if (const T* value = std::any_cast<T>(stored))
            return *value;
        engine::Log::Error("bundle value '" + std::string(key) + "' is not of the type asked for");
        return T{};
    }

    template <class T> bool TryGet(std::string_view key, T& value) const {
        const std::any* stored = Find(key);
        if (!stored) {
            value = T{};
            return false;
        }
        value = std::any_cast<T>(*stored);
        return true;
    }

    virtual bool Contains(std::string_view key) const = 0;
    virtual void ClearAll() = 0;

protected:
    virtual void Store(std::string_view key, std::any data) = 0;
    virtual const std::any* Find(std::string_view key) const = 0;
};

} // namespace Orvelle::Events
