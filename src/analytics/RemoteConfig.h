#pragma once
// Tuning values looked up by key, always with a default that answers when there is no manager, no
// service or no value.

#include "analytics/AnalyticsManager.h"
#include "core/Singleton.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <optional>
#include <string>
#include <string_view>

namespace Tessmark {

class IRemoteConfigService {
public:
    virtual ~IRemoteConfigService() = default;
    virtual float GetFloat(const std::string& key, float defaultValue) = 0;
    virtual int GetInt(const std::string& key, int defaultValue) = 0;
    // No value (nullopt) makes the manager answer with the default.
    virtual std::optional<std::string> GetString(const std::string& key, const std::string& defaultValue) = 0;
};

class RemoteConfigServiceBehaviour : public engine::Component {
public:
    virtual IRemoteConfigService* GetService() = 0;
};

// A back end not present on this platform: every lookup answers its default.
class FirebaseRemoteConfig final : public RemoteConfigServiceBehaviour, public IRemoteConfigService {
public:
    static constexpr Analytics::OptionalDependencyAttribute kOptionalDependency{"RemoteConfig",
                                                                                "Tessmark_FirebaseRC"};

    bool developerMode = false;

    IRemoteConfigService* GetService() override { return this; }
    float GetFloat(const std::string&, float defaultValue) override { return defaultValue; }
    int GetInt(const std::string&, int defaultValue) override { return defaultValue; }
    std::optional<std::string> GetString(const std::string&, const std::string& defaultValue) override {
        return defaultValue;
    }
    bool HasKey(const std::string&) const { return false; }

    static void Reflect(engine::TypeBuilder<FirebaseRemoteConfig>& t);
};

// A back end not present on this platform: every lookup answers its default.
class EngineRemoteConfigImplementation final : public RemoteConfigServiceBehaviour,
                                               public IRemoteConfigService {
public:
    static constexpr Analytics::OptionalDependencyAttribute kOptionalDependency{"EngineRemoteConfig",
                                                                                "Tessmark_EngineRC"};

    IRemoteConfigService* GetService() override { return this; }
    float GetFloat(const std::string&, float defaultValue) override { return defaultValue; }
    int GetInt(const std::string&, int defaultValue) override { return defaultValue; }
    std::optional<std::string> GetString(const std::string&, const std::string& defaultValue) override {
        return defaultValue;
    }
};

// The platform's remote-settings store (engine/services/RemoteSettings.h): asks for an update when
// created and answers from the store, so lookups return fresh values once the update arrived.
class EngineRemoteSettingImplementation final : public RemoteConfigServiceBehaviour,
                                                public IRemoteConfigService {
public:
    IRemoteConfigService* GetService() override { return this; }
    float GetFloat(const std::string& key, float defaultValue) override;
    int GetInt(const std::string& key, int defaultValue) override;
    std::optional<std::string> GetString(const std::string& key, const std::string& defaultValue) override;

    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnRemoteSettingsCompleted(bool fromServer, bool changed, int responseCode);
};

// One manager at a time: a later one destroys its object.
class RemoteConfigManager final : public Singleton<RemoteConfigManager> {
public:
    static float GetFloat(const std::string& key, float defaultValue);
    static int GetInt(const std::string& key, int defaultValue);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    // The live manager's service, or null.
    static IRemoteConfigService* GetService();

    RemoteConfigManager() { duplicateAllow = false; }
    void OnCreate() override;

    static void Reflect(engine::TypeBuilder<RemoteConfigManager>& t);

private:
    engine::Ref<RemoteConfigServiceBehaviour> serviceRef;
};

} // namespace Tessmark
