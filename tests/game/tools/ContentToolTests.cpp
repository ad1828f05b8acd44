/*
 * Runs the content tool's commands on a throwaway copy of the game's content and judges them by
 * the number they return, the lines they log and the files they leave behind. The fixture strips
 * the rooms of their overrides before each test, so a test that needs ids first calls Validate
 * with true as its second setting and reads the level back from disk. Other tests damage the JSON
 * through Load and Store and then check how many problems are counted. The helpers outside the
 * fixture count usable room ids and lay the level out differently from the tool, to show what a
 * rewrite leaves alone.
 */
#include "ContentTool.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/storage/SaveFiles.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class ContentToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tool writes into the folder it is given, so it gets a copy and the real content
        // stays as it is.
        fs::copy(PLUMBROOK_CONTENT_DIR, content.Path() / "content", fs::copy_options::recursive);
        root = content.Path() / "content";
        // Start from rooms without ids, as a designer who just placed them would.
        engine::Json level = Load("scenes/level.json");
        // The rooms are found by position, as the children of the third top-level object. Moving
        // that object in the level breaks this loop, RoomIds and RoomsWithIds together. The whole
        // override list goes, not just the id in it.
        for (engine::Json& room : level["objects"][2]["children"])
            room.erase("overrides");
        Store("scenes/level.json", level);
    }

    engine::Json Load(const std::string& relative) {
        engine::JsonError error;
        return *engine::LoadJsonFile(root / relative, error);
    }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the next call to the tool reads it.
    void Store(const std::string& relative, const engine::Json& document) {
        std::ofstream(root / relative) << document.dump(2);
    }
    // Ids come back in the order the rooms are placed, so index 1 is the second room as long as
    // each room has one entry. A room without a ToiletRoom override adds nothing, and one whose
    // entry lacks the id adds an empty string.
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
    ASSERT_EQ(ids.size(), 8u);
    // A set drops repeats, so eight ids that still make eight set members are all different.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 8u);
    for (const std::string& id : ids)
        EXPECT_TRUE(engine::IsWellFormedGuid(id)) << id;
    engine::Json generator = Load("assets/core/AssetGUIDGenerator.json");
    for (const std::string& id : ids)
        EXPECT_NE(
            std::find(generator["fields"]["assetsGUID"].begin(), generator["fields"]["assetsGUID"].end(), id),
            generator["fields"]["assetsGUID"].end());

    // Both sides are parsed and dumped again, so this compares content and not layout. A run that
    // gave new ids to rooms that already had them would fail here.
    std::string before = Load("scenes/level.json").dump();
    ASSERT_EQ(content_tool::Validate({root, true}), 0);
    EXPECT_EQ(Load("scenes/level.json").dump(), before) << "a second run changes nothing";
}

TEST_F(ContentToolTest, RegenerateReplacesOneRoomsIdOnly) {
    ASSERT_EQ(content_tool::Validate({root, true}), 0);
    std::vector<std::string> before = RoomIds();
    // The second room's id sits at index 1 of RoomIds, hence the neighbours at 0 and 2 must keep
    // theirs. Validate has to run first, since the fixture left no ids to replace.
    ASSERT_EQ(content_tool::ChangeAssetId({root, true}, "room_2/room", content_tool::IdAction::Regenerate),
              0);
    std::vector<std::string> after = RoomIds();
    EXPECT_EQ(after[0], before[0]);
    EXPECT_NE(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);
}

TEST_F(ContentToolTest, EachBrokenReferenceAndUnknownFieldIsOneLineWithFileAndPath) {
    engine::Json level = Load("scenes/level.json");
    level["objects"][0]["components"][0]["fields"]["m_GameData"] = "no_such_asset";
    // The whole fields object is replaced, so the misspelt name is the only field left on that
    // component.
    level["objects"][1]["components"][0]["fields"] = {{"m_Typo", 1}};
    Store("scenes/level.json", level);
    engine::LogCapture log;
    // Exactly two, although no room has an id at this point: with false as the second setting,
    // missing ids are not counted as problems.
    EXPECT_EQ(content_tool::Validate({root, false}), 2);
    EXPECT_TRUE(log.Contains(
        "scenes/level.json: objects[0].components[0].fields.m_GameData: broken reference 'no_such_asset'"));
    EXPECT_TRUE(log.Contains(
        "scenes/level.json: objects[1].components[0].fields.m_Typo: unknown field 'm_Typo' on ObjectHolder"));
}

TEST_F(ContentToolTest, DuplicatedRoomIdIsReported) {
    ASSERT_EQ(content_tool::Validate({root, true}), 0);
    engine::Json level = Load("scenes/level.json");
    // The second room takes over the first one's entry, id included. The clash counts as one
    // problem for the pair, not one for each room.
    level["objects"][2]["children"][1]["overrides"] = level["objects"][2]["children"][0]["overrides"];
    Store("scenes/level.json", level);
    engine::LogCapture log;
    EXPECT_EQ(content_tool::Validate({root, false}), 1);
    EXPECT_TRUE(log.Contains("is also used by"));
}

// Every room override that names its target and component properly and holds a well-formed id.
int RoomsWithIds(const engine::Json& level) {
    // Counts entries, not rooms, so a room with two good entries would count twice. The target and
    // component are compared as JSON values with null as the default: a target of 5 is simply
    // unequal to "room", where asking for it as a string would throw.
    int found = 0;
    for (const engine::Json& room : level["objects"][2]["children"])
        for (const engine::Json& entry : room.value("overrides", engine::Json::array()))
            if (entry.value("target", engine::Json()) == "room" &&
                entry.value("component", engine::Json()) == "ToiletRoom" &&
                engine::IsWellFormedGuid(entry["fields"].value("m_AssetID", std::string())))
                ++found;
    return found;
}

