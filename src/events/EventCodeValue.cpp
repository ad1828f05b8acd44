/*
 * Gives an event code printable text, falling back to its number in decimal.
 */
#include "events/EventCodeValue.h"

namespace Orvelle::Events {

std::string EventCodeValue::memberName() const {
    std::string_view name = m_enumeration->memberName(m_value);
    return name.empty() ? std::to_string(m_value) : std::string(name);
}

} // namespace Orvelle::Events
