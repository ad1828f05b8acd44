#pragma once
// Level progress reported to the analytics services. A level event visits every enabled service
// in list order: a service that implements the event's ILogger sends it in its own vocabulary, any
// other gets SendEventLog with the event's default key and {"level_index": n}.

#include "analytics/InternalLogger.h"
#include "core/Singleton.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"

#include <any>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Tessmark::Analytics {

using AdditionData = std::map<std::string, std::any>;

// Which outside SDK class a service needs and the build symbol that switches its SDK calls on.
// Read by build tooling only.
struct OptionalDependencyAttribute {
    std::string_view dependentClass;
    std::string_view define;
};

class AnalyticsService : public engine::Component {
public:
    InternalLogger logger;
    bool EnableAnalyticsLogging = true;

    virtual void SendEventLog(const std::string& eventKey, const AdditionData& additionData) = 0;

    static void Reflect(engine::TypeBuilder<AnalyticsService>& t);
};

// One manager for the whole run: it is kept across scenes, and a later one destroys its object.
class AnalyticsManager : public Singleton<AnalyticsManager> {
public:
    InternalLogger logger;

    AnalyticsManager() {
        duplicateAllow = false;
        keepAlive = true;
    }

    // Visits every enabled service: cast gives the service as T or null; with a T the required
    // callback runs, otherwise the default one.
    template <class T, class Cast, class Required, class Default>
    void LogEvent(Cast&& castFunc, Required&& callbackWithRequiredService,
                  Default&& callbackWithDefaultService) {
        for (const engine::Ref<AnalyticsService>& ref : services) {
            AnalyticsService* service = ref.Get();
            if (!service || !service->EnableAnalyticsLogging)
                continue;
            if (T* required = castFunc(*service))
                callbackWithRequiredService(*required);
            else
                callbackWithDefaultService(*service);
        }
    }

    const std::vector<engine::Ref<AnalyticsService>>& Services() const { return services; }

    static void Reflect(engine::TypeBuilder<AnalyticsManager>& t);

private:
    std::vector<engine::Ref<AnalyticsService>> services;
};

namespace detail {
// The shared shape of the three level events: log, visit, and turn a failure into one error line.
template <class ILogger, class Required>
void ReportLevelEvent(AnalyticsManager* manager, std::string_view managerLine, const char* defaultKey,
                      int levelIndex, Required&& required) {
    if (!manager)
        return;
    manager->logger.Log(std::string(managerLine) + std::to_string(levelIndex));
    try {
        manager->LogEvent<ILogger>(
            [](AnalyticsService& service) { return dynamic_cast<ILogger*>(&service); },
            [&](ILogger& service) { required(service, levelIndex); },
            [&](AnalyticsService& service) {
                service.SendEventLog(defaultKey, AdditionData{{"level_index", levelIndex}});
            });
    } catch (const std::exception& failure) {
        engine::Log::Error(failure.what());
    }
}
} // namespace detail

struct LevelStartedEvent {
    class ILogger {
    public:
        virtual ~ILogger() = default;
        virtual void LevelStarted(int levelIndex) = 0;
    };
    static void LevelStarted(AnalyticsManager* manager, int levelIndex) {
        detail::ReportLevelEvent<ILogger>(manager, "Send started level ", "level_started", levelIndex,
                                          [](ILogger& service, int n) { service.LevelStarted(n); });
    }
};

struct LevelAchievedEvent {
    class ILogger {
    public:
        virtual ~ILogger() = default;
        virtual void LevelAchieved(int levelIndex) = 0;
    };
    static void LevelAchieved(AnalyticsManager* manager, int levelIndex) {
        detail::ReportLevelEvent<ILogger>(manager, "Send ended level ", "level_achieved", levelIndex,
                                          [](ILogger& service, int n) { service.LevelAchieved(n); });
    }
};

struct LevelFailedEvent {
    class ILogger {
    public:
        virtual ~ILogger() = default;
        virtual void LevelFailed(int levelIndex) = 0;
    };
    static void LevelFailed(AnalyticsManager* manager, int levelIndex) {
        detail::ReportLevelEvent<ILogger>(manager, "Send failed level ", "level_failed", levelIndex,
                                          [](ILogger& service, int n) { service.LevelFailed(n); });
    }
};

} // namespace Tessmark::Analytics
