#pragma once
// The one way the engine changes a list while it walks it (phase lists, frame systems, event
// handlers):
// - Add appends; a walk in progress does not reach the new entry, the next walk does.
// - Remove leaves a hole at once, so indices stay put and a walk in progress skips it.
// - An entry that tests false (a null pointer, an empty delegate, a handler whose owner died) is
//   a hole too.
// - Holes are closed by Compact, which is refused during a walk; the owner calls it between walks.
// - The walk depth is restored however a visit ends, exceptions included.
// Capacity is kept, so steady use allocates nothing.

#include "engine/core/Log.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

template <class T> class PassList {
public:
    // The entry's index, valid until the next Compact.
    size_t Add(T item) {
        m_items.push_back(std::move(item));
        return m_items.size() - 1;
    }
    void Remove(size_t index) {
        m_items[index] = T();
        m_holes = true;
    }
    template <class Match> bool RemoveLast(Match&& match) {
        for (size_t i = m_items.size(); i-- > 0;)
            if (m_items[i] && match(m_items[i])) {
                Remove(i);
                return true;
            }
        return false;
    }
    void Clear() {
        if (walking()) {
            for (T& item : m_items)
                item = T();
            m_holes = !m_items.empty();
        } else {
            m_items.clear();
            m_holes = false;
        }
    }

    // Visits the entries present when the walk began, skipping holes. The visit gets the entry in
    // place: it must copy what it needs before anything it calls can add to this list.
    template <class Visit> void ForEach(Visit&& visit) {
        WalkScope scope(*this);
        const size_t count = m_items.size();
        for (size_t i = 0; i < count; ++i) {
            if (m_items[i])
                visit(m_items[i]);
            else
                m_holes = true;
        }
    }

    // Closes the holes, keeping order; onMoved(entry, newIndex) hears of every entry that moved.
    template <class OnMoved> void Compact(OnMoved&& onMoved) {
        PLUMBROOK_ASSERT(!walking(), "a PassList is compacted between walks, never during one");
        size_t kept = 0;
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (!m_items[i])
                continue;
            if (kept != i) {
                m_items[kept] = std::move(m_items[i]);
                onMoved(m_items[kept], kept);
            }
            ++kept;
        }
        m_items.resize(kept);
        m_holes = false;
    }
    void Compact() {
        Compact([](const T&, size_t) {});
    }
    void CompactIfIdle() {
        if (m_holes && !walking())
            Compact();
    }

    bool walking() const { return m_walkDepth > 0; }
    bool hasHoles() const { return m_holes; }
    // Entries including holes.
    size_t size() const { return m_items.size(); }
    size_t LiveCount() const {
        size_t n = 0;
        for (const T& item : m_items)
            n += static_cast<bool>(item);
        return n;
    }
    T& operator[](size_t index) { return m_items[index]; }
    const T& operator[](size_t index) const { return m_items[index]; }
    // For owners that keep the entries in an order of their own; only between walks.
    std::vector<T>& items() { return m_items; }
    const std::vector<T>& items() const { return m_items; }

private:
    struct WalkScope {
        explicit WalkScope(PassList& list) : list(list) { ++list.m_walkDepth; }
        ~WalkScope() { --list.m_walkDepth; }
        WalkScope(const WalkScope&) = delete;
        WalkScope& operator=(const WalkScope&) = delete;
        PassList& list;
    };

    std::vector<T> m_items;
    int32_t m_walkDepth = 0;
    bool m_holes = false;
};

} // namespace engine
