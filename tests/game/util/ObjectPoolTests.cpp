// Pools hand out idle items last-in first-out, refill in batches, and never hand one object to two
// takers or hand out an object that died with its scene.

#include "engine/content/AssetDatabase.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenSystem.h"
#include "support/TempDir.h"
#include "util/ObjectPools.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using Orvelle::Optimizations::SceneObjectPoolSO;
using Item = engine::Ref<engine::GameObject>;

// A content folder with one template and a pool of its copies.
class ObjectPoolTest : public ::testing::Test {
protected:
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete on disk before the folder is loaded.
    void SetUp() override {
        std::ofstream(content.Path() / "roll.json")
            << R"({"format": "plumbrook.template", "version": 1, "id": "roll", "root": {"id": "roll", "name": "Roll"}})";
        std::ofstream(content.Path() / "roll_pool.json") << R"({"format": "plumbrook.asset", "version": 1,
            "type": "SceneObjectPoolSO", "id": "roll_pool", "fields": {"prewarmCount": 10, "templateObject": "roll"}})";
        assets.MakeCurrent();
        ASSERT_TRUE(assets.LoadDirectory(content.Path()).errors.empty());
        pool = assets.Find<SceneObjectPoolSO>("roll_pool");
        ASSERT_NE(pool, nullptr);
        scene->MakeCurrent();
    }
    // Counts the takes and returns. The return callback also switches the item off, which is what
    // makes idle items inactive in these tests.
    void Init() {
        pool->InitializedPool(&desk, {},
                              SceneObjectPoolSO::Callback::Lambda(this, [this](const Item&) { ++takes; }),
                              SceneObjectPoolSO::Callback::Lambda(this,
                                                                  [this](const Item& item) {
                                                                      ++returns;
                                                                      item->SetActive(false);
                                                                  }),
                              {});
    }

    test::TempDir content{"pools"};
    engine::AssetDatabase assets;
    // Held by pointer so that a test can replace the scene. `desk` refers into this first scene
    // and is dead once that is gone.
    std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>();
    engine::Transform& desk = scene->CreateGameObject("desk").transform();
    SceneObjectPoolSO* pool = nullptr;
    int takes = 0;
    int returns = 0;
};

TEST_F(ObjectPoolTest, AFreshPoolHoldsOneBatchThatPassedThroughTheReturnCallback) {
    // New items enter the pool the way released ones do, through the return callback. That
    // explains 10 returns before anything was taken.
    Init();
    EXPECT_EQ(pool->Count(), 10);
    EXPECT_EQ(returns, 10);
    EXPECT_EQ(desk.childCount(), 10u);
    EXPECT_FALSE(desk.GetChild(0)->gameObject().activeSelf());
}

TEST_F(ObjectPoolTest, TheEleventhTakeMakesAnotherBatch) {
    Init();
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(pool->Get());
    EXPECT_EQ(pool->Count(), 0);
    // The empty pool makes 10 more and gives one away, which leaves 9. The desk holds 20 because
    // taken items stay its children.
    EXPECT_TRUE(pool->Get());
    EXPECT_EQ(pool->Count(), 9);
    EXPECT_EQ(desk.childCount(), 20u);
    EXPECT_EQ(takes, 11);
}

TEST_F(ObjectPoolTest, ReleaseThenGetReturnsTheSameItem) {
    Init();
    Item first = pool->Get();
    Item second = pool->Get();
    // Released last means taken first, so the two come back in reverse order.
    pool->Release(first);
    pool->Release(second);
    EXPECT_EQ(pool->Get(), second);
    EXPECT_EQ(pool->Get(), first);
}

TEST_F(ObjectPoolTest, ASecondReleaseOfOneItemIsRefused) {
    Init();
    Item item = pool->Get();
    pool->Release(item);
#ifdef NDEBUG
    // Without assertions the second release is ignored. If the item were queued twice, the count
    // would be 11 and the next two takes would return the same object.
    pool->Release(item);
    EXPECT_EQ(pool->Count(), 10);
    EXPECT_EQ(pool->Get(), item);
    EXPECT_NE(pool->Get(), item) << "one object is never handed to two takers";
#else
    // The death test runs the call in a child process and matches its message, so this process and
    // its pool carry on.
    EXPECT_DEATH(pool->Release(item), "released to its pool twice");
#endif
}

