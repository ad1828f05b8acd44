#pragma once
// One value taken from the first of an ordered list of conditionals whose condition holds (its
// true source; the conditionals' own fallbacks are never used), or from the query's fallback when
// none holds.
// - Every query remembers the source it chose. With StaticCache on, later accesses reuse that
//   source without evaluating any condition until ClearCache(); with it off every access queries.
// - Each conditional must have a condition (std::invalid_argument otherwise). An access that finds
//   no match and no fallback throws std::logic_error and forgets the cached source.

#include "data/ConditionalVariable.h"

#include <cstddef>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Tessmark::Utils {

template <class T> class QueryVariableBuilder;

template <class T> class QueryVariable {
public:
    using Variable = typename ConditionalVariable<T>::Variable;

    bool StaticCache = false;

    QueryVariable(std::optional<Variable> fallbackValue, std::vector<ConditionalVariable<T>> variables)
        : m_FallbackVariable(std::move(fallbackValue)) {
        for (ConditionalVariable<T>& variable : variables)
            Append(std::move(variable));
    }
    template <std::ranges::input_range Sequence>
    QueryVariable(std::optional<Variable> fallbackValue, const Sequence& variables)
        : QueryVariable(std::move(fallbackValue),
                        std::vector<ConditionalVariable<T>>(std::ranges::begin(variables),
                                                            std::ranges::end(variables))) {}

    T Value() { return Source().Value(); }
    void SetValue(T value) { Source().SetValue(std::move(value)); }
    void ClearCache() { m_StaticCachedValue.reset(); }

    const std::vector<ConditionalVariable<T>>& Variables() const { return m_Variables; }
    const std::optional<Variable>& FallbackVariable() const { return m_FallbackVariable; }
    void SetFallbackVariable(std::optional<Variable> fallbackVariable) {
        m_FallbackVariable = std::move(fallbackVariable);
        // A cached choice of the old fallback must not outlive it.
        if (m_StaticCachedValue == kFallback)
            ClearCache();
    }

private:
    friend class QueryVariableBuilder<T>;
    // Marks the cached source as the query's fallback rather than one of the conditionals.
    static constexpr size_t kFallback = static_cast<size_t>(-1);

    void Append(ConditionalVariable<T> variable) {
        if (!variable.Condition())
            throw std::invalid_argument("QueryVariable: every conditional needs a condition");
        m_Variables.push_back(std::move(variable));
    }

    const Variable& Source() {
        if (!StaticCache || !m_StaticCachedValue)
            m_StaticCachedValue = GetVariable();
        return *m_StaticCachedValue == kFallback ? *m_FallbackVariable
                                                 : m_Variables[*m_StaticCachedValue].TrueValue();
    }

    size_t GetVariable() {
        for (size_t i = 0; i < m_Variables.size(); ++i)
            if (m_Variables[i].Condition()())
                return i;
        if (!m_FallbackVariable) {
            m_StaticCachedValue.reset();
            throw std::logic_error("QueryVariable: no condition holds and there is no fallback");
        }
        return kFallback;
    }

    std::vector<ConditionalVariable<T>> m_Variables;
    std::optional<Variable> m_FallbackVariable;
    std::optional<size_t> m_StaticCachedValue;
};

} // namespace Tessmark::Utils
