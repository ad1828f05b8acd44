/*
 * Checks a single room apart from the level. The fixture loads it from a small scene document as
 * an inactive object, so it neither starts nor loads its save until a test activates it; some
 * tests call Save and Load directly instead. Tests about the room's requests to its siblings first
 * call WireParts, which puts a recording component in place of four of them, and then compare one
 * journal of calls and events. The others leave those references empty. Saves go to a temporary
 * directory that belongs to the test.
 */
#include "core/GameReference.h"
#include "engine/content/SceneLoader.h"
#include "engine/storage/SaveFiles.h"
#include "engine/storage/Storage.h"
#include "engine/tween/TweenSystem.h"
#include "game/rooms/FakeCustomer.h"
#include "rooms/ToiletRoom.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Sibling parts that only write down what the room asked of them.
class RecordingParts : public engine::Component,
                       public IRoomCleaning,
                       public IRoomPaperSupply,
                       public IRoomFees,
                       public IRoomInterface {
public:
    void CleanRoom(IStaff&) override { journal.push_back("clean"); }
    void MakeMessyRoom() override { journal.push_back("messy"); }
    void FillToiletPaper(IStaff&) override { journal.push_back("fill"); }
    // Writes down the customer's own count, so the journal also proves that the right customer was
    // passed on.
    void ConsumeToiletPaper(ICustomer& customer) override {
        journal.push_back("consume " + std::to_string(customer.paperConsumeCount()));
    }
    int CollectToiletFee(IStaff&) override { return 7; }
    void PayToiletFee(ICustomer& customer) override {
        journal.push_back("pay " + std::to_string(customer.paidMoney()));
    }
    void InitializePurchaseProgress(RangeVariableReference<int32_t>&) override {
        journal.push_back("bind bar");
    }
    // Returns a real sequence of 0.25 s on this scene. The room has to wait for it, which gives
    // the tests a reveal of known length that scene.Step moves forward.
    engine::Sequence HidePurchaseRoomProgressBar() override {
        journal.push_back("hide bar");
        engine::Sequence hide = engine::Tweens(scene()).MakeSequence();
        hide.AppendInterval(0.25f);
        return hide;
    }
    // Tests add their event listeners to this same list, so the order between sibling calls and
    // room events can be compared directly.
    std::vector<std::string> journal;
};

// Builds a room through content, the way the level does, so its authored references are real.
class ToiletRoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.MakeCurrent();
        assets.MakeCurrent();
        gameData = &assets.Create<Orvelle::GameData::GameData>("game_data");
        // Saving is on unless a test turns it off; with it off the room does not load at its
        // start.
        gameData->isSaveProgress = true;
        engine::Json document = engine::Json::parse(R"({
          "format": "plumbrook.scene", "version": 1,
          "objects": [
            {"id": "reference", "components": [{"type": "GameReference", "fields": {"m_GameData": "game_data"}}]},
            {"id": "room", "active": false, "components": [
              {"type": "ToiletRoom", "fields": {
                "m_AssetID": "0f8fad5b-d9cb-469f-a165-70867728950e",
                "m_CleaningRoomController": "room", "m_ToiletRoomPaperManager": "room",
                "m_ToiletBudgetManager": "room", "m_ToiletRoomUI": "room", "m_ToiletRoomCustomerManager": "room"}},
              {"type": "ToiletRoomCustomerManager"}]}
          ]})");
        engine::SceneLoader loader(scene, assets);
        ASSERT_TRUE(loader.LoadDocument(document, "room.json"));
        ASSERT_TRUE(loader.errors().empty());
        // The argument includes inactive objects; without it the room, authored inactive, would
        // not be found.
        room = scene.FindObjectOfType<ToiletRoom>(true);
        ASSERT_NE(room, nullptr);
        parts = &room->gameObject().AddComponent<RecordingParts>();
    }

    // The room's references were read before the parts existed; point them at the parts now.
    void WireParts() {
        // The resolver answers any id with the recording component, so the text "parts" in the
        // fields below is a mere placeholder. The customer manager is not in the list and keeps
        // the reference it got from the content.
        engine::ReadContext context("test", [this](std::string_view) -> engine::Object* { return parts; });
        engine::Json fields = {{"m_CleaningRoomController", "parts"},
                               {"m_ToiletRoomPaperManager", "parts"},
                               {"m_ToiletBudgetManager", "parts"},
                               {"m_ToiletRoomUI", "parts"}};
        engine::ReadObjectFields(*engine::TypeRegistry::Global().Of<ToiletRoom>(), *room, fields, context);
    }

    // The order of these members matters: the storage needs the directory's path, and as members
    // are destroyed in reverse, the scene and assets go first while the storage and its directory
    // still exist.
    test::TempDir dataDir{"rooms"};
    engine::ScopedStorage storage{dataDir.Path()};
    engine::Scene scene;
    engine::AssetDatabase assets;
    Orvelle::GameData::GameData* gameData = nullptr;
    ToiletRoom* room = nullptr;
    RecordingParts* parts = nullptr;
};

