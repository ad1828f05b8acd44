// Plays the real level on a data folder until it is killed, moving money through it each frame: a
// customer pays a fee into every open room, the player collects the rooms' fees every second frame
// and pays for the first locked room every third, bill by bill through the budget manager, so
// bills are often in flight when the kill comes. The customers and the collection stand in for
// the parts of the business not in the level yet; they move money the way those will.
//
// Reports, straight to the pipe:
//   "frame <n> <total>"  at the end of frame n, before its flush: the frame number saved with it and
//                        money plus paid money plus fees as the flush will write them;
//   "done <n>"           once frame n's flush has returned;
//   "room <file> <paid> <price> <open>"  for every room after the first frame of the run;
//   "ready"              after the room lines.

#include "CrashProcess.h"
#include "GameTypes.h"
#include "data/PreferenceAsset.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/storage/Storage.h"
#include "logistics/PlayerBudgetManager.h"
#include "logistics/ToiletPurchasable.h"
#include "rooms/ToiletRoom.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr float kFrameDelta = 1.0f / 60.0f;
constexpr std::string_view kFrameKey = "crash_frame";

struct Business {
    PPrefInt* money = nullptr;
    std::vector<ToiletRoom*> rooms;

    int64_t Total() const {
        int64_t total = money->Get();
        for (const ToiletRoom* room : rooms)
            total += int64_t{room->paidMoney()} + room->totalToiletFee();
        return total;
    }
};

// Around the storage flush at the end of the frame: announces the frame before it is handed to the
// writer thread and confirms it once the writer has put it on disk.
class FrameReport final : public engine::FrameSystem {
public:
    enum class When { BeforeFlush, AfterFlush };
    FrameReport(When when, const Business& business, int32_t& frame)
        : m_when(when), m_business(business), m_frame(frame) {}
    void RunStage(engine::FrameStage, engine::Scene&) override {
        if (m_when == When::BeforeFlush) {
            ++m_frame;
            engine::Preferences().SetInt(kFrameKey, m_frame);
            m_ok = crash::Report("frame " + std::to_string(m_frame) + " " +
                                 std::to_string(m_business.Total()) + "\n");
        } else {
            engine::CurrentStorage().WaitForWrites();
            m_ok = crash::Report("done " + std::to_string(m_frame) + "\n");
        }
    }
    bool ok() const { return m_ok; }

private:
    When m_when;
    const Business& m_business;
    int32_t& m_frame;
    bool m_ok = true;
};

// What happens between two frames, chosen by the number of the frame about to run.
void Play(Business& business, PlayerBudgetManager& budget, int32_t frame) {
    for (ToiletRoom* room : business.rooms)
        if (room->isUnlocked())
            room->SetTotalToiletFee(room->totalToiletFee() + 1 + frame % 3);
    if (frame % 2 == 0)
        for (ToiletRoom* room : business.rooms)
            if (room->isUnlocked() && room->totalToiletFee() > 0) {
                business.money->Set(business.money->Get() + room->totalToiletFee());
                room->SetTotalToiletFee(0);
            }
    if (frame % 3 == 0)
        for (ToiletRoom* room : business.rooms)
            if (!room->isUnlocked()) {
                if (auto* spot = room->gameObject().GetComponent<ToiletPurchasable>())
                    budget.Purchase(*spot);
                break;
            }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    engine::ScopedStorage storage(argv[1]);
    RegisterGameTypes(engine::TypeRegistry::Global());
    engine::AssetDatabase assets;
    assets.MakeCurrent();
    const std::filesystem::path content = PLUMBROOK_CONTENT_DIR;
    if (!assets.LoadDirectory(content).errors.empty())
        return 1;

    Business business;
    business.money = assets.Find<PPrefInt>("player_money");
    int32_t frame = engine::Preferences().GetInt(kFrameKey, 0);
    FrameReport announce(FrameReport::When::BeforeFlush, business, frame);
    FrameReport confirm(FrameReport::When::AfterFlush, business, frame);
    engine::StorageFlushSystem flush;

    engine::Scene scene;
    scene.MakeCurrent();
    scene.CreateSystem<engine::PhysicsWorld>(scene);
    scene.AddSystem(engine::FrameStage::FrameEnd, announce);
    scene.AddSystem(engine::FrameStage::FrameEnd, flush);
    scene.AddSystem(engine::FrameStage::FrameEnd, confirm);
    engine::SceneLoader loader(scene, assets);
    if (!loader.LoadFile(content / "scenes/level.json", "level.json") || !loader.errors().empty())
        return 1;
    scene.FindObjectsOfType(business.rooms, true);
    auto* budget = scene.FindObjectOfType<PlayerBudgetManager>(true);
    if (!business.money || !budget || business.rooms.empty()) {
        engine::Log::Error("level crash writer: the level has no budget, money or rooms");
        return 1;
    }

    scene.Step(kFrameDelta);
    for (const ToiletRoom* room : business.rooms) {
        const int32_t price = room->roomPrice() ? room->roomPrice()->Value() : 0;
        if (!crash::Report("room " + room->FilePath() + " " + std::to_string(room->paidMoney()) + " " +
                           std::to_string(price) + " " + (room->isUnlocked() ? "1" : "0") + "\n"))
            return 1;
    }
    if (!crash::Report("ready\n"))
        return 1;
    while (announce.ok() && confirm.ok()) {
        Play(business, *budget, frame + 1);
        scene.Step(kFrameDelta);
    }
    return 1;
}
