#pragma once
// A weak reference to an engine Object. It reads as empty once the object has been destroyed
// (or marked for destruction), which is how game code tells whether a referenced object still exists.
//
// - Identity outlives the target: a dead ref still equals every other ref made from the same
//   object, and hashes alike, so maps keyed by target (tweens, trigger pairs) stay consistent.
// - T may be an interface that does not derive from Object (Ref<IToiletRoom>): the object behind
//   it is found by dynamic_cast once, at construction, and the interface pointer is cached.
// - Single-threaded by design: the count is a plain integer.

#include "engine/core/Object.h"

#include <cstddef>
#include <functional>
#include <type_traits>

namespace engine {

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_anchor(AnchorOf(object)), m_pointer(m_anchor ? object : nullptr) { Retain(); }
    Ref(T& object) : Ref(&object) {}
    Ref(const Ref& other) : m_anchor(other.m_anchor), m_pointer(other.m_pointer) { Retain(); }
    Ref(Ref&& other) noexcept : m_anchor(other.m_anchor), m_pointer(other.m_pointer) {
        other.m_anchor = nullptr;
        other.m_pointer = nullptr;
    }
    // Converting keeps the identity even when the target is already gone.
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : m_anchor(other.m_anchor), m_pointer(other.Get()) {
        Retain();
    }
    ~Ref() { Release(); }

    Ref& operator=(const Ref& other) {
        if (this != &other) {
            Ref copy(other);
            Swap(copy);
        }
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            Release();
            m_anchor = other.m_anchor;
            m_pointer = other.m_pointer;
            other.m_anchor = nullptr;
            other.m_pointer = nullptr;
        }
        return *this;
    }

    // A ref to the same object seen as another type; empty when the object is not one (or is gone).
    template <class U> static Ref DynamicFrom(const Ref<U>& other) {
        return Ref(other ? dynamic_cast<T*>(other.Get()) : nullptr);
    }

    T* Get() const { return m_anchor && m_anchor->target ? m_pointer : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // Two refs are equal when they were made from the same object, alive or not.
    template <class U> friend bool operator==(const Ref& a, const Ref<U>& b) {
        return a.identity() == b.identity();
    }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

    // The same for every ref made from one object, and stable across its death.
    const void* identity() const { return m_anchor; }

private:
    template <class U> friend class Ref;

    static detail::Anchor* AnchorOf(T* object) {
        if (!object)
            return nullptr;
        if constexpr (std::is_base_of_v<Object, T>) {
            return static_cast<const Object*>(object)->m_anchor;
        } else {
            static_assert(std::is_polymorphic_v<T>,
                          "Ref<T> needs T derived from engine::Object or polymorphic");
            const Object* owner = dynamic_cast<const Object*>(object);
            return owner ? owner->m_anchor : nullptr;
        }
    }
    void Swap(Ref& other) {
        std::swap(m_anchor, other.m_anchor);
        std::swap(m_pointer, other.m_pointer);
    }
    void Retain() {
        if (m_anchor)
            ++m_anchor->refs;
    }
    void Release() {
        if (m_anchor && --m_anchor->refs == 0)
            delete m_anchor;
        m_anchor = nullptr;
        m_pointer = nullptr;
    }

    detail::Anchor* m_anchor = nullptr;
    T* m_pointer = nullptr;
};

} // namespace engine

template <class T> struct std::hash<engine::Ref<T>> {
    size_t operator()(const engine::Ref<T>& ref) const { return std::hash<const void*>()(ref.identity()); }
};
