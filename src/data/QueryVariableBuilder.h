#pragma once
// Builds a QueryVariable from constants, in order of precedence:
//   auto query = QueryVariableBuilder<int>().AddConditional(1, isA).AddConditional(2,
//   isB).Fallback(0).QueryVariable();
// Every source it makes is a constant; writes to them have no effect.

#include "data/QueryVariable.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Tessmark::Utils {

template <class T> class QueryVariableBuilder {
public:
    using Variable = typename ConditionalVariable<T>::Variable;

    QueryVariableBuilder() : queryVariable(std::nullopt, std::vector<ConditionalVariable<T>>{}) {}

    QueryVariableBuilder& AddConditional(T value, std::function<bool()> condition) {
        queryVariable.Append(
            ConditionalVariable<T>(Variable(std::move(value)), std::nullopt, std::move(condition)));
        return *this;
    }
    QueryVariableBuilder& Fallback(T value) {
        queryVariable.SetFallbackVariable(Variable(std::move(value)));
        return *this;
    }
    QueryVariableBuilder& StaticCache(bool staticCache) {
        queryVariable.StaticCache = staticCache;
        return *this;
    }

    // A copy of the query built so far; the builder may go on.
    Tessmark::Utils::QueryVariable<T> QueryVariable() const { return queryVariable; }

private:
    Tessmark::Utils::QueryVariable<T> queryVariable;
};

} // namespace Tessmark::Utils
