#pragma once
// A range asset holds authored bounds and maps values to fractions and back; it holds no current
// value. The current value lives in a RangeVariableReference made from the asset, which caches the
// value's fraction for progress displays.
// - The runtime bounds (minValue/maxValue) are reset to the authored ones at every load. Writing
//   them changes the bounds for every reference made from the same asset and raises nothing.
// - A reference never clamps its value; only its fraction is confined to [0, 1]. The fraction is
//   recomputed at every assignment (also of an unchanged value, which refreshes it after the
//   bounds moved) and goes stale in between.
// - A reference's event always has one built-in handler that does nothing, called first; a
//   throwing handler stops the raise and reaches the assigning code, the value and fraction stay.
// - CreateRangeReference returns the reference by value: the caller owns it, keeps it where its
//   listeners can find it, and moves rather than copies it.

#include "data/ValueDataChanged.h"
#include "data/ValueEquality.h"
#include "engine/content/Asset.h"
#include "engine/content/Reflect.h"
#include "engine/events/Event.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <utility>

// Common base of every range asset (a pair of bounds that maps values to fractions).

class BaseRangeVariable : public engine::Asset {
public:
    ~BaseRangeVariable() override = 0;
};

inline BaseRangeVariable::~BaseRangeVariable() = default;

template <class T> class RangeVariable;

template <class T> class RangeVariableReference {
public:
    using ChangedEvent = engine::Event<void(Orvelle::Events::ValueDataChanged<T>)>;

    ChangedEvent onValueChanged;

    RangeVariableReference(const RangeVariable<T>& rangeSO, T value)
        : m_RangeSO(&rangeSO), m_Value(std::move(value)),
          m_InverseLerpValue(rangeSO.CalcInverseLerpValue(m_Value)) {
        onValueChanged.Subscribe(ChangedEvent::Handler::template Of<&Ignore>());
    }
    RangeVariableReference(const RangeVariableReference&) = delete;
    RangeVariableReference& operator=(const RangeVariableReference&) = delete;
    RangeVariableReference(RangeVariableReference&&) = default;
    RangeVariableReference& operator=(RangeVariableReference&&) = default;

    const T& minValue() const { return m_RangeSO->minValue(); }
    const T& maxValue() const { return m_RangeSO->maxValue(); }
    const T& value() const { return m_Value; }
    void SetValue(T value) {
        T old = std::exchange(m_Value, std::move(value));
        m_InverseLerpValue = m_RangeSO->CalcInverseLerpValue(m_Value);
        if (Orvelle::ValueEquals(old, m_Value))
            return;
        onValueChanged.Invoke(Orvelle::Events::ValueDataChanged<T>(std::move(old), m_Value));
    }
    float inverseLerpValue() const { return m_InverseLerpValue; }
    float CalcInverseLerpValue(const T& value) const { return m_RangeSO->CalcInverseLerpValue(value); }

private:
    static void Ignore(Orvelle::Events::ValueDataChanged<T>) {}

    const RangeVariable<T>* m_RangeSO;
    T m_Value;
    float m_InverseLerpValue;
};

template <class T> class RangeVariable : public BaseRangeVariable {
public:
    using ValueType = T;

    const T& minValue() const { return m_RuntimeMinValue; }
    void SetMinValue(T value) { m_RuntimeMinValue = std::move(value); }
    const T& maxValue() const { return m_RuntimeMaxValue; }
    void SetMaxValue(T value) { m_RuntimeMaxValue = std::move(value); }

    void OnAfterLoad() override {
        m_RuntimeMinValue = m_MinValue;
        m_RuntimeMaxValue = m_MaxValue;
    }

    virtual float CalcInverseLerpValue(const T& value) const = 0;
    virtual T CalcInterpolatedValue(float weight) const = 0;
    RangeVariableReference<T> CreateRangeReference(T value) const { return {*this, std::move(value)}; }
    virtual bool IsOutOfRange(const T& value) const = 0;

    // Serves every typed range: Self is the registered asset class.
    template <class Self> static void Reflect(engine::TypeBuilder<Self>& t) {
        t.Field("m_MinValue", static_cast<T Self::*>(&RangeVariable::m_MinValue))
            .Field("m_MaxValue", static_cast<T Self::*>(&RangeVariable::m_MaxValue));
    }

private:
    T m_MinValue{};
    T m_MaxValue{};
    T m_RuntimeMinValue{};
    T m_RuntimeMaxValue{};
};

class RangeFloatVariable : public RangeVariable<float> {
public:
    float CalcInverseLerpValue(const float& value) const override;
    float CalcInterpolatedValue(float weight) const override;
    // Both bounds are in range.
    bool IsOutOfRange(const float& value) const override;
};

class RangeIntVariable : public RangeVariable<int32_t> {
public:
    float CalcInverseLerpValue(const int32_t& value) const override;
    // Interpolates in floats and truncates toward zero: 0..10 at weight 0.99 gives 9.
    int32_t CalcInterpolatedValue(float weight) const override;
    // Both bounds are in range.
    bool IsOutOfRange(const int32_t& value) const override;
};

// A range along the segment from minValue to maxValue. Values off the segment (beside its line,
// before min or past max) are out of range and have the fraction 0; a zero-length segment holds
// only min.

class RangeVector3Variable : public RangeVariable<glm::vec3> {
public:
    float CalcInverseLerpValue(const glm::vec3& value) const override;
    glm::vec3 CalcInterpolatedValue(float weight) const override;
    bool IsOutOfRange(const glm::vec3& value) const override;
};
