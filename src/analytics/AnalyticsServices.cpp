/*
 * Carries level and custom events to the analytics SDKs, each service with its own event names and
 * parameters. The Facebook service starts a routine per event that waits until its SDK is ready;
 * the progression service calls its SDK at once for level events; the other two end in a log line.
 * The Reflect functions at the end expose the fields of the service base and the manager.
 */
#include "analytics/AnalyticsServices.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Scene.h"
#include "engine/services/AnalyticsSdk.h"

#include <nlohmann/json.hpp>

namespace Tessmark::Analytics {

namespace {
// Parameters travel as JSON; values of other types than the SDKs take are left out.
nlohmann::json ToParameters(const AdditionData& data) {
    // Starts as an object so that empty data gives {} and not null.
    nlohmann::json parameters = nlohmann::json::object();
    // any_cast matches the exact type, so a long or an unsigned value is skipped while an int is
    // kept.
    for (const auto& [key, value] : data) {
        if (const int* i = std::any_cast<int>(&value))
            parameters[key] = *i;
        else if (const float* f = std::any_cast<float>(&value))
            parameters[key] = *f;
        else if (const double* d = std::any_cast<double>(&value))
            parameters[key] = *d;
        else if (const bool* b = std::any_cast<bool>(&value))
            parameters[key] = *b;
        else if (const std::string* s = std::any_cast<std::string>(&value))
            parameters[key] = *s;
        else if (const char* const* c = std::any_cast<const char*>(&value))
            parameters[key] = *c;
    }
    return parameters;
}
} // namespace

void FacebookAnalyticsService::OnCreate() {
    engine::AppEventsSdk& sdk = engine::AppEventsSdk::Instance();
    // An SDK that is already running needs only the activation; otherwise activation waits for
    // OnInitComplete.
    if (sdk.IsInitialized()) {
        sdk.ActivateApp();
        return;
    }
    // The SDK may call back after this service is gone.
    engine::Ref<FacebookAnalyticsService> self(this);
    sdk.Init(
        [self] {
            if (self)
                self->OnInitComplete();
        },
        [self](bool shown) {
            if (self)
                self->OnHideGame(shown);
        });
}

void FacebookAnalyticsService::OnInitComplete() {
    engine::AppEventsSdk& sdk = engine::AppEventsSdk::Instance();
    // Completion does not mean success, so the state is checked again before activating.
    if (sdk.IsInitialized())
        sdk.ActivateApp();
    else
        engine::Log::Error("Failed to Initialize the Facebook SDK");
}

void FacebookAnalyticsService::OnHideGame(bool isGameShown) {
    scene().time().timeScale = isGameShown ? 1.0f : 0.0f;
}

void FacebookAnalyticsService::LevelStarted(int levelIndex) {
    logger.Log("FB Log: level started " + std::to_string(levelIndex));
    // The nested braces build the object {"fb_level": 3} for level 3.
    StartRoutine(FBLog("level_started", {{"fb_level", levelIndex}}));
}

void FacebookAnalyticsService::LevelAchieved(int levelIndex) {
    logger.Log("FB Log: level achieved " + std::to_string(levelIndex));
    StartRoutine(FBLog("fb_mobile_level_achieved", {{"fb_level", levelIndex}}));
}

void FacebookAnalyticsService::SendEventLog(const std::string& eventKey, const AdditionData& additionData) {
    // Converted here, before the routine starts, so nothing refers to additionData after this call
    // returns.
    StartRoutine(FBLog(eventKey, ToParameters(additionData)));
}

// Takes key and parameters by value because the coroutine may outlive the caller's strings while
// it waits. Events sent before initialization are held by their own routine, one check per frame,
// and go out once the SDK is ready.
engine::Routine FacebookAnalyticsService::FBLog(std::string key, nlohmann::json parameters) {
    logger.Log("FB Log attempt: " + key);
    while (!engine::AppEventsSdk::Instance().IsInitialized())
        co_await engine::NextFrame{};
    logger.Log("FB Log: " + key);
    engine::AppEventsSdk::Instance().LogAppEvent(key, nullptr, parameters);
    co_await engine::NextFrame{};
}

void GameAnalyticsService::OnCreate() {
    engine::ProgressionSdk::Instance().Initialize();
}

void GameAnalyticsService::LevelStarted(int levelIndex) {
    logger.Log("Send level started event lv" + std::to_string(levelIndex) + " to GA");
    // Level 3 is sent as Level_3, the index unchanged, and LevelAchieved must build the same name
    // so that start and completion belong to one level.
    engine::ProgressionSdk::Instance().AddProgressionEvent(engine::ProgressionSdk::ProgressionStatus::Start,
                                                           "Level_" + std::to_string(levelIndex));
}

void GameAnalyticsService::LevelAchieved(int levelIndex) {
    logger.Log("Send level achieved event lv" + std::to_string(levelIndex) + " to GA");
    engine::ProgressionSdk::Instance().AddProgressionEvent(
        engine::ProgressionSdk::ProgressionStatus::Complete, "Level_" + std::to_string(levelIndex));
}

void GameAnalyticsService::SendEventLog(const std::string& eventKey, const AdditionData&) {
    logger.Log("sending custom event log " + eventKey + " to GA");
}

AdditionData AppMetricaAnalyticsService::LevelParameters(int levelIndex) {
    // level_number keeps the index while level_name counts from one: index 0 gives 0 and level_1.
    return {{"level_number", levelIndex}, {"level_name", "level_" + std::to_string(levelIndex + 1)}};
}

void AppMetricaAnalyticsService::LevelStarted(int levelIndex) {
    logger.Log("Appmetric level started " + std::to_string(levelIndex));
    SendEventLog("level_start", LevelParameters(levelIndex));
}

void AppMetricaAnalyticsService::LevelAchieved(int levelIndex) {
    logger.Log("Appmetric level achieved " + std::to_string(levelIndex));
    SendEventLog("level_finish", LevelParameters(levelIndex));
}

void AppMetricaAnalyticsService::SendEventLog(const std::string& eventKey, const AdditionData&) {
    logger.Log("Appmetric custom event " + eventKey);
}

void AdjustAnalyticsService::SendEventLog(const std::string&, const AdditionData&) {
    logger.Log("Not actually logging since log event required setup on dashboard");
}

void AnalyticsService::Reflect(engine::TypeBuilder<AnalyticsService>& t) {
    t.Field("logger", &AnalyticsService::logger)
        .Field("EnableAnalyticsLogging", &AnalyticsService::EnableAnalyticsLogging);
}

void AnalyticsManager::Reflect(engine::TypeBuilder<AnalyticsManager>& t) {
    ReflectSingleton(t);
    // services is private with a const getter only, so registering it here is what opens the list
    // to content.
    t.Field("logger", &AnalyticsManager::logger).Field("services", &AnalyticsManager::services);
}

} // namespace Tessmark::Analytics
