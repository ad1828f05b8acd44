#pragma once
// dynamic_cast of a component, remembered per dynamic type. A dynamic_cast that fails walks the
// type's bases comparing their names, and component lookups sit on every frame's paths (canvases,
// buttons, event handlers). For one dynamic type the cast always lands at the same offset from
// the Component base (or nowhere), so each thread keeps that offset in a small table per target.

#include "engine/core/Component.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace engine {

template <class T> T* ComponentCast(Component* c) {
    if (!c)
        return nullptr;
    constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
    struct Entry {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = kNotA;
    };
    thread_local std::array<Entry, 64> known;
    const std::type_info* type = &typeid(*c);
    Entry& entry = known[(reinterpret_cast<uintptr_t>(type) >> 4) % known.size()];
    if (entry.type != type) {
        T* found = dynamic_cast<T*>(c);
        entry.type = type;
        entry.offset =
            found ? reinterpret_cast<const char*>(found) - reinterpret_cast<const char*>(c) : kNotA;
        return found;
    }
    return entry.offset == kNotA ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + entry.offset);
}

template <class T> const T* ComponentCast(const Component* c) {
    return ComponentCast<T>(const_cast<Component*>(c));
}

} // namespace engine
