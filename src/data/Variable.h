#pragma once
// A value shared through a data asset: every component holding the asset reads the same value,
// and onValueChanged tells listeners about real changes.
// - The authored initialValue is copied into the runtime value each time the asset is loaded;
//   runtime values are never stored or persisted.
// - SetValue stores first, then raises only when IsEquals says the value changed. Handlers run in
//   subscription order and see the new value in Value(). A throwing handler stops the raise and
//   reaches the caller; the value stays stored. A handler may assign again (a nested change).
// - Reading is a field read and a change allocates nothing, so tuning values may be read and
//   written every frame.

#include "data/ValueDataChanged.h"
#include "data/ValueEquality.h"
#include "engine/content/Asset.h"
#include "engine/content/Reflect.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/events/Event.h"

#include <cstdint>
#include <glm/vec3.hpp>
#include <string>
#include <utility>

// Common base of every observable variable asset, so content and tools can treat them alike.

class BaseVariable : public engine::Asset {
public:
    ~BaseVariable() override = 0;
};

inline BaseVariable::~BaseVariable() = default;

template <class T> class Variable : public BaseVariable {
public:
    using ValueType = T;
    using ChangedEvent = engine::Event<void(Orvelle::Events::ValueDataChanged<T>)>;

    ChangedEvent onValueChanged;

    const T& Value() const { return runtimeValue; }
    void SetValue(T value) {
        T old = std::exchange(runtimeValue, std::move(value));
        if (IsEquals(old, runtimeValue))
            return;
        onValueChanged.Invoke(Orvelle::Events::ValueDataChanged<T>(std::move(old), runtimeValue));
    }
    const T& InitialValue() const { return initialValue; }
    operator T() const { return runtimeValue; }

    void OnAfterLoad() override { runtimeValue = initialValue; }

    // Serves every typed variable: Self is the registered asset class.
    template <class Self> static void Reflect(engine::TypeBuilder<Self>& t) {
        t.Field("initialValue", static_cast<T Self::*>(&Variable::initialValue));
    }

protected:
    virtual bool IsEquals(const T& valueA, const T& valueB) const {
        return Orvelle::ValueEquals(valueA, valueB);
    }

private:
    T initialValue{};
    T runtimeValue{};
};

class BoolVariable : public Variable<bool> {};
class IntVariable : public Variable<int32_t> {};
class FloatVariable : public Variable<float> {};
class StringVariable : public Variable<std::string> {};
class Vector3Variable : public Variable<glm::vec3> {};
// A shared reference to a scene object. Two values are equal when they name the same object, so
// assigning the object already held raises nothing; the value reads empty once the object is gone.
class SceneObjectVariable : public Variable<engine::Ref<engine::GameObject>> {};
