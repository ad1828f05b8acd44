/*
 * Answers lookups for tuning values through a chain that tolerates gaps: the static getters of
 * RemoteConfigManager find the live manager, then its service component, then that component's
 * service interface, and fall back to the caller's default when a link is missing.
 * EngineRemoteSettingImplementation passes lookups straight to the engine's RemoteSettings and
 * keeps no copy. It subscribes and asks for an update when created, and unsubscribes when
 * destroyed.
 */
#include "analytics/RemoteConfig.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/services/RemoteSettings.h"

namespace Tessmark {

float EngineRemoteSettingImplementation::GetFloat(const std::string& key, float defaultValue) {
    return engine::RemoteSettings::Instance().GetFloat(key, defaultValue);
}

int EngineRemoteSettingImplementation::GetInt(const std::string& key, int defaultValue) {
    return engine::RemoteSettings::Instance().GetInt(key, defaultValue);
}

std::optional<std::string> EngineRemoteSettingImplementation::GetString(const std::string& key,
                                                                        const std::string& defaultValue) {
    return engine::RemoteSettings::Instance().GetString(key, defaultValue);
}

void EngineRemoteSettingImplementation::OnCreate() {
    engine::RemoteSettings& settings = engine::RemoteSettings::Instance();
    // Subscribes before requesting, so a completion raised during the request itself still finds
    // the handler.
    settings.Completed.Subscribe(decltype(settings.Completed)::Handler::Of<
                                 &EngineRemoteSettingImplementation::OnRemoteSettingsCompleted>(this));
    settings.RequestUpdate();
}

// The store outlives every scene; without this a destroyed service would stay subscribed.
void EngineRemoteSettingImplementation::OnDestroy() {
    engine::RemoteSettings& settings = engine::RemoteSettings::Instance();
    // The handler is built from the same method and object as in OnCreate, so that it matches the
    // subscription to be removed.
    settings.Completed.Unsubscribe(decltype(settings.Completed)::Handler::Of<
                                   &EngineRemoteSettingImplementation::OnRemoteSettingsCompleted>(this));
}

// Nothing to do on completion: lookups read the store directly, so there is no value held here to
// refresh.
void EngineRemoteSettingImplementation::OnRemoteSettingsCompleted(bool, bool, int) {}

void RemoteConfigManager::OnCreate() {
    // Must run first, since the comparison below relies on the instance being settled; a duplicate
    // then leaves without reporting its own serviceRef.
    Singleton::OnCreate();
    if (Instance() != this)
        return; // a duplicate, destroyed
    if (!serviceRef)
        engine::Log::Error("RemoteConfigManager on \"" + gameObject().name() +
                           "\" has no serviceRef; every lookup answers its default");
}

IRemoteConfigService* RemoteConfigManager::GetService() {
    RemoteConfigManager* manager = Instance();
    RemoteConfigServiceBehaviour* behaviour = manager ? manager->serviceRef.Get() : nullptr;
    return behaviour ? behaviour->GetService() : nullptr;
}

float RemoteConfigManager::GetFloat(const std::string& key, float defaultValue) {
    IRemoteConfigService* service = GetService();
    return service ? service->GetFloat(key, defaultValue) : defaultValue;
}

int RemoteConfigManager::GetInt(const std::string& key, int defaultValue) {
    IRemoteConfigService* service = GetService();
    return service ? service->GetInt(key, defaultValue) : defaultValue;
}

std::string RemoteConfigManager::GetString(const std::string& key, const std::string& defaultValue) {
    IRemoteConfigService* service = GetService();
    // A missing service and a service without a value both end as nullopt, so one test below
    // covers the two cases.
    std::optional<std::string> value = service ? service->GetString(key, defaultValue) : std::nullopt;
    return value ? *value : defaultValue;
}

void FirebaseRemoteConfig::Reflect(engine::TypeBuilder<FirebaseRemoteConfig>& t) {
    t.Field("developerMode", &FirebaseRemoteConfig::developerMode);
}

void RemoteConfigManager::Reflect(engine::TypeBuilder<RemoteConfigManager>& t) {
    ReflectSingleton(t);
    t.Field("serviceRef", &RemoteConfigManager::serviceRef);
}

} // namespace Tessmark