TEST_F(ToiletRoomTest, AvailabilityDependsOnCleanlinessAndTheCustomersOwnPaperUse) {
    struct Case {
        bool messed;
        int paper;
        int consumes;
        bool available;
    };
    FakeCustomer& customer = scene.CreateGameObject("customer").AddComponent<FakeCustomer>();
    // In turn: just enough paper (2 for 2) is accepted, one sheet short (1 for 2) is refused, a
    // messy room is refused however much paper it has, and a customer who uses no paper may enter
    // a clean room that has none.
    for (Case c : {Case{false, 2, 2, true}, Case{false, 1, 2, false}, Case{true, 9, 1, false},
                   Case{false, 0, 0, true}}) {
        room->SetIsMessed(c.messed);
        room->SetToiletPaper(c.paper);
        customer.paper = c.consumes;
        EXPECT_EQ(room->IsAvailableForCustomer(customer), c.available)
            << "messed " << c.messed << ", paper " << c.paper << ", consumes " << c.consumes;
    }
}

TEST_F(ToiletRoomTest, ForwardsToItsSiblingsInTheOrderTheRoomNeeds) {
    WireParts();
    FakeCustomer& customer = scene.CreateGameObject("customer").AddComponent<FakeCustomer>();
    customer.paper = 2;
    room->OnUsingToiletCompleted(customer);
    room->PayToiletFee(customer);
    // The mess comes before the paper is used up, and both happen inside the one
    // OnUsingToiletCompleted call. The payment is a request of its own.
    EXPECT_EQ(parts->journal, (std::vector<std::string>{"messy", "consume 2", "pay 5"}));
}

TEST_F(ToiletRoomTest, MissingSiblingIsReportedOnceAndTheRequestIgnored) {
    FakeCustomer& customer = scene.CreateGameObject("customer").AddComponent<FakeCustomer>();
    engine::LogCapture log;
    // WireParts is not called here, so the room has no budget manager. The first request logs an
    // error that names the field, and the second stays silent, which keeps a repeated request from
    // flooding the log.
    room->PayToiletFee(customer);
    room->PayToiletFee(customer);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("m_ToiletBudgetManager"));
}

TEST_F(ToiletRoomTest, UnlockRaisesBothEventsAroundTheReveal) {
    WireParts();
    std::vector<std::string>* journal = &parts->journal;
    room->OnUnlockRoom.AddListener(
        engine::Delegate<void()>::Lambda(journal, [journal] { journal->push_back("unlock"); }));
    room->OnUnlockRoomCompleted.AddListener(
        engine::Delegate<void()>::Lambda(journal, [journal] { journal->push_back("unlock completed"); }));
    room->UnlockRoom();
    EXPECT_TRUE(room->isUnlocked());
    // No step has run yet: the unlocked state, the first event and the request to hide the bar all
    // belong to the UnlockRoom call itself, with the event raised ahead of the request.
    EXPECT_EQ(parts->journal, (std::vector<std::string>{"unlock", "hide bar"}));
    scene.Step(0.125f);
    EXPECT_EQ(parts->journal.size(), 2u) << "the reveal is still hiding the bar";
    // The two steps of 0.125 s add up to exactly the 0.25 s of the hide, and this room has nothing
    // further to reveal, so completion comes in this step.
    scene.Step(0.125f);
    EXPECT_EQ(parts->journal, (std::vector<std::string>{"unlock", "hide bar", "unlock completed"}));
}

// A second unlock, while the reveal plays or after it, would start the room's customers, paper and
// fee pile twice: it only logs.
TEST_F(ToiletRoomTest, ASecondUnlockDuringOrAfterTheRevealOnlyLogs) {
    WireParts();
    std::vector<std::string>* journal = &parts->journal;
    room->OnUnlockRoom.AddListener(
        engine::Delegate<void()>::Lambda(journal, [journal] { journal->push_back("unlock"); }));
    room->OnUnlockRoomCompleted.AddListener(
        engine::Delegate<void()>::Lambda(journal, [journal] { journal->push_back("unlock completed"); }));
    const std::vector<std::string> once{"unlock", "hide bar", "unlock completed"};
    engine::LogCapture log;
    room->UnlockRoom();
    // Comes before any step, while the reveal is still waiting for the bar. The call further down
    // covers the other case, a room whose reveal has finished.
    room->UnlockRoom();
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("already open"));
    scene.Step(0.25f);
    EXPECT_EQ(parts->journal, once);
    room->UnlockRoom();
    scene.Step(0.25f);
    EXPECT_EQ(parts->journal, once);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u);
    EXPECT_TRUE(room->isUnlocked());
}

