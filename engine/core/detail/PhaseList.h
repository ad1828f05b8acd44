#pragma once
// The components that take part in one per-frame phase, in (execution order, creation order).
// Changes during a pass follow PassList: removals leave a hole, additions are appended and join
// the order at the start of the next outermost pass. Capacities are kept, so steady play
// allocates nothing here.

#include "engine/core/PassList.h"

#include <cstdint>
#include <vector>

namespace engine {
class Component;

namespace detail {

class PhaseList {
public:
    // Room for this many entries from the start. A list reaches its largest size when the most
    // components happen to be active in its phase at once (say three cleanings overlapping, each
    // with its cleaner and trail), which can take minutes of steady play; growing then would
    // allocate in a frame long past the start.
    static constexpr size_t kInitialCapacity = 512;

    PhaseList() {
        m_entries.items().reserve(kInitialCapacity);
        m_scratch.reserve(kInitialCapacity);
    }

    // Returns the slot to give back to Remove.
    int32_t Add(Component* component) { return static_cast<int32_t>(m_entries.Add(component)); }
    void Remove(int32_t slot, Component* component) {
        const auto index = static_cast<size_t>(slot);
        if (index < m_entries.size() && m_entries[index] == component)
            m_entries.Remove(index);
    }

    // Orders what was added and closes holes (unless a pass is already running), then calls
    // visit for each entry of the pass. `before` orders components; `onMoved` is told each
    // component's new slot.
    template <class Before, class OnMoved, class Visit>
    void Pass(Before&& before, OnMoved&& onMoved, Visit&& visit) {
        if (!m_entries.walking())
            Prepare(before, onMoved);
        m_entries.ForEach([&](Component* component) { visit(component); });
    }

    size_t size() const { return m_entries.size(); }

private:
    template <class Before, class OnMoved> void Prepare(Before&& before, OnMoved&& onMoved);

    PassList<Component*> m_entries;
    std::vector<Component*> m_scratch;
    size_t m_ordered = 0; // entries before this index are in order; later ones were added since
};

template <class Before, class OnMoved> void PhaseList::Prepare(Before&& before, OnMoved&& onMoved) {
    std::vector<Component*>& entries = m_entries.items();
    if (!m_entries.hasHoles() && m_ordered == entries.size())
        return;
    // Additions arrive in activation order, which is neither creation nor execution order.
    for (size_t i = m_ordered + 1; i < entries.size(); ++i) {
        Component* c = entries[i];
        size_t j = i;
        for (; j > m_ordered && (!entries[j - 1] || (c && before(c, entries[j - 1]))); --j)
            entries[j] = entries[j - 1];
        entries[j] = c;
    }
    m_scratch.clear();
    size_t a = 0, b = m_ordered;
    while (a < m_ordered || b < entries.size()) {
        if (a < m_ordered && !entries[a]) {
            ++a;
            continue;
        }
        if (b < entries.size() && !entries[b]) {
            ++b;
            continue;
        }
        bool takeAdded = a >= m_ordered || (b < entries.size() && before(entries[b], entries[a]));
        Component* c = takeAdded ? entries[b++] : entries[a++];
        onMoved(c, static_cast<int32_t>(m_scratch.size()));
        m_scratch.push_back(c);
    }
    entries.swap(m_scratch);
    m_entries.Compact(); // nothing left to close; clears the record of holes
    m_ordered = entries.size();
}

} // namespace detail
} // namespace engine
