#pragma once
// A weak reference to an engine Object. It reads as empty once the object has been destroyed
// (or marked for destruction), which is how game code tells whether a referenced object still exists.
// Single-threaded by design: the count is a plain integer.

#include <cstddef>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_anchor(object ? object->m_anchor : nullptr) { Retain(); }
    Ref(T& object) : Ref(&object) {}
    Ref(const Ref& other) : m_anchor(other.m_anchor) { Retain(); }
    Ref(Ref&& other) noexcept : m_anchor(other.m_anchor) { other.m_anchor = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}
    ~Ref() { Release(); }

    Ref& operator=(const Ref& other) {
        if (m_anchor != other.m_anchor) {
            Release();
            m_anchor = other.m_anchor;
            Retain();
        }
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            Release();
            m_anchor = other.m_anchor;
            other.m_anchor = nullptr;
        }
        return *this;
    }

    // Checked here rather than on the class, so that a type may hold a Ref to its own kind.
    T* Get() const {
        static_assert(std::is_base_of_v<Object, T>, "Ref<T> needs T derived from engine::Object");
        return m_anchor && m_anchor->target ? static_cast<T*>(m_anchor->target) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // Two refs are equal when they were made from the same object, alive or not.
    friend bool operator==(const Ref& a, const Ref& b) { return a.m_anchor == b.m_anchor; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    void Retain() {
        if (m_anchor)
            ++m_anchor->refs;
    }
    void Release() {
        if (m_anchor && --m_anchor->refs == 0)
            delete m_anchor;
        m_anchor = nullptr;
    }
    detail::Anchor* m_anchor = nullptr;
};

} // namespace engine
