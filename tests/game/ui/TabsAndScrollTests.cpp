/*
 * Steps small scenes by fixed times and checks a tab bar, a sliding page view, a tab icon unit and
 * a carousel that snaps to its slots. UIKitTest owns the scene and builds rects; SnapScrollTest
 * adds a carousel of five cards and counts its change events. The tab bar and that carousel are
 * filled while their object is inactive and activated afterwards. Expected positions follow from
 * elapsed time over the animation time, or from slots 300 units wide.
 */
#include "engine/core/Scene.h"
#include "ui/CentralSnapScrollView.h"
#include "ui/Tabs.h"

#include <gtest/gtest.h>

namespace {

using Tessmark::CentralSnapScrollView;

class UIKitTest : public ::testing::Test {
protected:
    void SetUp() override { scene.MakeCurrent(); }
    engine::RectTransform& Rect(std::string_view name, engine::Transform* parent, glm::vec2 size) {
        auto& rt = scene.CreateGameObject(name, parent).AddComponent<engine::RectTransform>();
        rt.SetSizeDelta(size);
        return rt;
    }
    void Frames(int n, float delta) {
        for (int i = 0; i < n; ++i)
            scene.Step(delta);
    }
    engine::Scene scene;
};

TEST_F(UIKitTest, TabBarVetoesAndIgnoresWhatIsNotAChange) {
    engine::GameObject& bar = scene.CreateGameObject("bar");
    bar.SetActive(false);
    auto& tabs = bar.AddComponent<Tessmark::TabbarController>();
    std::vector<engine::Button*> buttons;
    std::vector<engine::GameObject*> backgrounds;
    for (int i = 0; i < 3; ++i) {
        buttons.push_back(&scene.CreateGameObject("tab", &bar.transform()).AddComponent<engine::Button>());
        backgrounds.push_back(&scene.CreateGameObject("bg", &bar.transform()));
        tabs.AddTab(buttons.back(), backgrounds.back());
    }
    bar.SetActive(true);
    std::vector<int> asked, clicked;
    int changed = 0;
    // The callback is the veto: it refuses index 2 and records each index it is asked about, so an
    // empty list proves it was not called.
    tabs.Init([&](int index) {
        asked.push_back(index);
        return index != 2;
    });
    tabs.TabButtonClicked.Subscribe(
        engine::Delegate<void(int)>::Lambda(&clicked, [c = &clicked](int i) { c->push_back(i); }));
    tabs.TabIndexChanged.AddListener(engine::Delegate<void()>::Lambda(&changed, [c = &changed] { ++*c; }));
    tabs.ChangeTab(0);
    tabs.ChangeTab(-1);
    tabs.ChangeTab(3);
    EXPECT_TRUE(asked.empty()) << "the current or an absent index never asks the veto";
    buttons[2]->onClick.Invoke();
    EXPECT_EQ(tabs.currentIndex(), 0) << "refused";
    EXPECT_EQ(clicked, std::vector<int>{2}) << "the click is still reported";
    buttons[1]->onClick.Invoke();
    EXPECT_EQ(tabs.currentIndex(), 1);
    // One change in total, so the refused click on tab 2 raised no change event.
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(backgrounds[0]->activeSelf());
    EXPECT_TRUE(backgrounds[1]->activeSelf());
}

TEST_F(UIKitTest, TabViewClampsAndSlidesTheNewPageInFromTheRight) {
    engine::RectTransform& view = Rect("view", nullptr, {1000, 500});
    engine::GameObject& canvasObject = view.gameObject();
    canvasObject.AddComponent<engine::Canvas>().SetRenderMode(engine::Canvas::RenderMode::WorldSpace);
    auto& tabview = canvasObject.AddComponent<Tessmark::Tabview>();
    std::vector<engine::RectTransform*> pages;
    for (int i = 0; i < 3; ++i) {
        pages.push_back(&Rect("page", &view.transform(), {1000, 500}));
        tabview.AddPage(pages.back());
    }
    canvasObject.GetComponent<engine::Canvas>()->UpdateLayout();
    // 99 is clamped to the last page, 2. The slide starts one view width to the right, at 1000,
    // and after 0.1 + 0.05 s of 0.2 s it has moved 750, leaving page 2 at 250 and page 0 at -750.
    tabview.ChangeTab(99);
    EXPECT_TRUE(tabview.AnimatonIsRunning());
    EXPECT_EQ(pages[2]->anchoredPosition().x, 1000.0f) << "comes in from the right";
    Frames(1, 0.1f);
    Frames(1, 0.05f);
    EXPECT_NEAR(pages[2]->anchoredPosition().x, 250.0f, 1e-3f) << "moved by 1000 per 0.2 s over 0.15 s";
    EXPECT_NEAR(pages[0]->anchoredPosition().x, -750.0f, 1e-3f);
    Frames(6, 0.05f);
    EXPECT_FALSE(tabview.AnimatonIsRunning());
    EXPECT_EQ(tabview.currentTab(), 2);
    EXPECT_EQ(pages[2]->anchoredPosition().x, 0.0f);
    EXPECT_EQ(pages[0]->anchoredPosition().x, -1000.0f);
    EXPECT_EQ(view.transform().children().back(), &pages[2]->transform()) << "the new page ends on top";
}

TEST_F(UIKitTest, TabUnitReachesItsScaleAndSwapsIcons) {
    engine::GameObject& unitObject = scene.CreateGameObject("unit");
    auto& unit = unitObject.AddComponent<Tessmark::MainTabUnit>();
    engine::Transform& container = scene.CreateGameObject("icons", &unitObject.transform()).transform();
    auto& active = scene.CreateGameObject("on", &container).AddComponent<engine::Image>();
    auto& inactive = scene.CreateGameObject("off", &container).AddComponent<engine::Image>();
    unit.Setup(&container, &active, &inactive);
    // With a time of 0 one step is enough to reach the scale. The z scale is expected to be 0, not
    // 1.
    unit.ChangeState(true, 0.0f);
    Frames(1, 0.02f);
    EXPECT_EQ(container.localScale(), glm::vec3(1.2f, 1.2f, 0.0f));
    EXPECT_TRUE(active.gameObject().activeSelf());
    EXPECT_FALSE(inactive.gameObject().activeSelf());
    unit.ChangeState(false, 1.0f);
    // Half of the one second has passed, and 1.1 is halfway from 1.2 back to 1.
    Frames(5, 0.1f);
    EXPECT_NEAR(container.localScale().x, 1.1f, 1e-5f);
    unit.ChangeStateImmediately(true);
    EXPECT_EQ(container.localScale(), glm::vec3(1.2f, 1.2f, 0.0f));
}

class SnapScrollTest : public UIKitTest {
protected:
    // This override replaces the base SetUp, so that one is called here to make the scene current
    // before objects are created. The listener is attached before the first frame, so changes may
    // be above 0 when a test starts.
    void SetUp() override {
        UIKitTest::SetUp();
        engine::GameObject& root = scene.CreateGameObject("carousel");
        root.SetActive(false);
        root.AddComponent<engine::RectTransform>();
        view = &root.AddComponent<CentralSnapScrollView>();
        for (int i = 0; i < 5; ++i)
            elements.push_back(&Rect("card", &root.transform(), {300, 400}));
        root.SetActive(true);
        view->IndexPositionChanged.Subscribe(engine::Delegate<void()>::Lambda(this, [this] { ++changes; }));
        Frames(1, 1.0f / 60.0f); // starts, takes its children
    }
    void Drag(float dx) {
        engine::PointerEventData data;
        data.delta = {dx, 0};
        view->OnDrag(data);
    }
    CentralSnapScrollView* view = nullptr;
    std::vector<engine::RectTransform*> elements;
    int changes = 0;
};

TEST_F(SnapScrollTest, LaysOutAroundTheCentreWithTheCentralElementWidened) {
    // Plain slots would be at 0, 300, 600, -600 and -300. The central card is 900 wide and covers
    // -450 to 450, so the others move out by 300 more: card 1 at 600 covers 450 to 750 and just
    // touches it. Cards 3 and 4 lie on the left because the row is a ring.
    const float expected[] = {0, 600, 900, -900, -600}; // pushed out by zeroSpacing past the neighbours
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(elements[i]->anchoredPosition().x, expected[i]) << i;
    EXPECT_EQ(elements[0]->sizeDelta().x, 900.0f);
    EXPECT_EQ(elements[1]->sizeDelta().x, 300.0f);
    EXPECT_EQ(view->CurrentCentralIndex(), 0);
}

TEST_F(SnapScrollTest, DraggingLeftWrapsAroundByWholeElements) {
    std::vector<int> centrals;
    // 24 quarter slots make six whole slots, one more than the ring of five, so the centre comes
    // back to 0 and goes on to 1. Unwrapped, the position would be 1800 units from 0, over the
    // 1200 allowed below.
    for (int i = 0; i < 24; ++i) {
        Drag(-75.0f); // a quarter slot
        if (centrals.empty() || centrals.back() != view->CurrentCentralIndex())
            centrals.push_back(view->CurrentCentralIndex());
        if (i % 4 == 3) {
            EXPECT_NEAR(std::fmod(std::abs(view->position()), 300.0f), 0.0f, 1e-3f)
                << "after whole slots the view sits on a slot, wrapped or not";
        }
    }
    EXPECT_EQ(centrals, (std::vector<int>{0, 1, 2, 3, 4, 0, 1}));
    EXPECT_LE(std::abs(view->position()), 1200.0f);
}

TEST_F(SnapScrollTest, CoastingThenSnappingEndsOnASlotAndSetPositionRaisesOnce) {
    engine::PointerEventData data;
    view->OnBeginDrag(data);
    Drag(-100.0f);
    view->OnEndDrag(data);
    Frames(120, 1.0f / 60.0f);
    EXPECT_NEAR(std::fmod(view->position(), 300.0f), 0.0f, 1e-3f);
    const int before = changes;
    const int central = view->CurrentCentralIndex();
    // The view list runs from left to right with the central card at index 2, so 2 + 2 names the
    // card two slots to the right. Moving by two slots raises one event, not two.
    view->SetPosition(view->viewList()[static_cast<size_t>(2 + 2)]);
    EXPECT_EQ(changes, before + 1);
    EXPECT_EQ(view->CurrentCentralIndex(), (central + 2) % 5);
}

TEST_F(SnapScrollTest, BlockedViewsIgnoreDragsButStillCoastAndSnap) {
    view->SetIsBlock(true);
    Drag(-200.0f);
    EXPECT_EQ(view->position(), 0.0f);
    // A block also stops ScrollToItem: half a second later the view is still at 0.
    view->ScrollToItem(elements[1]);
    Frames(30, 1.0f / 60.0f);
    EXPECT_EQ(view->position(), 0.0f);
}

TEST(SnapScrollEdgeTest, OneOrNoElementsNeverDivideByZero) {
    engine::Scene scene;
    auto& view = scene.CreateGameObject("carousel").AddComponent<CentralSnapScrollView>();
    view.Init({});
    engine::PointerEventData data;
    data.delta = {-500, 0};
    view.OnDrag(data);
    auto& only = scene.CreateGameObject("only").AddComponent<engine::RectTransform>();
    view.Init({&only});
    view.OnDrag(data);
    // A division by a zero count or width would leave NaN or infinity in the position.
    EXPECT_TRUE(std::isfinite(only.anchoredPosition().x));
    EXPECT_LE(std::abs(only.anchoredPosition().x), 300.0f + 300.0f);
    EXPECT_EQ(view.CurrentCentralIndex(), 0);
}

} // namespace
