// The real level killed with SIGKILL at random frames while money moves through it (payments bill
// by bill, customers' fees paid onto the rooms' piles, the piles collected by the player), then
// started again on the same data folder. The ledger holds at every frame end, before and after
// each kill: money plus every room's paid price plus every room's uncollected fees, less the fees
// customers paid in the run, is what the last kill left on disk; the money paid into hire spots
// counts with the rooms'. A fee collected twice, or paid into the money and still on its pile,
// breaks it; so does anything paid and lost. A room or a worker paid in full is open, or hired and
// at work, after the restart.

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "storage_crash/CrashProcess.h"
#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

// Each kill starts a process that loads the whole level, so a handful keeps the test to seconds;
// PLUMBROOK_LEVEL_CRASH_KILLS=200 (or more) runs the full probe.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultKills = 4;
#else
constexpr int kDefaultKills = 10;
#endif
constexpr int kMostFramesAwaited = 4;
constexpr int kLongestDelayMicroseconds = 20000;
constexpr std::string_view kMoneyKey = "PLAYER_MONEY";
constexpr std::string_view kFrameKey = "crash_frame";
constexpr std::string_view kPaidKey = "Purchase";
constexpr std::string_view kFeeKey = "TotalToiletFee";
constexpr std::string_view kHireSpotFolder = "HireSpot/";
constexpr std::string_view kRoomFolder = "ToiletRoom/";
constexpr std::string_view kUnlockedKey = "IsUnlocked";
constexpr std::string_view kPurchasesKey = "UNLOCKED_TOILET_COUNT";
// The bot's runs between kills, in frames: 5 to 60 simulated seconds.
constexpr int kBotLeastFrames = 300;
constexpr int kBotMostFrames = 3600;
// Twenty runs of the bot buy three rooms at least (five, as the level is tuned).
constexpr int kKillsToThreeRooms = 20;
#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultBotKills = 4;
#else
constexpr int kDefaultBotKills = 20;
#endif
// Enough for two rooms, the first worker and a little more, so fees start flowing before the
// money runs out.
constexpr int32_t kStartingMoney = 380; // the level's rooms cost 150

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Saved {
    int32_t frame = 0;
    int64_t total = 0;
};

void StartFresh(const std::filesystem::path& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        std::filesystem::remove_all(entry.path());
    engine::Storage storage(dir);
    storage.Preferences().SetInt(kMoneyKey, kStartingMoney);
    ASSERT_TRUE(storage.Flush());
}

// What a start that finds no saved money begins with: the money asset's default, which is stored
// only once the money first changes.
int32_t UnsavedMoney() {
    std::ifstream in(std::filesystem::path(PLUMBROOK_CONTENT_DIR) / "assets/tuning/player_money.json");
    const engine::Json asset = engine::Json::parse(in, nullptr, false);
    const engine::Json* value = asset.is_object() ? &asset["fields"]["defaultValue"] : nullptr;
    return value && value->is_number_integer() ? value->get<int32_t>() : 0;
}

// Read back as the next start reads it, with storage of its own.
Saved ReadSaved(const std::filesystem::path& dir, const std::vector<std::string>& roomFiles) {
    engine::Storage storage(dir);
    Saved saved{storage.Preferences().GetInt(kFrameKey, 0),
                storage.Preferences().GetInt(kMoneyKey, UnsavedMoney())};
    for (const std::string& file : roomFiles) {
        engine::SaveFile room = storage.SaveFiles().Open(file);
        saved.total += int64_t{room.GetInt(kPaidKey, 0)} + room.GetInt(kFeeKey, 0);
    }
    return saved;
}

struct Room {
    std::string file;
    int32_t paid = 0;
    int32_t price = 0;
    bool open = false;
};

// The business at the end of a frame, as the writer announced it.
struct Announced {
    int64_t total = 0;     // money plus paid money plus fees, as the flush writes them
    int64_t feesPaid = 0;  // by customers, in this run up to this frame
    int64_t collected = 0; // by the player, likewise
};

// What one run of the writer reported.
struct WriterRun {
    std::map<int32_t, Announced> announced;
    std::optional<int32_t> done;
    std::vector<Room> rooms;
    std::vector<std::string> reveals;
    bool ready = false;

    testing::AssertionResult Take(const std::string& line) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "frame") {
            int32_t frame = 0;
            Announced end;
            if (in >> frame >> end.total >> end.feesPaid >> end.collected) {
                announced[frame] = end;
                return testing::AssertionSuccess();
            }
        } else if (word == "done") {
            int32_t frame = 0;
            if (in >> frame) {
                done = frame;
                return testing::AssertionSuccess();
            }
        } else if (word == "room") {
            Room room;
            int open = 0;
            if (in >> room.file >> room.paid >> room.price >> open) {
                room.open = open == 1;
                rooms.push_back(room);
                return testing::AssertionSuccess();
            }
        } else if (word == "ready") {
            ready = true;
            return testing::AssertionSuccess();
        } else if (word == "reveal") {
            std::string file;
            if (in >> file) {
                reveals.push_back(file);
                return testing::AssertionSuccess();
            }
        } else if (word == "autoplay") {
            return testing::AssertionSuccess(); // the bot's status line
        } else if (word == "broken") {
            return testing::AssertionFailure() << "the bot found an invariant broken: " << line;
        }
        return testing::AssertionFailure() << "writer reported \"" << line << "\"";
    }
};

