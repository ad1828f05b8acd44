// The money display counts to every new amount of the player's money, from 0 when it starts, always
// ends on the newest amount, and its text box grows to fit the number once a count ends.

#include "data/PreferenceAsset.h"
#include "engine/content/SceneLoader.h"
#include "engine/host/HeadlessRunner.h"
#include "engine/storage/Storage.h"
#include "support/TempDir.h"
#include "ui/MoneyUI.h"

#include <gtest/gtest.h>

namespace {

// One 64th of a second is exact in binary floating point, so frame times add up without rounding:
// the 0.5 s counter lasts 32 frames.
constexpr float kFrame = 1.0f / 64.0f;

class MoneyUITest : public ::testing::Test {
protected:
    // The money asset is filled through the registered field reader rather than by setting
    // members. Its fields are plain values, so the resolver has no reference to look up and
    // returns null.
    void SetUp() override {
        scene.MakeCurrent();
        assets.MakeCurrent();
        engine::Json money = {{"key", "TEST_MONEY"}, {"defaultValue", 0}};
        budget = &assets.Create<PPrefInt>("money");
        engine::ReadContext context("money.json",
                                    [](std::string_view) -> engine::Object* { return nullptr; });
        engine::ReadObjectFields(*engine::TypeRegistry::Global().Of<PPrefInt>(), *budget, money, context);
        auto& counter = assets.Create<IdleArcade::AnimationConfig>("counter");
        counter.duration = 0.5f;
        counter.ease = engine::Ease::Linear;
    }

    // Returns void because ASSERT_* needs a function it can leave with a plain return. Tests set
    // the budget first, so the display meets that amount as it starts.
    void Start() {
        engine::SceneLoader loader(scene, assets);
        ASSERT_TRUE(loader.LoadDocument(
            engine::Json::parse(R"({"format": "plumbrook.scene", "version": 1, "objects": [
            {"id": "hud", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
              {"id": "display", "components": [{"type": "RectTransform"}, {"type": "MoneyUI", "fields": {
                 "m_TextCounterAnimationConfig": "counter", "m_PlayerBudget": "money", "m_MoneyText": "text",
                 "m_MoneyContainer": "display", "m_MoneyIcon": "display", "m_MoneyIconPlaceholder": "hud"}}],
               "children": [{"id": "text", "components": [
                 {"type": "RectTransform", "fields": {"m_SizeDelta": [10, 60]}},
                 {"type": "RichText", "fields": {"m_FontSize": 40, "m_Wrap": false}},
                 {"type": "ContentSizeFitter", "fields": {"m_HorizontalFit": "PreferredSize"}}]}]}]}]})"),
            "hud.json"));
        ASSERT_TRUE(loader.errors().empty()) << loader.errors().front();
        display = MoneyUI::Instance();
        ASSERT_NE(display, nullptr);
    }

    // The texts shown over the frames, each once, in order.
    std::vector<std::string> Watch(float seconds) {
        std::vector<std::string> shown;
        // Rounds to whole frames: 0.6 s is 38.4 frames and runs 38, 0.1 s is 6.4 and runs 6.
        for (int i = 0; i < std::lround(seconds / kFrame); ++i) {
            runner.RunFrames(1);
            const std::string& text = display->moneyText()->text();
            // Drops a text equal to the one before it, so a finished count adds one entry however
            // long the watch goes on.
            if (shown.empty() || shown.back() != text)
                shown.push_back(text);
        }
        return shown;
    }

    test::TempDir dataDir{"money_ui"};
    engine::ScopedStorage storage{dataDir.Path()};
    engine::Scene scene;
    engine::HeadlessRunner runner{scene, kFrame};
    engine::AssetDatabase assets;
    PPrefInt* budget = nullptr;
    MoneyUI* display = nullptr;
};

TEST_F(MoneyUITest, StartsByCountingFromZeroToTheStoredMoneyWithGroupSeparators) {
    budget->Set(1234567);
    Start();
    const std::vector<std::string> shown = Watch(0.6f);
    ASSERT_GE(shown.size(), 10u) << "the number counts up frame by frame";
    EXPECT_EQ(shown.back(), "1,234,567");
    // The scene file gives the text a width of 10, so a width above 100 can come only from fitting
    // the box to the number.
    const float width =
        display->moneyText()->gameObject().GetComponent<engine::RectTransform>()->sizeDelta().x;
    EXPECT_GT(width, 100.0f) << "the text box grew to the number";
}

TEST_F(MoneyUITest, ANewAmountDuringACountTakesOverAndTheCountEndsOnIt) {
    budget->Set(200);
    Start();
    // Sixteen frames are half of the 0.5 s count, so the next amount arrives in the middle of it.
    Watch(0.25f);
    budget->Set(240); // a fee collected while the display is still counting
    Watch(0.1f);
    budget->Set(190); // and a payment right after
    const std::vector<std::string> shown = Watch(0.6f);
    EXPECT_EQ(shown.back(), "190");
    // With the 38 frames above, this makes 70 since the last amount, more than twice a full count,
    // so an older count would have ended by now.
    Watch(0.5f);
    EXPECT_EQ(display->moneyText()->text(), "190") << "no older count ends later on a stale amount";
    // Starts above any amount used here, so the first text passes. std::stoi stops at a comma,
    // which is fine for these amounts below 1000.
    int last = 1 << 30;
    for (const std::string& text : shown) {
        EXPECT_LE(std::stoi(text), last) << "the last count only goes down, towards 190";
        last = std::stoi(text);
    }
}

} // namespace
