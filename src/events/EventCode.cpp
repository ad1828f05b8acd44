/*
 * Turns the two names that content stores for an event code into the code itself, and a code back
 * into text. The registered families sit in one process-wide list; eventCode() passes its strings
 * to Resolve, which finds the family and then asks it for the member's number. A family must have
 * been added before its names can be resolved.
 */
#include "events/EventCode.h"

#include "engine/content/TypeRegistry.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace Orvelle::Events {

std::string EventCodeValue::memberName() const {
    std::string_view name = m_enumeration->memberName(m_value);
    return name.empty() ? std::to_string(m_value) : std::string(name);
}

} // namespace Orvelle::Events

namespace Orvelle::Events {

namespace EventCodeRegistry {
namespace {
// Built on first use, so Add also works during static initialisation. It holds pointers, so a
// family must outlive the list.
std::vector<const EventCodeEnumeration*>& Families() {
    static std::vector<const EventCodeEnumeration*> families;
    return families;
}
} // namespace

void Add(const EventCodeEnumeration& enumeration) {
    auto& families = Families();
    // Compares addresses, not names, because the address is the family's identity.
    if (std::find(families.begin(), families.end(), &enumeration) == families.end())
        families.push_back(&enumeration);
}

const EventCodeEnumeration* Find(std::string_view qualifiedName) {
    for (const EventCodeEnumeration* family : Families())
        if (family->qualifiedName == qualifiedName)
            return family;
    return nullptr;
}

EventCodeValue Resolve(std::string_view qualifiedName, std::string_view memberName) {
    const EventCodeEnumeration* family = Find(qualifiedName);
    if (!family)
        throw std::invalid_argument("'" + std::string(qualifiedName) + "' is not an event code enumeration");
    std::optional<int32_t> value = family->memberValue(memberName);
    // Tests for presence, not for zero: OnWinLevel has the number 0 and is valid.
    if (!value)
        throw std::invalid_argument("'" + std::string(memberName) + "' is not a member of " +
                                    std::string(qualifiedName));
    return EventCodeValue(*family, *value);
}

} // namespace EventCodeRegistry
} // namespace Orvelle::Events

namespace Orvelle::Events {

EventCodeValue EventCode::eventCode() const {
    // Looks the names up on each call, so a changed string takes effect at once.
    return EventCodeRegistry::Resolve(m_EventType, m_EventCode);
}

void EventCode::Reflect(engine::TypeBuilder<EventCode>& t) {
    t.Field("m_EventType", &EventCode::m_EventType).Field("m_EventCode", &EventCode::m_EventCode);
}

} // namespace Orvelle::Events
