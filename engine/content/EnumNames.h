#pragma once
// Enumerations stored in content by member name. Specialise EnumNames for each enum that content
// names:
//   template <> struct engine::EnumNames<CustomerBehaviour> {
//       static constexpr std::pair<CustomerBehaviour, std::string_view> values[] = {{...}, ...};
//   };

#include <optional>
#include <string_view>
#include <utility>

namespace engine {

template <class E> struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::values;
};

template <NamedEnum E> std::optional<E> EnumFromName(std::string_view name) {
    for (const auto& [value, text] : EnumNames<E>::values)
        if (text == name)
            return value;
    return std::nullopt;
}

template <NamedEnum E> std::string_view EnumToName(E value) {
    for (const auto& [member, text] : EnumNames<E>::values)
        if (member == value)
            return text;
    return {};
}

} // namespace engine
