/*
 * Ties the analytics, logging and remote-config classes to the text names under which the registry
 * knows them. A type given with a second template argument is registered with that class as its
 * base, and both bases used this way come ahead of the types that name them. The text names leave
 * out the namespaces.
 */
#include "analytics/AnalyticsTypes.h"

#include "analytics/AnalyticsServices.h"
#include "analytics/InternalLogger.h"
#include "analytics/RemoteConfig.h"
#include "engine/content/TypeRegistry.h"

void RegisterAnalyticsTypes(engine::TypeRegistry& registry) {
    registry.Register<Tessmark::InternalLogger>("InternalLogger");
    registry.Register<InternalLoggerSetting>("InternalLoggerSetting");

    using namespace Tessmark::Analytics;
    // The base comes first, then the services that pass it as their second argument; a new service
    // belongs after it to keep that order.
    registry.Register<AnalyticsService>("AnalyticsService");
    registry.Register<AnalyticsManager>("AnalyticsManager");
    registry.Register<FacebookAnalyticsService, AnalyticsService>("FacebookAnalyticsService");
    registry.Register<GameAnalyticsService, AnalyticsService>("GameAnalyticsService");
    registry.Register<AppMetricaAnalyticsService, AnalyticsService>("AppMetricaAnalyticsService");
    registry.Register<EngineAnalyticsService, AnalyticsService>("EngineAnalyticsService");
    registry.Register<AdjustAnalyticsService, AnalyticsService>("AdjustAnalyticsService");
    registry.Register<AppsflyerAnalyticsService, AnalyticsService>("AppsflyerAnalyticsService");
    registry.Register<FlurryAnalyticsService, AnalyticsService>("FlurryAnalyticsService");

    // The three remote-config back ends name this class as their base in the same way; the manager
    // is registered without one.
    registry.Register<Tessmark::RemoteConfigServiceBehaviour>("RemoteConfigServiceBehaviour");
    registry.Register<Tessmark::FirebaseRemoteConfig, Tessmark::RemoteConfigServiceBehaviour>(
        "FirebaseRemoteConfig");
    registry.Register<Tessmark::EngineRemoteConfigImplementation, Tessmark::RemoteConfigServiceBehaviour>(
        "EngineRemoteConfigImplementation");
    registry.Register<Tessmark::EngineRemoteSettingImplementation, Tessmark::RemoteConfigServiceBehaviour>(
        "EngineRemoteSettingImplementation");
    registry.Register<Tessmark::RemoteConfigManager>("RemoteConfigManager");
}