TEST_F(ContentToolTest, AMalformedOverrideIsReportedAndTheRestIsDone) {
    engine::Json level = Load("scenes/level.json");
    level["objects"][2]["children"][0]["overrides"] = {
        {{"target", 5}, {"component", "ToiletRoom"}, {"fields", {}}}};
    level["objects"][2]["children"][1]["overrides"] = {
        {{"target", "room"}, {"component", "ToiletRoom"}, {"fields", 3}}};
    Store("scenes/level.json", level);
    engine::LogCapture log;
    EXPECT_GT(content_tool::Validate({root, true}), 0);
    EXPECT_TRUE(
        log.Contains("scenes/level.json: objects[2].children[0].overrides[0].target: expected a text"));
    // All eight, so the two rooms with malformed entries must end up with a usable id as well as
    // the six untouched ones.
    EXPECT_EQ(RoomsWithIds(Load("scenes/level.json")), 8);
}

// The file as an author might lay it out: keys in their own order, four-space indents, short
// number arrays on one line.
std::string Authored(const engine::Json& value, const std::string& indent = "") {
    // Only the first element decides, so a position such as 1, 0.4, 9 becomes [1, 0.4, 9] on a
    // single line.
    if (value.is_array() && !value.empty() && value.front().is_number()) {
        std::string line = "[";
        for (size_t i = 0; i < value.size(); ++i)
            line += (i ? ", " : "") + value[i].dump();
        return line + "]";
    }
    // Scalars and empty containers have nothing to break over lines, and they end the recursion.
    if (!value.is_structured() || value.empty())
        return value.dump();
    const std::string inner = indent + "    ";
    std::vector<std::string> parts;
    // Each member is inserted at the front, which reverses the order of iteration: a, b, c is
    // written as c, b, a. A tool that parsed the file and dumped it whole would therefore not
    // reproduce this text. Array elements keep their order, because there it carries meaning.
    if (value.is_object())
        for (auto it = value.begin(); it != value.end(); ++it)
            parts.insert(parts.begin(),
                         inner + engine::Json(it.key()).dump() + ": " + Authored(it.value(), inner));
    else
        for (const engine::Json& element : value)
            parts.push_back(inner + Authored(element, inner));
    std::string text = value.is_object() ? "{\n" : "[\n";
    for (size_t i = 0; i < parts.size(); ++i)
        text += parts[i] + (i + 1 < parts.size() ? ",\n" : "\n");
    // The opening bracket gets no indent because the caller has already written what precedes it;
    // the closing one stands on its own line and needs the caller's indent.
    return text + indent + (value.is_object() ? "}" : "]");
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(ContentToolTest, RewritesChangeOnlyWhatTheyMeantToAndKeepTheAuthorsLayout) {
    const std::string authored = Authored(Load("scenes/level.json")) + "\n";
    std::ofstream(root / "scenes/level.json", std::ios::trunc) << authored;
    ASSERT_EQ(content_tool::Validate({root, true}), 0);
    std::ifstream in(root / "scenes/level.json");
    const std::string rewritten{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(RoomsWithIds(engine::Json::parse(rewritten)), 8);

    // Every line the author wrote is still there, in order; a line may only have gained the comma
    // that separates it from a member added after it.
    const std::vector<std::string> before = LinesOf(authored);
    const std::vector<std::string> after = LinesOf(rewritten);
    // Walks both texts once, skipping lines that were added. Stepping past each match means that
    // two equal lines, such as two closing braces, need two separate partners in the rewritten
    // file.
    size_t next = 0;
    for (const std::string& line : before) {
        while (next < after.size() && after[next] != line && after[next] != line + ",")
            ++next;
        ASSERT_LT(next, after.size()) << "lost or changed: " << line;
        ++next;
    }
    // Without this, a run that wrote nothing would pass the loop above.
    EXPECT_GT(after.size(), before.size());
}

TEST_F(ContentToolTest, WriteBackNeverFollowsALinkOutOfTheContentFolder) {
    test::TempDir outside{"content-tool-outside"};
    const fs::path target = outside.Path() / "victim.json";
    std::ofstream(target) << "untouched";
    // The link occupies the temporary name beside the level file before the tool runs. Anything
    // written through that name would land in the outside file and change its text.
    fs::create_symlink(target, root / "scenes/level.json.tmp");
    ASSERT_EQ(content_tool::Validate({root, true}), 0);
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "untouched");
    // symlink_status looks at the entry itself. Plain status would follow a link and report its
    // target, so a level file that had been replaced by the link would still look regular.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root / "scenes/level.json")));
    EXPECT_EQ(RoomsWithIds(Load("scenes/level.json")), 8);
}

} // namespace

TEST_F(ContentToolTest, ARoomStockedFromTheHingedRollPoolIsReported) {
    // Shows that the content starts with no problems, so the eight counted below come from the
    // edit alone.
    ASSERT_EQ(content_tool::Validate({root, false}), 0);
    engine::Json room = Load("templates/toilet_room.json");
    // The component is found by its type, so the order of components in the template does not
    // matter. One edit here reaches every room made from the template.
    for (engine::Json& component : room["root"]["components"])
        if (component["type"] == "ToiletRoomPaperManager")
            component["fields"]["m_ToiletPaperPool"] = "toilet_paper_pool";
    Store("templates/toilet_room.json", room);
    engine::LogCapture log;
    EXPECT_EQ(content_tool::Validate({root, false}), 8) << "one line for each of the eight rooms";
    EXPECT_TRUE(
        log.Contains("scenes/level.json: room_1/room: the room's paper pool makes rolls with a hinge joint"))
        << (log.Lines().empty() ? "" : log.Lines().front().text);
}
