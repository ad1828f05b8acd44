/*
 * Three separate pieces drive a tabbed screen; none calls another, so the code that uses them
 * links them. A click on the bar runs ChangeTab, where the callback given to Init must accept the
 * new index before the index, the backgrounds and the change event follow. The page view turns an
 * index into a routine that moves two pages side by side and records the new tab only once the
 * slide is over. The tab button swaps its icons at once and scales its container in a routine that
 * a later call replaces.
 */
#include "ui/Tabs.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "flow/CommonRoutine.h"

#include <algorithm>
#include <cmath>

namespace Tessmark {

void TabbarController::TabButton::Reflect(engine::TypeBuilder<TabButton>& t) {
    t.Field("btn", &TabButton::btn).Field("bg", &TabButton::bg);
}

void TabbarController::Reflect(engine::TypeBuilder<TabbarController>& t) {
    t.Field("TabIndexChanged", &TabbarController::TabIndexChanged)
        .Field("tabButtons", &TabbarController::tabButtons)
        .Field("currentIndex", &TabbarController::m_currentIndex);
}

TabbarController::TabbarController() {
    TabButtonClicked.Subscribe(engine::Delegate<void(int)>::Of<&Ignore>());
}

// Each listener captures its own index by value. A missing button is skipped but still counts, so
// indices match tabButtons. Tabs added after this has run get no listener here.
void TabbarController::OnCreate() {
    for (size_t i = 0; i < tabButtons.size(); ++i)
        if (engine::Button* b = tabButtons[i].btn.Get())
            b->onClick.AddListener(
                engine::Delegate<void()>::Lambda(this, [self = this, index = static_cast<int>(i)] {
                    self->ChangeTab(index);
                    // Raised after the attempt, so subscribers that read currentIndex() see the
                    // new tab if it was accepted and the old one if not.
                    self->TabButtonClicked.Invoke(index);
                }));
}

void TabbarController::ChangeTab(int newIndex) {
    if (newIndex < 0 || newIndex >= static_cast<int>(tabButtons.size()) || newIndex == m_currentIndex)
        return;
    // Without a callback from Init every change is refused. The callback runs while m_currentIndex
    // still holds the old tab.
    if (!ChangeTabIndex || !ChangeTabIndex(newIndex))
        return;
    m_currentIndex = newIndex;
    for (size_t i = 0; i < tabButtons.size(); ++i)
        if (engine::GameObject* bg = tabButtons[i].bg.Get())
            bg->SetActive(static_cast<int>(i) == newIndex);
    TabIndexChanged.Invoke();
}

void Tabview::Reflect(engine::TypeBuilder<Tabview>& t) {
    t.Field("rectTransforms", &Tabview::rectTransforms).Field("snappingTime", &Tabview::snappingTime);
}

engine::RectTransform* Tabview::SelfRect() {
    if (!selfRect)
        selfRect = gameObject().GetComponent<engine::RectTransform>();
    return selfRect.Get();
}

void Tabview::ChangeTab(int tab) {
    // Must precede the clamp: with no pages the upper bound would be -1, below the lower bound,
    // which std::clamp does not allow.
    if (rectTransforms.empty())
        return;
    tab = std::clamp(tab, 0, GetTabCount() - 1);
    if (tab == m_currentTab)
        return;
    // Set before the routine starts, so that a slide ending at once cannot have its clearing
    // callback overwritten.
    animaitonIsRunning = true;
    StartRoutine(CommonRoutine::Wait(Slide(m_currentTab, tab), [this] { animaitonIsRunning = false; }));
}

namespace {
// Drawn last among its siblings: over the others.
void BringToTop(engine::RectTransform& page) {
    // Leaving and rejoining the same parent moves the page to the end of the child list; a page
    // without a parent stays as it is.
    engine::Transform& t = page.transform();
    if (engine::Transform* parent = t.parent()) {
        t.SetParent(nullptr, false);
        t.SetParent(parent, false);
    }
}

void SetX(engine::RectTransform& page, float x) {
    page.SetAnchoredPosition({x, page.anchoredPosition().y});
}
} // namespace

engine::Routine Tabview::Slide(int from, int to) {
    engine::RectTransform* rect = SelfRect();
    const float width = rect ? engine::Canvas::LocalRectOf(rect->gameObject()).width() : 0.0f;
    const float d = to > from ? 1.0f : -1.0f;
    engine::RectTransform* oldPage = rectTransforms[static_cast<size_t>(from)].Get();
    engine::RectTransform* newPage = rectTransforms[static_cast<size_t>(to)].Get();
    // If either page is gone the slide ends here and m_currentTab keeps the old tab.
    if (!oldPage || !newPage)
        co_return;
    // The old page on top of the new one while it slides away.
    BringToTop(*oldPage);
    SetX(*oldPage, 0.0f);
    SetX(*newPage, width * d);
    co_await engine::NextFrame();
    const float oldEnd = -width * d, newEnd = 0.0f;
    float elapsed = 0.0f;
    while (elapsed < snappingTime) {
        const float dt = time().deltaTime;
        elapsed += dt;
        const float step = snappingTime > 0.0f ? width * dt / snappingTime : width;
        for (auto [page, end] : {std::pair{oldPage, oldEnd}, std::pair{newPage, newEnd}}) {
            // The clamp limits the move to what is left, so a long frame cannot carry a page past
            // its end.
            const float x = page->anchoredPosition().x;
            SetX(*page, x + std::clamp(end - x, -step, step));
        }
        if (elapsed < snappingTime)
            co_await engine::NextFrame();
    }
    // Sets the exact end positions whatever rounding left over, and does the whole move when
    // snappingTime is 0 and the loop never ran.
    SetX(*oldPage, oldEnd);
    SetX(*newPage, newEnd);
    BringToTop(*newPage);
    m_currentTab = to;
    co_await engine::NextFrame();
}

void MainTabUnit::Reflect(engine::TypeBuilder<MainTabUnit>& t) {
    t.Field("normalScale", &MainTabUnit::normalScale)
        .Field("highlightScale", &MainTabUnit::highlightScale)
        .Field("imgContainer", &MainTabUnit::imgContainer)
        .Field("button", &MainTabUnit::button)
        .Field("title", &MainTabUnit::title)
        .Field("activeIcon", &MainTabUnit::activeIcon)
        .Field("inActiveIcon", &MainTabUnit::inActiveIcon)
        .Field("color", &MainTabUnit::color);
}

void MainTabUnit::Setup(engine::Transform* container, engine::Image* active, engine::Image* inactive) {
    imgContainer = container;
    activeIcon = active;
    inActiveIcon = inactive;
}

void MainTabUnit::ShowIcons(bool isActive) {
    if (engine::Image* icon = activeIcon.Get())
        icon->gameObject().SetActive(isActive);
    if (engine::Image* icon = inActiveIcon.Get())
        icon->gameObject().SetActive(!isActive);
}

void MainTabUnit::ChangeState(bool isActive, float runTime) {
    if (!gameObject().activeInHierarchy())
        return;
    // Two scalings at once would both write the container's scale, so the earlier one is stopped
    // first.
    StopRoutine(animationCR);
    ShowIcons(isActive);
    animationCR = StartRoutine(ScaleTo(isActive ? highlightScale : normalScale, runTime));
}

engine::Routine MainTabUnit::ScaleTo(glm::vec3 end, float runTime) {
    engine::Transform* container = imgContainer.Get();
    if (!container)
        co_return;
    // Starting from the present scale lets a reversed animation continue without a jump. From 1 to
    // 1.2 with runTime 0.2, a first frame of 0.05 s gives v = 0.25 and a scale of 1.05.
    const glm::vec3 start = container->localScale();
    float v = 0.0f;
    while (v < 1.0f) {
        co_await engine::NextFrame();
        v = runTime > 0.0f ? v + time().deltaTime / runTime : 1.0f;
        // Looked up again after each wait, since the container may have been destroyed in the
        // meantime.
        if (engine::Transform* c = imgContainer.Get())
            c->SetLocalScale(start + (end - start) * std::clamp(v, 0.0f, 1.0f));
    }
}

// Has no active check, unlike ChangeState, so it can also prepare a tab whose object is inactive.
void MainTabUnit::ChangeStateImmediately(bool isActive) {
    ShowIcons(isActive);
    if (engine::Transform* c = imgContainer.Get())
        c->SetLocalScale(isActive ? highlightScale : normalScale);
}

} // namespace Tessmark
