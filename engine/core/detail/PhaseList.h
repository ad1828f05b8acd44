#pragma once
// The components that take part in one per-frame phase, in (execution order, creation order).
// Adding and removing during a pass is safe: removals leave a hole, additions wait in a side list
// until the next pass, so the entries of a pass stay where they are. Capacities are kept, so steady
// play allocates nothing here.

#include <cstdint>
#include <vector>

namespace engine {
class Component;

namespace detail {

class PhaseList {
public:
    // Returns the slot to give back to Remove.
    int32_t Add(Component* component);
    void Remove(int32_t slot, Component* component);

    // Folds in pending additions and closes holes, then calls visit for each entry of the pass (null
    // where one was removed since). `before` orders components; `onMoved` is told each component's
    // new slot. A pass started from inside a pass leaves the entries as they are.
    template <class Before, class OnMoved, class Visit>
    void Pass(Before&& before, OnMoved&& onMoved, Visit&& visit);

    size_t size() const { return m_entries.size(); }

    static constexpr int32_t kPendingBit = int32_t(1) << 30;

private:
    template <class Before, class OnMoved> void Prepare(Before&& before, OnMoved&& onMoved);

    std::vector<Component*> m_entries;
    std::vector<Component*> m_pending;
    std::vector<Component*> m_scratch;
    int m_passDepth = 0;
    bool m_hasHoles = false;
};

template <class Before, class OnMoved, class Visit>
void PhaseList::Pass(Before&& before, OnMoved&& onMoved, Visit&& visit) {
    if (m_passDepth == 0)
        Prepare(before, onMoved);
    ++m_passDepth;
    Component* const* entries = m_entries.data();
    const size_t count = m_entries.size();
    for (size_t i = 0; i < count; ++i)
        visit(entries[i]);
    --m_passDepth;
}

template <class Before, class OnMoved> void PhaseList::Prepare(Before&& before, OnMoved&& onMoved) {
    if (!m_hasHoles && m_pending.empty())
        return;
    // Pending entries arrive in activation order, which is neither creation nor execution order.
    std::erase(m_pending, nullptr);
    for (size_t i = 1; i < m_pending.size(); ++i) {
        Component* c = m_pending[i];
        size_t j = i;
        for (; j > 0 && before(c, m_pending[j - 1]); --j)
            m_pending[j] = m_pending[j - 1];
        m_pending[j] = c;
    }
    m_scratch.clear();
    size_t a = 0, b = 0;
    while (a < m_entries.size() || b < m_pending.size()) {
        if (a < m_entries.size() && !m_entries[a]) {
            ++a;
            continue;
        }
        bool takePending = a >= m_entries.size() || (b < m_pending.size() && before(m_pending[b], m_entries[a]));
        Component* c = takePending ? m_pending[b++] : m_entries[a++];
        onMoved(c, static_cast<int32_t>(m_scratch.size()));
        m_scratch.push_back(c);
    }
    m_entries.swap(m_scratch);
    m_pending.clear();
    m_hasHoles = false;
}

inline int32_t PhaseList::Add(Component* component) {
    m_pending.push_back(component);
    return static_cast<int32_t>(m_pending.size() - 1) | kPendingBit;
}

inline void PhaseList::Remove(int32_t slot, Component* component) {
    std::vector<Component*>& list = (slot & kPendingBit) ? m_pending : m_entries;
    size_t index = static_cast<size_t>(slot & ~kPendingBit);
    if (index < list.size() && list[index] == component) {
        list[index] = nullptr;
        m_hasHoles = true;
    }
}

} // namespace detail
} // namespace engine
