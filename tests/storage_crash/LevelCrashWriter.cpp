// Plays the real level on a data folder until it is killed. Scripted (the default), it moves money
// through the level each frame: a
// customer pays a fee onto the pile of every open room through the room's fee manager, the player
// collects every pile every second frame through its budget manager, as walking onto the pile
// does, pays for the first locked room every third frame and, once two rooms are paid, for the
// first worker not hired yet on the frame after, bill by bill, so bills are often in flight when
// the kill comes. The customer stands in
// for the visits not in the level yet; it pays the way they will.
//
// With "autoplay SEED" the autoplay bot plays instead, through the input alone, from whatever the
// folder holds, with the game's random draws seeded by SEED; it plays on once everything is bought.
//
// Reports, straight to the pipe:
//   "frame <n> <total> <fees> <collected>"  at the end of frame n, before its flush: the frame number
//                        saved with it, money plus paid money plus fees as the flush will write
//                        them, and the fees customers paid and the player collected in this run up
//                        to then;
//   "done <n>"           once frame n's writes are on disk (every frame; every 60th for the bot);
//   "room <file> <paid> <price> <open>"  for every room and every hire spot (open: hired, its
//                        worker on duty) after the first frame of the run;
//   "ready"              after the room lines;
//   "reveal <file>"      when a room unlocks after the first frame (a purchase completing);
//   "broken <line>"      when the bot finds an invariant broken; the writer then exits.

#include "CrashProcess.h"
#include "GameTypes.h"
#include "autoplay/AutoplayBot.h"
#include "data/PreferenceAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/host/LevelRuntime.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputState.h"
#include "game/rooms/FakeCustomer.h"
#include "logistics/PlayerBudgetManager.h"
#include "logistics/ToiletPurchasable.h"
#include "player/Player.h"
#include "rooms/ToiletRoom.h"
#include "staff/HireSpot.h"
#include "staff/StaffMember.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr float kFrameDelta = 1.0f / 60.0f;
constexpr std::string_view kFrameKey = "crash_frame";
constexpr int kBotConfirmEvery = 60;

struct Business {
    PPrefInt* money = nullptr;
    std::vector<ToiletRoom*> rooms;
    std::vector<HireSpot*> hires;
    // Each room's collecting area, the volume the player steps into.
    std::vector<engine::Collider*> areas;
    int64_t feesPaid = 0;
    int64_t collected = 0;

    int RoomsPaid() const {
        int paid = 0;
        for (const ToiletRoom* room : rooms)
            paid +=
                room->isUnlocked() || (room->roomPrice() && room->paidMoney() >= room->roomPrice()->Value());
        return paid;
    }

    int64_t Total() const {
        int64_t total = money->Get();
        for (const ToiletRoom* room : rooms)
            total += int64_t{room->paidMoney()} + room->totalToiletFee();
        for (const HireSpot* hire : hires)
            total += hire->paidMoney();
        return total;
    }
};

// Around the storage flush at the end of the frame: announces the frame before it is handed to the
// writer thread and confirms it once the writer has put it on disk.
class FrameReport final : public engine::FrameSystem {
public:
    enum class When { BeforeFlush, AfterFlush };
    // Writes are waited for, and confirmed, every `confirmEvery` frames only; between those the
    // frames are handed to the writer thread as the game hands them.
    FrameReport(When when, const Business& business, int32_t& frame, int confirmEvery = 1)
        : m_when(when), m_business(business), m_frame(frame), m_confirmEvery(confirmEvery) {}
    void RunStage(engine::FrameStage, engine::Scene&) override {
        if (m_when == When::BeforeFlush) {
            ++m_frame;
            engine::Preferences().SetInt(kFrameKey, m_frame);
            m_ok = crash::Report(
                "frame " + std::to_string(m_frame) + " " + std::to_string(m_business.Total()) + " " +
                std::to_string(m_business.feesPaid) + " " + std::to_string(m_business.collected) + "\n");
        } else if (m_frame % m_confirmEvery == 0 || !m_confirmedOnce) {
            // The first frame is always confirmed: the test counts the frames to await from it.
            engine::CurrentStorage().WaitForWrites();
            m_ok = crash::Report("done " + std::to_string(m_frame) + "\n");
            m_confirmedOnce = true;
        }
    }
    bool ok() const { return m_ok; }

private:
    When m_when;
    const Business& m_business;
    int32_t& m_frame;
    int m_confirmEvery;
    bool m_confirmedOnce = false;
    bool m_ok = true;
};

// What happens between two frames, chosen by the number of the frame about to run.
void Play(Business& business, FakeCustomer& customer, PlayerBudgetManager& budget, int32_t frame) {
    for (ToiletRoom* room : business.rooms)
        if (room->isUnlocked()) {
            customer.money = 1 + frame % 3;
            customer.transform().SetPosition(room->transform().position());
            room->PayToiletFee(customer);
            business.feesPaid += customer.money;
        }
    if (frame % 2 == 0)
        for (engine::Collider* area : business.areas) {
            const int32_t before = business.money->Get();
            Player::Instance()->onEnterToiletCollectingMoneyArea().Invoke(*area);
            business.collected += business.money->Get() - before;
        }
    if (frame % 3 == 0)
        for (ToiletRoom* room : business.rooms)
            if (!room->isUnlocked()) {
                if (auto* spot = room->gameObject().GetComponent<ToiletPurchasable>())
                    budget.Purchase(*spot);
                break;
            }
    // Workers come after the first two rooms, so the starting money is sure to buy those.
    if (frame % 3 == 1 && business.RoomsPaid() >= 2)
        for (HireSpot* hire : business.hires)
            if (!hire->isHired()) {
                budget.Purchase(*hire);
                break;
            }
}

