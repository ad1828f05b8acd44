// The autoplay bot and the state dump, run as the executable runs them: the bot plays the real level
// from an empty save through the input alone, and the dump says what the game holds.

#include "app/Game.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/Storage.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

app::Options Autoplay(const test::TempDir& folder, double seconds) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    app::Options options;
    options.headless = true;
    options.fresh = true;
    options.autoplay = true;
    options.seconds = seconds;
    options.contentDir = PLUMBROOK_CONTENT_DIR;
    options.dumpState = (folder.Path() / "state.json").string();
    return options;
}

nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

std::set<std::string> Keys(const nlohmann::json& object) {
    std::set<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.insert(it.key());
    return keys;
}

// Every room bought from an empty save, with the money ledger equal to its value at load, and the
// run written as CSV and chart beside the dump. A short bound times out with status 2.
TEST(Autoplay, FromAnEmptySaveTheBotBuysEveryRoomAndTheBooksBalance) {
    test::TempDir folder("autoplay");
    const app::RunResult done = app::RunGame(Autoplay(folder, 3600.0));
    ASSERT_EQ(done.exitCode, 0) << done.message;
    const nlohmann::json dump = ReadJson(folder.Path() / "state.json");
    ASSERT_TRUE(dump.is_object());
    EXPECT_EQ(dump["unlockedCount"], 8);
    for (const nlohmann::json& room : dump["rooms"]) {
        EXPECT_TRUE(room["unlocked"].get<bool>()) << room["name"];
        EXPECT_EQ(room["paid"], room["price"]) << room["name"];
    }
    EXPECT_EQ(dump["ledger"]["now"], dump["ledger"]["atLoad"]);
    EXPECT_GT(dump["ledger"]["feesEarned"].get<long>(), 7 * 150 - 245) << "the fees paid for the rooms";
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "state-run.svg"));
    // The run ends with every worker hired too, and the income it measured after the last purchase
    // is well above the first room's.
    std::ifstream csv(folder.Path() / "state-run.csv");
    std::string header, row, last, firstIncome;
    ASSERT_TRUE(std::getline(csv, header));
    EXPECT_EQ(header, "t,money,rooms,hires,served,fees,income_per_min");
    while (std::getline(csv, row)) {
        last = row;
        const std::string income = row.substr(row.rfind(',') + 1);
        if (firstIncome.empty() && std::stod(income) > 0.0)
            firstIncome = income;
    }
    std::vector<std::string> cells;
    for (size_t from = 0, comma = 0; comma != std::string::npos; from = comma + 1) {
        comma = last.find(',', from);
        cells.push_back(last.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    }
    ASSERT_EQ(cells.size(), 7u) << last;
    EXPECT_EQ(cells[2], "8");
    EXPECT_EQ(cells[3], "4") << "every worker hired";
    ASSERT_FALSE(firstIncome.empty());
    EXPECT_GT(std::stod(cells[6]), 3.0 * std::stod(firstIncome)) << "income rose with the purchases";

    test::TempDir shortFolder("autoplay-short");
    EXPECT_EQ(app::RunGame(Autoplay(shortFolder, 5.0)).exitCode, 2) << "five seconds buy one room at most";
}

nlohmann::json SavedRoom(const std::filesystem::path& data, const std::string& assetId) {
    return ReadJson(data / "saves" / "ToiletRoom" / (assetId + ".json"))["entries"];
}

// The bot played in runs of 60 simulated seconds on one data folder, relaunched after each: what a
// run leaves in its saves is what it ended with, the next run starts from that money (none created
// or lost), no room closes again, and every fully paid room is open. PLUMBROOK_AUTOPLAY_RELAUNCHES
// sets the number of runs (0: until every room is bought).
TEST(Autoplay, ResumesAfterEachRelaunchWithTheBooksItSaved) {
    const char* asked = std::getenv("PLUMBROOK_AUTOPLAY_RELAUNCHES");
    const int runs = asked ? std::atoi(asked) : 3;
    test::TempDir folder("autoplay-relaunch");
    const std::filesystem::path data = folder.Path() / "data";
    long expectedAtLoad = -1;
    int unlocked = 0;
    for (int run = 0; runs == 0 ? run < 40 : run < runs; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        app::Options options = Autoplay(folder, 60.0);
        options.fresh = false;
        options.dataDir = data;
        const int status = app::RunGame(options).exitCode;
        ASSERT_TRUE(status == 0 || status == 2) << status;
        const nlohmann::json dump = ReadJson(folder.Path() / "state.json");
        ASSERT_TRUE(dump.is_object());
        if (expectedAtLoad >= 0) {
            EXPECT_EQ(dump["ledger"]["atLoad"].get<long>(), expectedAtLoad) << "the money the last run saved";
        }
        expectedAtLoad = dump["ledger"]["now"].get<long>() + dump["ledger"]["feesEarned"].get<long>();
        EXPECT_GE(dump["unlockedCount"].get<int>(), unlocked) << "no room closes again";
        unlocked = dump["unlockedCount"].get<int>();
        EXPECT_EQ(engine::Storage(data).Preferences().GetInt("PLAYER_MONEY", -1), dump["money"].get<int>());
        for (const nlohmann::json& room : dump["rooms"]) {
            if (room["paid"] == room["price"]) {
                EXPECT_TRUE(room["unlocked"].get<bool>()) << room["name"];
            }
            if (!room["unlocked"].get<bool>() && room["paid"] == 0)
                continue;
            const nlohmann::json saved = SavedRoom(data, room["assetId"].get<std::string>());
            EXPECT_EQ(saved["IsUnlocked"]["bool"], room["unlocked"]) << room["name"];
            EXPECT_EQ(saved["Purchase"]["int"], room["paid"]) << room["name"];
            EXPECT_EQ(saved["ToiletPaper"]["int"], room["paper"]) << room["name"];
            EXPECT_EQ(saved["TotalToiletFee"]["int"], room["uncollectedFee"]) << room["name"];
        }
        if (status == 0)
            break;
    }
    EXPECT_GE(unlocked, 1);
}

