#pragma once
// The preference assets (PPrefBool, PPrefInt, PPrefFloat, PPrefString) and their shared shape: a value
// kept in engine::Preferences() under the authored key, verbatim, with the authored default for an
// absent key.
// - Nothing is cached: every Get asks the store and every Set goes to it at once, so two assets
//   with the same key always agree. The store writes the file behind, at the end of the frame.
// - Set reads the old value, writes, then raises onValueChanged (when ShouldRaise agrees). The event
//   starts with one handler that does nothing; a handler that throws is logged and skipped, so it
//   never stops the others or reaches the caller, and the value is already stored.
// - Clear deletes the key and raises nothing.

#include "engine/content/Asset.h"
#include "engine/content/Reflect.h"
#include "engine/core/Log.h"
#include "engine/events/Event.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/Storage.h"

#include <cstdint>
#include <string>
#include <utility>

template <class T> class PreferenceAsset : public engine::Asset {
public:
    struct ValueChangedData {
        T oldValue{};
        T newValue{};
    };
    // Handlers get the record by const reference: a long text is not copied once per handler.
    using ChangedEvent = engine::Event<void(const ValueChangedData&)>;

    ChangedEvent onValueChanged;

    PreferenceAsset() { onValueChanged.Subscribe(ChangedEvent::Handler::template Of<&Ignore>()); }

    T Get() const { return Read(engine::Preferences()); }
    operator T() const { return Get(); }
    void Set(T value) {
        T old = Get();
        Write(engine::Preferences(), value);
        if (ShouldRaise(old, value))
            InvokeDataChangedEvent(std::move(old), std::move(value));
    }
    void Clear() { engine::Preferences().DeleteKey(key); }
    // The value a new player starts from.
    const T& authoredDefault() const { return defaultValue; }

    // Serves every preference asset: Self is the registered asset class.
    template <class Self> static void Reflect(engine::TypeBuilder<Self>& t) {
        t.Field("key", static_cast<std::string Self::*>(&PreferenceAsset::key))
            .Field("defaultValue", static_cast<T Self::*>(&PreferenceAsset::defaultValue));
    }

protected:
    virtual T Read(const engine::PreferenceStore& store) const = 0;
    virtual void Write(engine::PreferenceStore& store, const T& value) = 0;
    // Whether Set raises for this pair; most preferences raise on every Set, also an unchanged one.
    virtual bool ShouldRaise(const T& /*oldValue*/, const T& /*newValue*/) const { return true; }

    std::string key;
    T defaultValue{};

private:
    void InvokeDataChangedEvent(T oldValue, T newValue) {
        RaiseEvent(ValueChangedData{std::move(oldValue), std::move(newValue)});
    }
    // Listeners of a stored setting must not be able to stop each other or the code that changed it.
    void RaiseEvent(const ValueChangedData& data) {
        onValueChanged.InvokeGuarded(
            [this](std::string_view message) {
                engine::Log::Error(name() + ": handler failed: " + std::string(message));
            },
            data);
    }
    static void Ignore(const ValueChangedData&) {}
};

// Stored as the integer 1 (true) or 0 (false); only a stored 1 reads as true.
class PPrefBool : public PreferenceAsset<bool> {
protected:
    bool Read(const engine::PreferenceStore& store) const override;
    void Write(engine::PreferenceStore& store, const bool& value) override;
};

class PPrefInt : public PreferenceAsset<int32_t> {
protected:
    int32_t Read(const engine::PreferenceStore& store) const override;
    void Write(engine::PreferenceStore& store, const int32_t& value) override;
};

// Unlike the other preferences, Set raises only when the value changed (a NaN always counts as a
// change).
class PPrefFloat : public PreferenceAsset<float> {
protected:
    float Read(const engine::PreferenceStore& store) const override;
    void Write(engine::PreferenceStore& store, const float& value) override;
    bool ShouldRaise(const float& oldValue, const float& newValue) const override;
};

class PPrefString : public PreferenceAsset<std::string> {
protected:
    std::string Read(const engine::PreferenceStore& store) const override;
    void Write(engine::PreferenceStore& store, const std::string& value) override;
};
