#pragma once
// Sets a value (a flag, a depth) for the length of a scope and puts the old one back however the
// scope ends, so a throwing callback never leaves a service thinking it is still inside a step.

namespace engine {

template <class T> class ScopedChange {
public:
    ScopedChange(T& value, T during) : m_value(value), m_saved(value) { m_value = during; }
    ~ScopedChange() { m_value = m_saved; }
    ScopedChange(const ScopedChange&) = delete;
    ScopedChange& operator=(const ScopedChange&) = delete;

private:
    T& m_value;
    T m_saved;
};

} // namespace engine