// One run of the writer on the folder (with `mode` after the folder on its command line), killed a
// random short time after a random number of its playing frames. The run must start from exactly
// what was saved (a total below 0: whatever the content starts with), open every room paid in
// full, and leave on disk the end of the last frame it confirmed or of one it announced after.
testing::AssertionResult SurvivesKill(const std::filesystem::path& dir, const std::filesystem::path& log,
                                      int framesToAwait, int delayMicroseconds, Saved& last, WriterRun& run,
                                      std::vector<std::string> mode = {}) {
    crash::WriterProcess writer(PLUMBROOK_LEVEL_CRASH_WRITER, dir, log, std::move(mode));
    std::optional<std::string> line;
    while (!run.ready) {
        if (!(line = writer.NextLine()))
            return testing::AssertionFailure() << "writer stopped before its first frame:\n" << ReadText(log);
        if (auto taken = run.Take(*line); !taken)
            return taken;
    }
    if (!run.done)
        return testing::AssertionFailure() << "writer confirmed no frame before it was ready:\n"
                                           << ReadText(log);
    const int32_t firstPlayed = *run.done;
    while (*run.done < firstPlayed + framesToAwait && (line = writer.NextLine()))
        if (auto taken = run.Take(*line); !taken)
            return taken;
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds));
    const int status = writer.KillAndWait();
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        return testing::AssertionFailure() << "writer stopped by itself with status " << status << ":\n"
                                           << ReadText(log);
    while ((line = writer.NextLine()))
        if (auto taken = run.Take(*line); !taken)
            return taken;

    if (run.announced.empty())
        return testing::AssertionFailure() << "the writer announced no frame:\n" << ReadText(log);
    const auto first = run.announced.begin();
    if (last.total < 0)
        last.total = first->second.total - first->second.feesPaid;
    if (first->first != last.frame + 1)
        return testing::AssertionFailure()
               << "the restart began frame " << first->first << "; frame " << last.frame << " was saved";
    for (const auto& [frame, end] : run.announced)
        if (end.total - end.feesPaid != last.total)
            return testing::AssertionFailure()
                   << "frame " << frame << " ended with " << end.total << " in the business and "
                   << end.feesPaid << " paid in fees since the restart; the restart had " << last.total;
    for (const Room& room : run.rooms)
        if (room.paid >= room.price && !room.open)
            return testing::AssertionFailure()
                   << room.file << " was paid " << room.paid << " of " << room.price << " but stayed locked";

    std::vector<std::string> files;
    for (const Room& room : run.rooms)
        files.push_back(room.file);
    const Saved now = ReadSaved(dir, files);
    // Frames after the last one confirmed may have been written too, up to the one being written.
    const bool frameAllowed = now.frame >= *run.done;
    const auto announced = run.announced.find(now.frame);
    if (!frameAllowed || announced == run.announced.end() || announced->second.total != now.total)
        return testing::AssertionFailure()
               << "after a kill with frame " << *run.done << " confirmed, found frame " << now.frame
               << " with " << now.total << " in the business; that frame ended with "
               << (announced == run.announced.end() ? std::string("nothing announced")
                                                    : std::to_string(announced->second.total));
    last = now;
    return testing::AssertionSuccess();
}