// The bot's look at the frame, once every script of it has run and before it is announced: its
// invariants, and the fees customers paid and the player collected as it counts them.
class BotTurn final : public engine::FrameSystem {
public:
    BotTurn(std::optional<autoplay::AutoplayBot>& bot, Business& business, uint64_t& step)
        : m_bot(bot), m_business(business), m_step(step) {}
    void RunStage(engine::FrameStage, engine::Scene&) override {
        m_bot->AfterFrame(++m_step, std::numeric_limits<double>::max());
        m_business.feesPaid = m_bot->feesEarned();
        m_business.collected = m_bot->feesCollected();
        if (m_bot->state() == autoplay::RunState::Broken && m_ok) {
            crash::Report("broken " + m_bot->endLine() + "\n");
            m_ok = false;
        }
    }
    bool ok() const { return m_ok; }

private:
    std::optional<autoplay::AutoplayBot>& m_bot;
    Business& m_business;
    uint64_t& m_step;
    bool m_ok = true;
};

// Announces each room unlocked by a purchase in this run, once the run is under way.
void ReportReveals(const std::vector<ToiletRoom*>& rooms, const bool& underWay) {
    for (ToiletRoom* room : rooms)
        room->OnUnlockRoom.AddListener(engine::Delegate<void()>::Lambda(room, [room, &underWay] {
            if (underWay)
                crash::Report("reveal " + room->FilePath() + "\n");
        }));
}

} // namespace

int main(int argc, char** argv) {
    const bool autoplayed = argc == 4 && std::string_view(argv[2]) == "autoplay";
    if (argc != 2 && !autoplayed) {
        std::fprintf(stderr, "usage: %s DIRECTORY [autoplay SEED]\n", argv[0]);
        return 2;
    }
    RegisterGameTypes(engine::TypeRegistry::Global());
    engine::ScopedInput input;
    engine::LevelRuntimeOptions options;
    options.content = PLUMBROOK_CONTENT_DIR;
    options.dataDirectory = argv[1];
    options.headlessFrameDelta = kFrameDelta;
    engine::LevelRuntime runtime(std::move(options));
    if (!runtime.contentReport().errors.empty())
        return 1;

    Business business;
    business.money = runtime.assets().Find<PPrefInt>("player_money");
    int32_t frame = engine::Preferences().GetInt(kFrameKey, 0);
    FrameReport announce(FrameReport::When::BeforeFlush, business, frame);
    // The bot plays thousands of frames between kills, at the game's pace.
    FrameReport confirm(FrameReport::When::AfterFlush, business, frame, autoplayed ? kBotConfirmEvery : 1);

    std::optional<autoplay::AutoplayBot> bot;
    std::optional<engine::InputFeed> feed;
    uint64_t step = 0;
    BotTurn turn(bot, business, step);
    engine::Scene& scene = runtime.Open();
    if (autoplayed) {
        engine::Random::Seed(std::strtoull(argv[3], nullptr, 10));
        bot.emplace(runtime.assets());
        bot->Attach(scene);
        bot->PlayOnAfterLastPurchase();
        feed.emplace(input.state(), *bot);
        scene.AddSystem(engine::FrameStage::Input, *feed);
        scene.AddSystem(engine::FrameStage::FrameEnd, turn);
    }
    scene.AddSystem(engine::FrameStage::FrameEnd, announce);
    if (!runtime.Load(
            [&](engine::Scene& level) { level.AddSystem(engine::FrameStage::FrameEnd, confirm); }) ||
        !runtime.loadErrors().empty())
        return 1;
    scene.FindObjectsOfType(business.rooms, true);
    scene.FindObjectsOfType(business.hires, true);
    auto* budget = scene.FindObjectOfType<PlayerBudgetManager>(true);
    std::vector<engine::Collider*> colliders;
    scene.FindObjectsOfType(colliders, true);
    for (engine::Collider* collider : colliders)
        if (collider->gameObject().CompareTag("ToiletCollectingMoneyArea"))
            business.areas.push_back(collider);
    if (!business.money || !budget || !Player::Instance() || business.rooms.empty() ||
        business.hires.empty() || business.areas.size() != business.rooms.size()) {
        engine::Log::Error("level crash writer: the level has no budget, money, player, rooms, hire spots or "
                           "collecting areas");
        return 1;
    }
    auto& customer = scene.CreateGameObject("customer").AddComponent<FakeCustomer>();
    bool underWay = false;
    ReportReveals(business.rooms, underWay);

    runtime.RunFrames(1);
    for (const ToiletRoom* room : business.rooms) {
        const int32_t price = room->roomPrice() ? room->roomPrice()->Value() : 0;
        if (!crash::Report("room " + room->FilePath() + " " + std::to_string(room->paidMoney()) + " " +
                           std::to_string(price) + " " + (room->isUnlocked() ? "1" : "0") + "\n"))
            return 1;
    }
    for (const HireSpot* hire : business.hires) {
        const int32_t price = hire->paidMoney() + hire->price();
        const bool onDuty =
            hire->isHired() && hire->staff() && hire->staff()->gameObject().activeInHierarchy();
        if (!crash::Report("room " + hire->FilePath() + " " + std::to_string(hire->paidMoney()) + " " +
                           std::to_string(price) + " " + (onDuty ? "1" : "0") + "\n"))
            return 1;
    }
    if (!crash::Report("ready\n"))
        return 1;
    underWay = true;
    while (announce.ok() && confirm.ok() && turn.ok()) {
        if (!bot)
            Play(business, customer, *budget, frame + 1);
        runtime.RunFrames(1);
    }
    return turn.ok() ? 1 : 3;
}
