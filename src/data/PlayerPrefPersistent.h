#pragma once
// Typed values in engine::Preferences() made in code, without events. Key and default are given as
// constants or as functions and evaluated anew at every access, so a key built from other state
// follows that state. Nothing is cached; a failing key or default function reaches the caller.
//
//   Tessmark::PlayerPrefPersistent::Int achievedLevel("PLAYER_ACHIEVED_LEVEL", -1);
//   Tessmark::PlayerPrefPersistent::Boolean music([this] { return m_Prefix + "_BGM_ON"; }, true);
//
// Boolean reads any non-zero integer as true and writes 1 or 0.

#include "data/Returns.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace Tessmark {

class PlayerPrefPersistent {
public:
    PlayerPrefPersistent() = delete;

    template <class T> class PersitstentValue {
    public:
        virtual ~PersitstentValue() = default;

        PersitstentValue(std::string key, T defaultValue)
            : PersitstentValue(Constant(std::move(key)), Constant(std::move(defaultValue))) {}
        template <detail::Returns<T> DefaultFunction>
        PersitstentValue(std::string key, DefaultFunction defaultValue)
            : PersitstentValue(Constant(std::move(key)), std::function<T()>(std::move(defaultValue))) {}
        template <detail::Returns<std::string> KeyFunction>
        PersitstentValue(KeyFunction key, T defaultValue)
            : PersitstentValue(std::function<std::string()>(std::move(key)),
                               Constant(std::move(defaultValue))) {}
        template <detail::Returns<std::string> KeyFunction, detail::Returns<T> DefaultFunction>
        PersitstentValue(KeyFunction key, DefaultFunction defaultValue)
            : getKey(std::move(key)), getDefaultValue(std::move(defaultValue)) {}

        T Value() const { return GetValue(); }
        // Writes through to the store at once.
        virtual void SetValue(const T& value) = 0;

    protected:
        virtual T GetValue() const = 0;

        std::function<std::string()> getKey;
        std::function<T()> getDefaultValue;

    private:
        template <class V> static std::function<V()> Constant(V value) {
            return [value = std::move(value)] { return value; };
        }
    };

    class Int : public PersitstentValue<int32_t> {
    public:
        using PersitstentValue<int32_t>::PersitstentValue;
        void SetValue(const int32_t& value) override;

    protected:
        int32_t GetValue() const override;
    };

    class Float : public PersitstentValue<float> {
    public:
        using PersitstentValue<float>::PersitstentValue;
        void SetValue(const float& value) override;

    protected:
        float GetValue() const override;
    };

    class String : public PersitstentValue<std::string> {
    public:
        using PersitstentValue<std::string>::PersitstentValue;
        void SetValue(const std::string& value) override;

    protected:
        std::string GetValue() const override;
    };

    class Boolean : public PersitstentValue<bool> {
    public:
        using PersitstentValue<bool>::PersitstentValue;
        void SetValue(const bool& value) override;

    protected:
        bool GetValue() const override;
    };
};

} // namespace Tessmark