TEST_F(ToiletRoomTest, SavesItsFiveValuesUnderTheirKeysAndLoadsThemBack) {
    room->SetPaidMoney(12);
    room->SetToiletPaper(3);
    room->SetTotalToiletFee(40);
    room->SetIsMessed(true);
    room->Save(room->FilePath());

    engine::SaveFile file = engine::SaveFiles().Open(room->FilePath());
    // The fallbacks in these reads differ from the expected values (-1 for the numbers, the
    // opposite for the flags), so a key missing from the file fails and cannot pass as a default.
    EXPECT_EQ(file.GetInt("Purchase", -1), 12) << "the paid money is saved as \"Purchase\"";
    EXPECT_EQ(file.GetInt("ToiletPaper", -1), 3);
    EXPECT_EQ(file.GetInt("TotalToiletFee", -1), 40);
    EXPECT_TRUE(file.GetBool("IsMessed", false));
    EXPECT_FALSE(file.GetBool("IsUnlocked", true));

    // Overwrites the paid money and the paper in memory, so that 12 and 3 can come back only from
    // the file.
    room->SetPaidMoney(0);
    room->SetToiletPaper(0);
    int loads = 0;
    room->onLoadCompleted().Subscribe(engine::Delegate<void()>::Lambda(&loads, [&loads] { ++loads; }));
    room->Load(room->FilePath());
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(room->paidMoney(), 12);
    EXPECT_EQ(room->toiletPaper(), 3);
    EXPECT_TRUE(room->isMessed());
}

TEST_F(ToiletRoomTest, LoadsOnFirstStartOnlyWhileSavingIsOn) {
    // The save is committed before the room becomes active, since the room reads it in its first
    // start.
    engine::SaveFile file = engine::SaveFiles().Open(room->FilePath());
    file.SetInt("ToiletPaper", 4);
    ASSERT_TRUE(file.Commit());
    int loads = 0;
    room->onLoadCompleted().Subscribe(engine::Delegate<void()>::Lambda(&loads, [&loads] { ++loads; }));

    gameData->isSaveProgress = false;
    room->gameObject().SetActive(true);
    scene.Step(0.02f);
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(room->toiletPaper(), 0);

    // Switches the room off and on again with saving now allowed. Its first start has already
    // passed, so the saved 4 sheets are not picked up later, when they could overwrite the state
    // of a room in play.
    room->gameObject().SetActive(false);
    gameData->isSaveProgress = true;
    room->gameObject().SetActive(true);
    scene.Step(0.02f);
    EXPECT_EQ(loads, 0) << "the state is loaded once, at the first start only";
}

TEST_F(ToiletRoomTest, StartLoadsTheSavedState) {
    engine::SaveFile file = engine::SaveFiles().Open(room->FilePath());
    file.SetInt("ToiletPaper", 4);
    ASSERT_TRUE(file.Commit());
    room->gameObject().SetActive(true);
    scene.Step(0.02f);
    EXPECT_EQ(room->toiletPaper(), 4);
}

TEST_F(ToiletRoomTest, IdThatIsNotAGuidReadsAndWritesNothing) {
    // The resolver may be null because the one field read here is plain text and refers to no
    // object.
    engine::ReadContext context("test", nullptr);
    // Replaces the id with a path that climbs out of the save directory. The room must refuse it
    // both as a file to read and as a file to write.
    engine::ReadObjectFields(*engine::TypeRegistry::Global().Of<ToiletRoom>(), *room,
                             engine::Json{{"m_AssetID", "../../escape"}}, context);
    int saves = 0;
    room->onSaveCompleted().Subscribe(engine::Delegate<void()>::Lambda(&saves, [&saves] { ++saves; }));
    engine::LogCapture log;
    room->SetToiletPaper(3);
    room->Save(room->FilePath());
    EXPECT_EQ(saves, 0) << "a refused save is not reported as completed";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    // The lock file belongs to the open storage and is there whether or not a room saves, so it is
    // the one entry allowed.
    for (const auto& entry : std::filesystem::directory_iterator(dataDir.Path()))
        EXPECT_EQ(entry.path().filename(), "plumbrook.lock") << "nothing written, not even a folder";
}

} // namespace