TEST_F(ObjectPoolTest, ASecondInitialisationStartsFromANewBatch) {
    Init();
    Item old = pool->Get();
    pool->Release(old);
    // Setting up again forgets the 10 idle items without destroying them, so the desk ends with 10
    // old and 10 new children. Ten takes then empty the new batch, and none may be the old item.
    Init();
    EXPECT_EQ(pool->Count(), 10);
    EXPECT_EQ(desk.childCount(), 20u) << "the earlier idle items stay where they are";
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(pool->Get(), old);
}

TEST_F(ObjectPoolTest, ABatchIsNeverEmptyEvenWithAPrewarmCountBelowOne) {
    // Both values give a batch of one. The second take finds the pool empty and has to refill it,
    // where a batch of zero would leave nothing to hand out.
    for (int prewarm : {0, -3}) {
        pool->prewarmCount = prewarm;
        Init();
        EXPECT_EQ(pool->Count(), 1);
        EXPECT_TRUE(pool->Get());
        EXPECT_TRUE(pool->Get());
    }
}

TEST_F(ObjectPoolTest, IdleItemsThatDiedWithTheirSceneAreNotHandedOut) {
    Init();
    Item kept = pool->Get();
    // The new scene is built before the old one is destroyed. After that the references to old
    // objects test false, and the count leaves the nine dead idle items out.
    scene = std::make_unique<engine::Scene>();
    scene->MakeCurrent();
    EXPECT_FALSE(kept);
    EXPECT_EQ(pool->Count(), 0);
    Item fresh = pool->Get();
    ASSERT_TRUE(fresh);
    // The replacement has to belong to the scene that is current now, not the one the pool was set
    // up in.
    EXPECT_EQ(&fresh->scene(), scene.get());
}

TEST_F(ObjectPoolTest, APoolUsedBeforeItIsSetUpStillHandsOutItems) {
    // With no setup there is no parent to put items under, so they sit at the scene root. The
    // first take still makes a batch of 10, and the release brings the count back to that.
    Item item = pool->Get();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->transform().parent(), nullptr);
    pool->Release(item);
    EXPECT_EQ(pool->Count(), 10);
}

TEST_F(ObjectPoolTest, ClearDestroysIdleItemsOnly) {
    Init();
    Item taken = pool->Get();
    // The scene is taken out of play before clearing, and no step follows: the nine idle items
    // have to be gone from the desk by the time Clear returns. The taken one remains as its single
    // child.
    scene->SetPlaying(false);
    pool->Clear();
    EXPECT_EQ(pool->Count(), 0);
    EXPECT_TRUE(taken);
    EXPECT_EQ(desk.childCount(), 1u);
}

