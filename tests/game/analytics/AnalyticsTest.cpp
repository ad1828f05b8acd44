/*
 * Sends level events through an analytics manager and checks what its services pass on to the
 * SDKs. The SDK calls end up in a sink that writes one JSON record per line to a temporary outbox
 * file, which the tests read back and compare with expected records. The sink and both SDK objects
 * are shared by the whole process, so each test installs its own sink and resets the SDKs before
 * adding services. App events may wait until their SDK is ready, so tests that depend on them run
 * frames before reading the outbox.
 */
#include "analytics/AnalyticsServices.h"
#include "engine/core/Scene.h"
#include "engine/services/AnalyticsSdk.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using namespace Tessmark::Analytics;
using nlohmann::json;

// The SDK calls of one test, read back from a fresh outbox.
class AnalyticsTest : public ::testing::Test {
protected:
    // Installing a sink hands back the one it replaces; the fixture keeps that so TearDown can
    // restore it.
    void SetUp() override {
        previousSink = engine::InstallAnalyticsSink(std::make_unique<engine::OutboxSink>(outboxPath));
        engine::AppEventsSdk::Instance().Reset(0);
        engine::ProgressionSdk::Instance().Reset();
        scene.MakeCurrent();
    }
    // Runs before the members are destroyed, so the outbox sink is replaced while its temporary
    // folder still exists.
    void TearDown() override { engine::InstallAnalyticsSink(std::move(previousSink)); }

    template <class Service> Service& Add(bool enabled = true) {
        auto& service = scene.CreateGameObject("service").AddComponent<Service>();
        service.EnableAnalyticsLogging = enabled;
        return service;
    }
    // The component is added first and its list filled afterwards. Services() gives only a const
    // reference to that list, so the cast is what lets the test write it. The order given here is
    // the order in which services receive an event.
    AnalyticsManager& Manager(std::vector<AnalyticsService*> services) {
        engine::GameObject& object = scene.CreateGameObject("analytics");
        auto& manager = object.AddComponent<AnalyticsManager>();
        std::vector<engine::Ref<AnalyticsService>> refs(services.begin(), services.end());
        const_cast<std::vector<engine::Ref<AnalyticsService>>&>(manager.Services()) = refs;
        return manager;
    }
    // Every record but the set-up calls (init, activate_app, initialize).
    std::vector<json> Traffic() const {
        std::vector<json> records;
        // Opened anew on each call, so every call returns all records so far. A file that does not
        // exist reads as no records, and a line that is not valid JSON throws and fails the test.
        std::ifstream in(outboxPath);
        for (std::string line; std::getline(in, line);) {
            json record = json::parse(line);
            const std::string call = record["call"];
            if (call != "init" && call != "activate_app" && call != "initialize")
                records.push_back(record);
        }
        return records;
    }
    void Frames(int count) {
        // The SDK is pumped before the scene steps, once per frame.
        for (int i = 0; i < count; ++i) {
            engine::AppEventsSdk::Instance().Pump();
            scene.Step(1.0f / 60.0f);
        }
    }

    test::TempDir dataDir{"analytics"};
    // Built from dataDir, so it must stay declared after it.
    std::filesystem::path outboxPath = dataDir.Path() / "outbox.jsonl";
    std::unique_ptr<engine::AnalyticsSink> previousSink;
    engine::Scene scene;
};

// nlohmann reads a list of pairs that start with strings as an object, so {{"fb_level", 0}}
// becomes {"fb_level": 0}. The comparison covers whole records: an extra or missing field fails
// it.
json AppEvent(const std::string& name, json parameters) {
    return {{"sdk", "app_events"},
            {"call", "log_app_event"},
            {"name", name},
            {"valueToSum", nullptr},
            {"parameters", parameters}};
}
// In the expected traffic, status 1 goes with a started level and 2 with an achieved one.
json Progression(int status, const std::string& name) {
    return {{"sdk", "progression"}, {"call", "progression_event"}, {"status", status}, {"progression", name}};
}

