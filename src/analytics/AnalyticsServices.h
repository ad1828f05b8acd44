/*
 * Declares one final component per outside analytics service, each deriving from AnalyticsService.
 * The first four also implement the level-started and level-achieved logger interfaces, so level
 * progress comes to them as a level index; the other three only take events by key with additional
 * data. Overrides with an empty body accept the event and drop it. The JSON library is only
 * forward-declared here, so a source file that defines or calls the routine taking JSON by value
 * needs the full header.
 */
#pragma once
// One service component per outside analytics service. Only the app-events and the progression
// services reach an SDK (engine/services/AnalyticsSdk.h); the others do what their comment says.

#include "analytics/AnalyticsManager.h"

#include <nlohmann/json_fwd.hpp>

namespace Tessmark::Analytics {

// App events: holds events until the SDK reports itself initialised, then sends them in order.
class FacebookAnalyticsService final : public AnalyticsService,
                                       public LevelAchievedEvent::ILogger,
                                       public LevelStartedEvent::ILogger {
public:
    // A static constant, so the dependency pair can be read from the type without creating the
    // component; the same holds in the classes below.
    static constexpr OptionalDependencyAttribute kOptionalDependency{"engine::AppEventsSdk", "Tessmark_FB"};

    void OnCreate() override;
    void LevelStarted(int levelIndex) override;
    void LevelAchieved(int levelIndex) override;
    void SendEventLog(const std::string& eventKey, const AdditionData& additionData) override;

private:
    void OnInitComplete();
    void OnHideGame(bool isGameShown);
    // Both arguments are taken by value, so the routine owns its copies and does not rely on the
    // caller's strings while it waits.
    engine::Routine FBLog(std::string key, nlohmann::json parameters);
};

// Progression events; custom events are only logged.
class GameAnalyticsService final : public AnalyticsService,
                                   public LevelAchievedEvent::ILogger,
                                   public LevelStartedEvent::ILogger {
public:
    static constexpr OptionalDependencyAttribute kOptionalDependency{"engine::ProgressionSdk", "Tessmark_GA"};

    void OnCreate() override;
    void LevelStarted(int levelIndex) override;
    void LevelAchieved(int levelIndex) override;
    void SendEventLog(const std::string& eventKey, const AdditionData& additionData) override;
};

// Builds its level parameters and logs; nothing is sent.
class AppMetricaAnalyticsService final : public AnalyticsService,
                                         public LevelStartedEvent::ILogger,
                                         public LevelAchievedEvent::ILogger {
public:
    static constexpr OptionalDependencyAttribute kOptionalDependency{"AppMetrica", "Tessmark_AppMetrica"};

    void LevelStarted(int levelIndex) override;
    void LevelAchieved(int levelIndex) override;
    void SendEventLog(const std::string& eventKey, const AdditionData& additionData) override;

private:
    // Static, so the result cannot depend on the state of a particular component.
    static AdditionData LevelParameters(int levelIndex);
};

// Takes level and custom events and discards them, so a caller needs no special case.
class EngineAnalyticsService final : public AnalyticsService,
                                     public LevelAchievedEvent::ILogger,
                                     public LevelStartedEvent::ILogger {
public:
    static constexpr OptionalDependencyAttribute kOptionalDependency{"EngineAnalytics",
                                                                     "Tessmark_EngineAnalytics"};

    void LevelStarted(int) override {}
    void LevelAchieved(int) override {}
    void SendEventLog(const std::string&, const AdditionData&) override {}
};

// Implements neither level interface, so only custom events sent by key can reach it.
class AdjustAnalyticsService final : public AnalyticsService {
public:
    static constexpr OptionalDependencyAttribute kOptionalDependency{"Adjust", "Tessmark_Adjust"};
    void SendEventLog(const std::string& eventKey, const AdditionData& additionData) override;
};

class AppsflyerAnalyticsService final : public AnalyticsService {
public:
    static constexpr OptionalDependencyAttribute kOptionalDependency{"AppsFlyer", "Tessmark_AppsFlyer"};
    // Known at compile time, and set on this class alone among the services here.
    static constexpr bool ServiceIsAvailable = false;
    void SendEventLog(const std::string&, const AdditionData&) override {}
};

class FlurryAnalyticsService final : public AnalyticsService {
public:
    static constexpr OptionalDependencyAttribute kOptionalDependency{"Flurry", "Tessmark_Flurry"};
    void SendEventLog(const std::string&, const AdditionData&) override {}
};

} // namespace Tessmark::Analytics