// A bill released when its flight lands must not go on moving while it is idle, nor fight its next
// taker: its own tweens, its children's and the sequence steps that drive them all stop; a tween
// of an object outside it runs on.
TEST_F(ObjectPoolTest, ReleasingAnItemKillsTheTweensOfItAndItsChildren) {
    Init();
    engine::TweenSystem& tweens = engine::Tweens(*scene);
    Item bill = pool->Get();
    engine::Transform& child = scene->CreateGameObject("print").transform();
    child.SetParent(&bill->transform(), false);
    engine::Transform& other = scene->CreateGameObject("other").transform();
    Item* released = &bill;
    SceneObjectPoolSO* owner = pool;
    // The flight takes 16 frames, and its completion releases the bill from inside the tween
    // update, so the pool stops tweens while the tween system is still running them.
    tweens.MoveLocal(bill->transform(), {0, 0, 1}, 0.25f)
        .OnComplete(desk,
                    engine::TweenCallback::Lambda(owner, [owner, released] { owner->Release(*released); }));
    tweens.Scale(bill->transform(), {2, 2, 2}, 1.0f);
    tweens.MoveLocal(child, {4, 0, 0}, 1.0f);
    // The rotation waits behind a 0.5 s interval, or 32 frames, so it has not begun when the bill
    // is released at frame 16. It must not start later either.
    engine::Sequence steps = tweens.MakeSequence();
    steps.AppendInterval(0.5f).Append(tweens.RotateLocal(child, {0, 90, 0}, 0.5f));
    tweens.MoveLocal(other, {8, 0, 0}, 1.0f);
    for (int frame = 0; frame < 16; ++frame)
        scene->Step(1.0f / 64.0f);
    ASSERT_EQ(pool->Count(), 10) << "released when its flight landed";
    // The scaling and the child's move last 64 frames and are cut off a quarter of the way in.
    // Their values are noted here and must still hold 64 frames later, when they would have
    // finished.
    const glm::vec3 scale = bill->transform().localScale();
    const glm::vec3 childAt = child.localPosition();
    for (int frame = 0; frame < 64; ++frame)
        scene->Step(1.0f / 64.0f);
    EXPECT_EQ(bill->transform().localPosition(), glm::vec3(0, 0, 1));
    EXPECT_EQ(bill->transform().localScale(), scale);
    EXPECT_EQ(child.localPosition(), childAt);
    EXPECT_EQ(child.localRotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(other.localPosition(), glm::vec3(8, 0, 0));
    // Nothing may be left behind: the tweens of the released bill are gone from the system and not
    // just paused, and the outside tween has ended by itself.
    EXPECT_EQ(tweens.activeCount(), 0);
}

// A keyed pool whose items are plain numbers, key * 100 + serial.
class NumberPool : public Orvelle::Optimizations::DictionaryObjectPoolSO<int, int> {
public:
    int made = 0;
    std::vector<int> destroyed;

protected:
    // Refilling makes items for key 1 alone. Any other key comes into being through a release.
    void RefillAllPool() override { RefillPool(1); }
    // The serial runs across refills, so an item's number shows when it was made: the first batch
    // for key 1 is 101 and 102.
    int InstantiateMethod(const int& key) override { return key * 100 + ++made; }
    void DestroyMethod(const int&, const int& item) override { destroyed.push_back(item); }
};

TEST(DictionaryObjectPool, KeysAreMadeByRefillOrReleaseAndUnknownKeysGiveNone) {
    NumberPool pool;
    pool.prewarmCount = 2;
    pool.InitializedPool(nullptr, {}, {}, {}, {});
    EXPECT_EQ(pool.DictionaryCount(), 1);
    EXPECT_EQ(pool.Count(1), 2);
    // 0 is the value-initialised int, which stands for "nothing" in this pool.
    EXPECT_EQ(pool.Get(7), 0) << "a key never refilled or released has nothing";
    EXPECT_EQ(pool.Get(1), 102);
    EXPECT_EQ(pool.Get(1), 101);
    // The refill makes 103 and 104 and the newest leaves first, so 103 stays idle.
    EXPECT_EQ(pool.Get(1), 104) << "an empty key refills";
    pool.Release(7, 700);
    EXPECT_EQ(pool.DictionaryCount(), 2);
    // One idle item under each key: 103 under 1 and 700 under 7.
    EXPECT_EQ(pool.CountAll(), 2);
    // Clearing one key destroys its idle items and removes the key. The numbers 101, 102 and 104
    // are out with their takers and are not destroyed.
    pool.Clear(1);
    EXPECT_EQ(pool.destroyed, std::vector<int>{103});
    EXPECT_EQ(pool.DictionaryCount(), 1);
    pool.Clear();
    EXPECT_EQ(pool.DictionaryCount(), 0);
    EXPECT_EQ(pool.Get(7), 0);
    pool.Release(7, 701);
    EXPECT_EQ(pool.Get(7), 701) << "still usable after Clear";
}

TEST(ObjectPooling, PregenerateOffsetIgnoresValuesBelowOneAndGetResetsItems) {
    // The callbacks write to a journal, so the order in which the pool calls them can be compared
    // as a whole.
    int serial = 0;
    std::vector<std::string> journal;
    Tessmark::Utils::ObjectPooling<int> pool(
        [&] { return ++serial; }, [&](int item) { journal.push_back("destroy " + std::to_string(item)); },
        [&](int item) { journal.push_back("reset " + std::to_string(item)); },
        [&](int item) { journal.push_back("add " + std::to_string(item)); },
        [&](int item) { journal.push_back("leave " + std::to_string(item)); });
    // Values below one are ignored and not clamped to one, so the default of 10 stays in force.
    for (int offset : {0, -1}) {
        pool.SetPregenerateOffset(offset);
        EXPECT_EQ(pool.PregenerateOffset(), 10);
    }
    pool.SetPregenerateOffset(2);
    journal.clear();
    // The empty pool makes two items, and each is added and then reset. The newer one leaves, and
    // is reset once more on the way out, which explains the second "reset 2".
    EXPECT_EQ(pool.Get(), 2);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"add 1", "reset 1", "add 2", "reset 2", "reset 2", "leave 2"}));
    // Item 2 is with its taker, so the pool has only item 1 left to destroy.
    pool.DestroyPool();
    EXPECT_EQ(journal.back(), "destroy 1");
}

} // namespace