// Seven services and three events leave only five records. A started and an achieved level each
// give an app event followed by a progression event, as the services are listed; a failed level
// gives an app event alone, with its number under level_index instead of fb_level. The other five
// services write nothing to the outbox.
TEST_F(AnalyticsTest, EachServiceSendsTheLevelEventsInItsOwnVocabulary) {
    AnalyticsManager& manager = Manager({&Add<FacebookAnalyticsService>(), &Add<GameAnalyticsService>(),
                                         &Add<AppMetricaAnalyticsService>(), &Add<AdjustAnalyticsService>(),
                                         &Add<AppsflyerAnalyticsService>(), &Add<FlurryAnalyticsService>(),
                                         &Add<EngineAnalyticsService>()});
    LevelStartedEvent::LevelStarted(&manager, 0);
    LevelAchievedEvent::LevelAchieved(&manager, 3);
    LevelFailedEvent::LevelFailed(&manager, 4);
    Frames(2);
    const std::vector<json> expected = {
        AppEvent("level_started", {{"fb_level", 0}}),
        Progression(1, "Level_0"),
        AppEvent("fb_mobile_level_achieved", {{"fb_level", 3}}),
        Progression(2, "Level_3"),
        AppEvent("level_failed", {{"level_index", 4}}),
    };
    std::vector<json> traffic = Traffic();
    // Fatal, so the loop below cannot index past a shorter list.
    ASSERT_EQ(traffic.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(traffic[i], expected[i]) << i;
}

TEST_F(AnalyticsTest, EventsSentBeforeTheSdkIsReadyArriveInOrderOnceItIs) {
    // Replaces the Reset(0) from SetUp before the service is added. With 3 the events are still
    // held back after two frames, and all have been delivered, in sending order, after five.
    engine::AppEventsSdk::Instance().Reset(3);
    AnalyticsManager& manager = Manager({&Add<FacebookAnalyticsService>()});
    for (int level = 0; level < 3; ++level)
        LevelStartedEvent::LevelStarted(&manager, level);
    Frames(2);
    EXPECT_TRUE(Traffic().empty());
    Frames(3);
    std::vector<json> traffic = Traffic();
    ASSERT_EQ(traffic.size(), 3u);
    for (int level = 0; level < 3; ++level)
        EXPECT_EQ(traffic[level]["parameters"]["fb_level"], level);
}

TEST_F(AnalyticsTest, ADisabledServiceReceivesNothing) {
    auto& enabled = Add<AdjustAnalyticsService>();
    AnalyticsManager& manager =
        Manager({&Add<FacebookAnalyticsService>(false), &Add<GameAnalyticsService>(false), &enabled});
    // This service leaves no outbox records even when enabled, so its log lines are the evidence
    // that it was reached: one per event, two in all.
    enabled.logger.enableLogger = true;
    engine::LogCapture log;
    LevelFailedEvent::LevelFailed(&manager, 1);
    LevelStartedEvent::LevelStarted(&manager, 1);
    Frames(2);
    EXPECT_TRUE(Traffic().empty());
    EXPECT_EQ(log.Count(engine::LogLevel::Info), 2u) << "the enabled service still logs each event";
}

TEST_F(AnalyticsTest, ASecondManagerRemovesItselfAndNoManagerReportsNothing) {
    // No manager exists yet, so this event must vanish: the outbox at the end holds level 2 and no
    // level 0.
    LevelStartedEvent::LevelStarted(AnalyticsManager::Instance(), 0);
    AnalyticsManager& first = Manager({&Add<GameAnalyticsService>()});
    AnalyticsManager& second = Manager({});
    EXPECT_EQ(AnalyticsManager::Instance(), &first);
    EXPECT_FALSE(second.IsAlive());
    EXPECT_TRUE(first.gameObject().keepAcrossScenes());
    // The instance is still the first manager, so its service gets the event. The record is read
    // without running a frame, as progression events here do not wait for a pump.
    LevelStartedEvent::LevelStarted(AnalyticsManager::Instance(), 2);
    EXPECT_EQ(Traffic(), (std::vector<json>{Progression(1, "Level_2")}));
}

TEST_F(AnalyticsTest, AFailingServiceEndsThatEventWithOneErrorLine) {
    // Listed ahead of a working service. Its exception must not leave LevelFailed(), and the event
    // stops there, so the second service records nothing.
    struct Failing final : AnalyticsService {
        void SendEventLog(const std::string&, const AdditionData&) override {
            throw std::runtime_error("offline");
        }
    };
    AnalyticsManager& manager = Manager({&Add<Failing>(), &Add<FacebookAnalyticsService>()});
    engine::LogCapture log;
    LevelFailedEvent::LevelFailed(&manager, 0);
    Frames(2);
    EXPECT_TRUE(log.Contains("offline"));
    EXPECT_TRUE(Traffic().empty());
}

TEST_F(AnalyticsTest, HidingTheGameStopsItsClock) {
    engine::AppEventsSdk::Instance().Reset(1);
    // The service is added without a manager: pausing depends on the component alone. No frame
    // runs between the calls and the checks, so the time scale has to change at once.
    Add<FacebookAnalyticsService>();
    engine::AppEventsSdk::Instance().NotifyGameShown(false);
    EXPECT_EQ(scene.time().timeScale, 0.0f);
    engine::AppEventsSdk::Instance().NotifyGameShown(true);
    EXPECT_EQ(scene.time().timeScale, 1.0f);
}

} // namespace
