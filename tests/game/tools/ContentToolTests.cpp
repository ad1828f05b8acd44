#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "ContentTool.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/storage/SaveFiles.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

class ContentToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(PLUMBROOK_CONTENT_DIR, content.Path() / "content", fs::copy_options::recursive);
        root = content.Path() / "content";
        // Start from rooms without ids, as a designer who just placed them would.
        engine::Json level = Load("scenes/level.json");
        for (engine::Json& room : level["objects"][2]["children"])
            room.erase("overrides");
        Store("scenes/level.json", level);
    }

    engine::Json Load(const std::string& relative) {
        engine::JsonError error;
        return *engine::LoadJsonFile(root / relative, error);
    }
    void Store(const std::string& relative, const engine::Json& document) {
        std::ofstream(root / relative) << document.dump(2);
    }
    std::vector<std::string> RoomIds() {
        std::vector<std::string> ids;
        const engine::Json level = Load("scenes/level.json");
        for (const engine::Json& room : level["objects"][2]["children"])
            for (const engine::Json& entry : room.value("overrides", engine::Json::array()))
                if (entry["component"] == "ToiletRoom")
                    ids.push_back(entry["fields"].value("m_AssetID", std::string()));
        return ids;
    }

    test::TempDir content{"content-tool"};
    fs::path root;
};

TEST_F(ContentToolTest, ValidateGivesEveryPlacedRoomItsOwnIdAndRemembersThem) {
    ASSERT_EQ(content_tool::Validate({root, true}), 0);
    std::vector<std::string> ids = RoomIds();
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 4u);
    for (const std::string& id : ids)
        EXPECT_TRUE(engine::IsWellFormedGuid(id)) << id;
    engine::Json generator = Load("assets/core/AssetGUIDGenerator.json");
    for (const std::string& id : ids)
        EXPECT_NE(std::find(generator["fields"]["assetsGUID"].begin(), generator["fields"]["assetsGUID"].end(), id),
                  generator["fields"]["assetsGUID"].end());

    std::string before = Load("scenes/level.json").dump();
    ASSERT_EQ(content_tool::Validate({root, true}), 0);
    EXPECT_EQ(Load("scenes/level.json").dump(), before) << "a second run changes nothing";
}

TEST_F(ContentToolTest, RegenerateReplacesOneRoomsIdOnly) {
    ASSERT_EQ(content_tool::Validate({root, true}), 0);
    std::vector<std::string> before = RoomIds();
    ASSERT_EQ(content_tool::ChangeAssetId({root, true}, "room_2/room", content_tool::IdAction::Regenerate), 0);
    std::vector<std::string> after = RoomIds();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_NE(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);
}

TEST_F(ContentToolTest, EachBrokenReferenceAndUnknownFieldIsOneLineWithFileAndPath) {
    engine::Json level = Load("scenes/level.json");
    level["objects"][0]["components"][0]["fields"]["m_GameData"] = "no_such_asset";
    level["objects"][1]["components"][0]["fields"] = {{"m_Typo", 1}};
    Store("scenes/level.json", level);
    engine::LogCapture log;
    EXPECT_EQ(content_tool::Validate({root, false}), 2);
    EXPECT_TRUE(log.Contains("scenes/level.json: objects[0].components[0].fields.m_GameData: broken reference 'no_such_asset'"));
    EXPECT_TRUE(log.Contains("scenes/level.json: objects[1].components[0].fields.m_Typo: unknown field 'm_Typo' on ObjectHolder"));
}

TEST_F(ContentToolTest, DuplicatedRoomIdIsReported) {
    ASSERT_EQ(content_tool::Validate({root, true}), 0);
    engine::Json level = Load("scenes/level.json");
    level["objects"][2]["children"][1]["overrides"] = level["objects"][2]["children"][0]["overrides"];
    Store("scenes/level.json", level);
    engine::LogCapture log;
    EXPECT_EQ(content_tool::Validate({root, false}), 1);
    EXPECT_TRUE(log.Contains("is also used by"));
}

} // namespace
