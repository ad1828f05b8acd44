#pragma once
// The record a change event carries: the value before and after one assignment. A small value
// type, copied to every handler, so handlers may keep it without sharing state.

#include <utility>

namespace Orvelle::Events {

template <class T> class ValueDataChanged {
public:
    ValueDataChanged() = default;
    ValueDataChanged(T oldValue, T newValue)
        : m_OldValue(std::move(oldValue)), m_NewValue(std::move(newValue)) {}

    const T& oldValue() const { return m_OldValue; }
    const T& newValue() const { return m_NewValue; }
    void SetOldValue(T oldValue) { m_OldValue = std::move(oldValue); }
    void SetNewValue(T newValue) { m_NewValue = std::move(newValue); }

private:
    T m_OldValue{};
    T m_NewValue{};
};

} // namespace Orvelle::Events
