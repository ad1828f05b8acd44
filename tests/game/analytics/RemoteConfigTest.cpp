/*
 * Checks that configuration lookups return fetched values when they can and the caller's default
 * otherwise. Static lookups go to the single manager, which asks the service component it
 * references; one such service reads from the process-wide remote settings, whose source here is a
 * JSON file in a temporary folder. Values change only when an update is requested, so a test
 * writes the file first and then either loads a scene with a manager or requests the update
 * itself.
 */
#include "analytics/RemoteConfig.h"

#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/services/RemoteSettings.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using Tessmark::RemoteConfigManager;

class RemoteConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.MakeCurrent();
        engine::RemoteSettings::Instance().SetSource(file);
    }
    // The file has to go before the update is requested; the other way round, its values would be
    // fetched again and reach the next test.
    void TearDown() override {
        std::filesystem::remove(file);
        engine::RemoteSettings::Instance().RequestUpdate(); // back to the defaults for later tests
    }

    // A manager whose service is a component of the given type, as a scene file sets it up.
    void Install(const std::string& serviceType) {
        engine::AssetDatabase assets;
        // One object carries both components, and the manager finds its service through
        // serviceRef, which repeats the id "service" given to the first one.
        engine::Json document = {
            {"format", "plumbrook.scene"},
            {"version", 1},
            {"objects",
             {{{"id", "remote"},
               {"components",
                {{{"type", serviceType}, {"id", "service"}},
                 {{"type", "RemoteConfigManager"}, {"fields", {{"serviceRef", "service"}}}}}}}}}};
        engine::SceneLoader loader(scene, assets);
        ASSERT_TRUE(loader.LoadDocument(document, "remote.json"));
    }

    // The stream is a temporary, so the file is truncated, written and closed by the end of the
    // statement, ready for the next update.
    void Write(const std::string& text) { std::ofstream(file) << text; }

    test::TempDir dir{"remote"};
    std::filesystem::path file = dir.Path() / "remote_settings.json";
    engine::Scene scene;
};

TEST_F(RemoteConfigTest, WithoutAManagerEveryLookupAnswersItsDefault) {
    EXPECT_EQ(RemoteConfigManager::GetInt("anything", 5), 5);
    EXPECT_EQ(RemoteConfigManager::GetFloat("anything", 2.5f), 2.5f);
    EXPECT_EQ(RemoteConfigManager::GetString("anything", "x"), "x");
    EXPECT_EQ(RemoteConfigManager::GetService(), nullptr);
}

// The file must exist before Install(), since loading the scene triggers the fetch and no frame
// runs before the lookups. A stored value of the wrong kind is not converted: "count" asked for as
// text gives "d". 99999999999 is above the int limit of 2147483647, so it gives the default
// instead of a truncated number.
TEST_F(RemoteConfigTest, RemoteSettingsAnswerFromTheirSourceAfterTheUpdateAtStart) {
    Write(R"({"speed": 3.5, "count": 7, "name": "vip", "big": 99999999999})");
    Install("EngineRemoteSettingImplementation");
    EXPECT_EQ(RemoteConfigManager::GetFloat("speed", 1.0f), 3.5f);
    EXPECT_EQ(RemoteConfigManager::GetInt("count", 0), 7);
    EXPECT_EQ(RemoteConfigManager::GetString("name", ""), "vip");
    EXPECT_EQ(RemoteConfigManager::GetString("count", "d"), "d")
        << "no text under the key answers the default";
    EXPECT_EQ(RemoteConfigManager::GetInt("name", 4), 4) << "a value of another kind answers the default";
    EXPECT_EQ(RemoteConfigManager::GetInt("big", 4), 4) << "a value out of range answers the default";
    EXPECT_EQ(RemoteConfigManager::GetInt("missing", 9), 9);
}

TEST_F(RemoteConfigTest, AMissingOrBrokenSourceGivesTheDefaultsWithOneLogLine) {
    Write(R"({"count": 7})");
    engine::RemoteSettings& settings = engine::RemoteSettings::Instance();
    settings.RequestUpdate();
    // Fatal, because the loop below relies on 7 having been fetched.
    ASSERT_EQ(settings.GetInt("count", 0), 7);
    // The first text is cut off and does not parse; the second is valid JSON but an array, not an
    // object with keys.
    for (const char* broken : {"{\"count\": ", "[1, 2]"}) {
        Write(broken);
        // A new capture in each pass, so the count of one belongs to this update alone.
        engine::LogCapture log;
        settings.RequestUpdate();
        EXPECT_EQ(log.Lines().size(), 1u) << broken;
        EXPECT_TRUE(log.Contains(file.string())) << broken;
        EXPECT_EQ(settings.GetInt("count", 0), 7) << "a broken update keeps what was fetched before";
    }
    // A missing file is reported with a single line too.
    std::filesystem::remove(file);
    engine::LogCapture log;
    settings.RequestUpdate();
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(RemoteConfigTest, ASecondManagerRemovesItself) {
    Install("FirebaseRemoteConfig");
    RemoteConfigManager* first = RemoteConfigManager::Instance();
    // This manager finds an instance already in place and gives way, so lookups still go to the
    // first one's service, which answers the default.
    Install("EngineRemoteSettingImplementation");
    EXPECT_EQ(RemoteConfigManager::Instance(), first);
    EXPECT_EQ(RemoteConfigManager::GetInt("count", 3), 3);
}

TEST_F(RemoteConfigTest, BackEndsThatAreNotPresentAnswerDefaults) {
    Write(R"({"count": 7})");
    Tessmark::FirebaseRemoteConfig firebase;
    Tessmark::EngineRemoteConfigImplementation engineConfig;
    // An initialiser list needs a single element type, hence the casts to the interface.
    for (Tessmark::IRemoteConfigService* service :
         {static_cast<Tessmark::IRemoteConfigService*>(&firebase),
          static_cast<Tessmark::IRemoteConfigService*>(&engineConfig)}) {
        // Neither back end needs a scene or a manager to answer; each returns the caller's default
        // unchanged.
        EXPECT_EQ(service->GetInt("count", 1), 1);
        EXPECT_EQ(service->GetFloat("count", 1.5f), 1.5f);
        EXPECT_EQ(service->GetString("count", "d"), "d");
    }
    EXPECT_FALSE(firebase.HasKey("count"));
}

} // namespace