// The keys of the dump are what tools read: a change to them is a change of its format.
TEST(StateDump, ItsKeysStayAsTheyAre) {
    test::TempDir folder("dump");
    ASSERT_EQ(app::RunGame(Autoplay(folder, 30.0)).exitCode, 2);
    const nlohmann::json dump = ReadJson(folder.Path() / "state.json");
    ASSERT_TRUE(dump.is_object());
    EXPECT_EQ(Keys(dump), (std::set<std::string>{"frame", "time", "money", "firstTimeUser", "unlockedCount",
                                                 "rooms", "player", "customers", "pools", "tweens",
                                                 "routines", "ledger", "roomTimes"}));
    ASSERT_EQ(dump["rooms"].size(), 8u);
    EXPECT_EQ(Keys(dump["rooms"][0]),
              (std::set<std::string>{"name", "assetId", "unlocked", "messy", "cleaning", "paid", "price",
                                     "paper", "rollsShown", "uncollectedFee", "billsShown",
                                     "waitingCustomers", "insideCustomers", "chainAlive"}));
    EXPECT_EQ(Keys(dump["player"]), (std::set<std::string>{"position", "active", "controlsLocked", "stack"}));
    ASSERT_FALSE(dump["customers"].empty()) << "customers come to the first room within half a minute";
    EXPECT_EQ(Keys(dump["customers"][0]),
              (std::set<std::string>{"room", "state", "vip", "behaviour", "position"}));
    const std::set<std::string> states = {"Held", "WalkingToDoor", "Waiting", "Using", "Leaving", "Gone"};
    bool atTheFirstRoom = false;
    for (const nlohmann::json& customer : dump["customers"]) {
        EXPECT_TRUE(states.contains(customer["state"].get<std::string>())) << customer;
        EXPECT_EQ(customer["room"].is_null(), customer["state"] == "Held") << customer;
        atTheFirstRoom = atTheFirstRoom || customer["room"] == dump["rooms"][0]["name"];
    }
    EXPECT_TRUE(atTheFirstRoom) << "the first room bought is the first one";
    EXPECT_TRUE(dump["rooms"][0]["chainAlive"].get<bool>());
    EXPECT_FALSE(dump["rooms"][1]["chainAlive"].get<bool>()) << "a locked room has no customers";
    EXPECT_EQ(Keys(dump["pools"]["taken"]),
              (std::set<std::string>{"money_pool", "toilet_paper_pool",
                                     "toilet_paper_without_hinge_joint_pool", "money_icon_pool"}));
    EXPECT_EQ(Keys(dump["pools"]), (std::set<std::string>{"idle", "taken", "created"}));
    EXPECT_EQ(Keys(dump["ledger"]), (std::set<std::string>{"atLoad", "now", "feesEarned"}));
}

// The demo's recorded walk, replayed for a first-time player as the README's headless run makes it:
// it buys the first room, and the money left is the starting money less the price.
TEST(RecordedPlay, TheDemoWalkBuysTheFirstRoomForAFirstTimePlayer) {
    test::TempDir folder("replay");
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    app::Options options;
    options.headless = true;
    options.fresh = true;
    options.seconds = 7.0;
    options.contentDir = PLUMBROOK_CONTENT_DIR;
    options.replay = std::filesystem::path(PLUMBROOK_CONTENT_DIR) / "../scripts/demo/buy-a-room.rec";
    options.dumpState = (folder.Path() / "state.json").string();
    ASSERT_EQ(app::RunGame(options).exitCode, 0);
    const nlohmann::json dump = ReadJson(folder.Path() / "state.json");
    ASSERT_TRUE(dump.is_object());
    EXPECT_EQ(dump["unlockedCount"], 1);
    EXPECT_TRUE(dump["rooms"][0]["unlocked"].get<bool>()) << "the first room is the one bought";
    EXPECT_EQ(dump["money"], 245 - 150);
}

} // namespace