TEST(LevelKill, KillsAtRandomFramesNeverLoseOrRepeatMoneyAndPaidRoomsOpen) {
    test::TempDir dir("plumbrook-level-kill");
    test::TempDir logs("plumbrook-level-kill-log");
    const auto writerLog = logs.Path() / "writer.log";
    // Reading back after a kill mid-commit finishes that commit and says so: expected here.
    engine::LogCapture log;
    std::mt19937 random(20261223);
    std::uniform_int_distribution<int> framesToAwait(0, kMostFramesAwaited);
    std::uniform_int_distribution<int> delay(0, kLongestDelayMicroseconds);
    StartFresh(dir.Path());
    Saved last{0, kStartingMoney};
    int roomsOpened = 0;
    int workersHired = 0;
    int64_t feesPaid = 0;
    int64_t collected = 0;
    const int kills = crash::KillsToRun("PLUMBROOK_LEVEL_CRASH_KILLS", kDefaultKills);
    for (int kill = 0; kill < kills; ++kill) {
        WriterRun run;
        ASSERT_TRUE(SurvivesKill(dir.Path(), writerLog, framesToAwait(random), delay(random), last, run))
            << "kill " << kill;
        const auto open =
            std::count_if(run.rooms.begin(), run.rooms.end(), [](const Room& r) { return r.open; });
        const auto hired = std::count_if(run.rooms.begin(), run.rooms.end(), [](const Room& r) {
            return r.open && r.file.starts_with(kHireSpotFolder);
        });
        roomsOpened = std::max(roomsOpened, static_cast<int>(open - hired));
        workersHired = std::max(workersHired, static_cast<int>(hired));
        feesPaid += run.announced.rbegin()->second.feesPaid;
        collected += run.announced.rbegin()->second.collected;
        // Once everything is bought there is nothing left to pay for: begin a new business.
        if (open == static_cast<long>(run.rooms.size())) {
            StartFresh(dir.Path());
            last = {0, kStartingMoney};
        }
    }
    EXPECT_GE(roomsOpened, 2) << "the starting money buys two rooms and a worker";
    EXPECT_GE(workersHired, 1) << "the fees paid for a worker, bill by bill";
    EXPECT_GT(feesPaid, 0) << "customers paid into the open rooms";
    EXPECT_GT(collected, 0) << "the player collected the piles";
    const std::string writerLines = ReadText(writerLog);
    EXPECT_EQ(writerLines.find("error: "), std::string::npos) << writerLines;
}

// How many rooms the saves on disk hold unlocked, and the count of purchases the game keeps beside
// them; a room bought twice, or a purchase lost, makes them differ.
std::pair<int, int32_t> UnlockedOnDisk(const std::filesystem::path& dir, const std::vector<Room>& rooms) {
    engine::Storage storage(dir);
    int unlocked = 0;
    for (const Room& room : rooms)
        if (room.file.starts_with(kRoomFolder))
            unlocked += storage.SaveFiles().Open(room.file).GetBool(kUnlockedKey, false) ? 1 : 0;
    return {unlocked, storage.Preferences().GetInt(kPurchasesKey, 0)};
}

// The autoplay bot plays the level from an empty save and is killed with SIGKILL at seeded instants,
// then started again on the same folder, each time playing on from what the kill left. Besides
// what every kill must keep (above), no room is revealed twice: a purchase completes once, for a
// room that was locked when the run began, and the purchases counted on disk are the rooms saved
// open. The bot resumes after each kill: its books balance every frame, and the rooms keep being
// bought. PLUMBROOK_AUTOPLAY_KILLS sets the number of kills.
TEST(LevelKill, TheBotResumesAfterEachKillAndNoRoomIsRevealedTwice) {
    test::TempDir dir("plumbrook-autoplay-kill");
    test::TempDir logs("plumbrook-autoplay-kill-log");
    const auto writerLog = logs.Path() / "writer.log";
    engine::LogCapture log;
    std::mt19937 random(20270104);
    std::uniform_int_distribution<int> framesToAwait(kBotLeastFrames, kBotMostFrames);
    std::uniform_int_distribution<int> delay(0, kLongestDelayMicroseconds);
    Saved last{0, -1};
    std::set<std::string> revealed;
    int open = 0;
    int64_t feesPaid = 0, collected = 0;
    const int kills = crash::KillsToRun("PLUMBROOK_AUTOPLAY_KILLS", kDefaultBotKills);
    for (int kill = 0; kill < kills; ++kill) {
        SCOPED_TRACE(testing::Message() << "kill " << kill);
        WriterRun run;
        ASSERT_TRUE(SurvivesKill(dir.Path(), writerLog, framesToAwait(random), delay(random), last, run,
                                 {"autoplay", std::to_string(kill + 1)}));
        int openAtStart = 0;
        for (const Room& room : run.rooms)
            openAtStart += room.open && room.file.starts_with(kRoomFolder) ? 1 : 0;
        EXPECT_GE(openAtStart, open) << "no room closes again";
        for (const std::string& file : run.reveals) {
            EXPECT_TRUE(revealed.insert(file).second) << file << " was revealed twice";
            const auto room = std::find_if(run.rooms.begin(), run.rooms.end(),
                                           [&](const Room& r) { return r.file == file; });
            EXPECT_TRUE(room != run.rooms.end() && !room->open) << file << " was open already";
        }
        const auto [unlocked, purchases] = UnlockedOnDisk(dir.Path(), run.rooms);
        EXPECT_EQ(unlocked, purchases) << "rooms saved open and purchases counted";
        open = unlocked;
        feesPaid += run.announced.rbegin()->second.feesPaid;
        collected += run.announced.rbegin()->second.collected;
    }
    EXPECT_GE(open, kills >= kKillsToThreeRooms ? 3 : 1) << "the bot kept buying rooms from kill to kill";
    EXPECT_GT(feesPaid, 0);
    EXPECT_GT(collected, 0);
    const std::string writerLines = ReadText(writerLog);
    EXPECT_EQ(writerLines.find("error: "), std::string::npos) << writerLines;
}

} // namespace
