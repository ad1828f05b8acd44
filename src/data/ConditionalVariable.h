#pragma once
// One value read from, or written to, one of two sources, chosen by a condition at every access:
// the true source while the condition holds (or when there is none), the fallback source
// otherwise. Accessing the fallback when there is none throws std::logic_error.

#include "data/Returns.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace Tessmark::Utils {

template <class T> class ConditionalVariable {
public:
    // A value source: reads call GetFunc, writes call SetFunc.
    class Variable {
    public:
        template <detail::Returns<T> GetFunc>
        Variable(GetFunc getFunc, std::function<void(T)> setFunc)
            : m_GetFunc(std::move(getFunc)), m_SetFunc(std::move(setFunc)) {}
        // Reads the constant, writes through setFunc.
        Variable(T value, std::function<void(T)> setFunc)
            : Variable([value = std::move(value)] { return value; }, std::move(setFunc)) {}
        // Reads the constant; writes have no effect.
        explicit Variable(T value) : Variable(std::move(value), [](T) {}) {}

        T Value() const { return m_GetFunc(); }
        void SetValue(T value) const { m_SetFunc(std::move(value)); }

        const std::function<T()>& GetFunc() const { return m_GetFunc; }
        const std::function<void(T)>& SetFunc() const { return m_SetFunc; }

    private:
        std::function<T()> m_GetFunc;
        std::function<void(T)> m_SetFunc;
    };

    ConditionalVariable(Variable trueValue, std::optional<Variable> fallbackValue,
                        std::function<bool()> condition)
        : m_TrueValue(std::move(trueValue)), m_FallbackValue(std::move(fallbackValue)),
          m_Condition(std::move(condition)) {}
    // Two constants; writes have no effect.
    ConditionalVariable(T trueValue, T fallbackValue, std::function<bool()> condition)
        : ConditionalVariable(Variable(std::move(trueValue)), Variable(std::move(fallbackValue)),
                              std::move(condition)) {}

    T Value() const { return Chosen().Value(); }
    void SetValue(T value) const { Chosen().SetValue(std::move(value)); }

    const Variable& TrueValue() const { return m_TrueValue; }
    void SetTrueValue(Variable trueValue) { m_TrueValue = std::move(trueValue); }
    const std::optional<Variable>& FallbackValue() const { return m_FallbackValue; }
    void SetFallbackValue(std::optional<Variable> fallbackValue) {
        m_FallbackValue = std::move(fallbackValue);
    }
    // Empty when there is none (the true source is then always used).
    const std::function<bool()>& Condition() const { return m_Condition; }

private:
    const Variable& Chosen() const {
        if (!m_Condition || m_Condition())
            return m_TrueValue;
        if (!m_FallbackValue)
            throw std::logic_error(
                "ConditionalVariable: the condition is false and there is no fallback source");
        return *m_FallbackValue;
    }

    Variable m_TrueValue;
    std::optional<Variable> m_FallbackValue;
    std::function<bool()> m_Condition;
};

} // namespace Tessmark::Utils
