#pragma once
// The components that take part in one per-frame phase, in (execution order, creation order).
// Adding and removing during a pass is safe: removals leave a hole, additions wait in a side list
// until the next pass. Capacities are kept, so steady play allocates nothing here.

#include <cstdint>
#include <vector>

namespace engine {
class Component;

namespace detail {

// The order of components in every phase: lower execution order first, then creation order.
inline bool RunsBefore(int order, uint64_t sequence, int otherOrder, uint64_t otherSequence) {
    return order < otherOrder || (order == otherOrder && sequence < otherSequence);
}

class PhaseList {
public:
    struct Entry {
        Component* component;
        int order;
        uint64_t sequence;
    };

    // Returns the slot to give back to Remove.
    int32_t Add(Component* component, int order, uint64_t sequence);
    void Remove(int32_t slot, Component* component);

    // Folds in pending additions and closes holes; call before a pass. Reports moved slots through
    // the callback so components can keep their slot numbers current.
    template <class OnMoved> void Prepare(OnMoved&& onMoved);

    const std::vector<Entry>& entries() const { return m_entries; }
    size_t size() const { return m_entries.size(); }

    static constexpr int32_t kPendingBit = int32_t(1) << 30;

private:
    std::vector<Entry> m_entries;
    std::vector<Entry> m_pending;
    std::vector<Entry> m_scratch;
    bool m_hasHoles = false;
};

template <class OnMoved> void PhaseList::Prepare(OnMoved&& onMoved) {
    if (!m_hasHoles && m_pending.empty())
        return;
    auto before = [](const Entry& x, const Entry& y) {
        return RunsBefore(x.order, x.sequence, y.order, y.sequence);
    };
    // Pending entries arrive in activation order, which is neither creation nor execution order.
    for (size_t i = 1; i < m_pending.size(); ++i) {
        Entry e = m_pending[i];
        size_t j = i;
        for (; j > 0 && before(e, m_pending[j - 1]); --j)
            m_pending[j] = m_pending[j - 1];
        m_pending[j] = e;
    }
    m_scratch.clear();
    size_t a = 0, b = 0;
    while (a < m_entries.size() || b < m_pending.size()) {
        if (a < m_entries.size() && !m_entries[a].component) {
            ++a;
            continue;
        }
        if (b < m_pending.size() && !m_pending[b].component) {
            ++b;
            continue;
        }
        bool takePending = a >= m_entries.size() || (b < m_pending.size() && before(m_pending[b], m_entries[a]));
        const Entry& e = takePending ? m_pending[b++] : m_entries[a++];
        onMoved(e.component, static_cast<int32_t>(m_scratch.size()));
        m_scratch.push_back(e);
    }
    m_entries.swap(m_scratch);
    m_pending.clear();
    m_hasHoles = false;
}

inline int32_t PhaseList::Add(Component* component, int order, uint64_t sequence) {
    m_pending.push_back({component, order, sequence});
    return static_cast<int32_t>(m_pending.size() - 1) | kPendingBit;
}

inline void PhaseList::Remove(int32_t slot, Component* component) {
    std::vector<Entry>& list = (slot & kPendingBit) ? m_pending : m_entries;
    size_t index = static_cast<size_t>(slot & ~kPendingBit);
    if (index < list.size() && list[index].component == component) {
        list[index].component = nullptr;
        m_hasHoles = true;
    }
}

} // namespace detail
} // namespace engine
