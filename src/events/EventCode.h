#pragma once
// The key of the level event bus: an enumeration member together with the enumeration it belongs
// to. Members of different enumerations never compare equal, even with the same number, so
// LevelEventCode::OnWinLevel and PlayerEventCode::OnLockControl (both 0) are different codes.
//
// An enumeration becomes a family of event codes by specialising EventCodeAttribute with the
// name content stores for it, and engine::EnumNames with its member names:
//   template <> struct EventCodeAttribute<LevelEventCode> {
//       static constexpr std::string_view qualifiedName = "Orvelle.Events.LevelEventCode";
//   };

#include "engine/content/EnumNames.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace Orvelle::Events {

template <class E> struct EventCodeAttribute;

template <class E>
concept EventCodeEnum =
    engine::NamedEnum<E> && std::is_same_v<std::underlying_type_t<E>, int32_t> && requires {
    EventCodeAttribute<E>::qualifiedName;
};

// One family of event codes. Its address is the family's identity.
struct EventCodeEnumeration {
    std::string_view qualifiedName;
    std::optional<int32_t> (*memberValue)(std::string_view memberName);
    std::string_view (*memberName)(int32_t value); // "" for a number that names no member

    template <EventCodeEnum E> static const EventCodeEnumeration& Of();
};

namespace detail {
template <EventCodeEnum E> std::optional<int32_t> MemberValue(std::string_view memberName) {
    if (auto member = engine::EnumFromName<E>(memberName))
        return static_cast<int32_t>(*member);
    return std::nullopt;
}
template <EventCodeEnum E> std::string_view MemberName(int32_t value) {
    return engine::EnumToName(static_cast<E>(value));
}
template <EventCodeEnum E>
inline constexpr EventCodeEnumeration kEventCodeFamily{EventCodeAttribute<E>::qualifiedName, &MemberValue<E>,
                                                       &MemberName<E>};
} // namespace detail

template <EventCodeEnum E> const EventCodeEnumeration& EventCodeEnumeration::Of() {
    return detail::kEventCodeFamily<E>;
}

class EventCodeValue {
public:
    template <EventCodeEnum E>
    EventCodeValue(E code)
        : m_enumeration(&EventCodeEnumeration::Of<E>()), m_value(static_cast<int32_t>(code)) {}
    EventCodeValue(const EventCodeEnumeration& enumeration, int32_t value)
        : m_enumeration(&enumeration), m_value(value) {}

    const EventCodeEnumeration& enumeration() const { return *m_enumeration; }
    int32_t value() const { return m_value; }
    // The member's name, or the number when it names no member.
    std::string memberName() const;

    friend bool operator==(const EventCodeValue&, const EventCodeValue&) = default;

private:
    const EventCodeEnumeration* m_enumeration;
    int32_t m_value;
};

} // namespace Orvelle::Events

template <> struct std::hash<Orvelle::Events::EventCodeValue> {
    size_t operator()(const Orvelle::Events::EventCodeValue& code) const noexcept {
        return std::hash<const void*>()(&code.enumeration()) ^
               (static_cast<size_t>(code.value()) * 0x9E3779B1u);
    }
};

// The event-code families that content may name, by their qualified names
// ("Orvelle.Events.LevelEventCode"). Registering the same family again changes nothing.

namespace Orvelle::Events::EventCodeRegistry {

void Add(const EventCodeEnumeration& enumeration);
template <EventCodeEnum E> void Register() {
    Add(EventCodeEnumeration::Of<E>());
}

const EventCodeEnumeration* Find(std::string_view qualifiedName);

// Exact, case-sensitive names; throws std::invalid_argument for an unknown family or member.
EventCodeValue Resolve(std::string_view qualifiedName, std::string_view memberName);

} // namespace Orvelle::Events::EventCodeRegistry

namespace engine {
template <class T> class TypeBuilder;
}

namespace Orvelle::Events {

// An event code stored by name in content, e.g.
//   {"m_EventType": "Orvelle.Events.LevelEventCode", "m_EventCode": "OnWinLevel"}
struct EventCode {
    std::string m_EventType;
    std::string m_EventCode;

    // Throws std::invalid_argument when either name is unknown.
    EventCodeValue eventCode() const;
    operator EventCodeValue() const { return eventCode(); }

    static void Reflect(engine::TypeBuilder<EventCode>& t);
};

} // namespace Orvelle::Events
