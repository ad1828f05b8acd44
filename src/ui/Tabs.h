#pragma once
// A tabbed screen: TabbarController turns a row of buttons into a tab bar (one highlighted button,
// a veto on changes, change events), Tabview slides the pages sideways when the tab changes (a
// higher tab comes in from the right), and MainTabUnit is a tab button that grows and swaps its
// icon when it becomes active. An index outside the tabs, or an empty tab list, changes nothing.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/events/Event.h"
#include "engine/events/SceneEvent.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <functional>
#include <glm/vec3.hpp>
#include <vector>

namespace Tessmark {

class TabbarController : public engine::Component {
public:
    struct TabButton {
        engine::Ref<engine::Button> btn;
        engine::Ref<engine::GameObject> bg;
        static void Reflect(engine::TypeBuilder<TabButton>& t);
    };

    engine::SceneEvent TabIndexChanged;
    // Raised with the clicked button's index, also when the change was refused.
    engine::Event<void(int)> TabButtonClicked;

    TabbarController();
    void Init(std::function<bool(int)> changeTabIndex) { ChangeTabIndex = std::move(changeTabIndex); }
    void ChangeTab(int newIndex);
    int currentIndex() const { return m_currentIndex; }
    void AddTab(engine::Button* button, engine::GameObject* background) {
        tabButtons.push_back({button, background});
    }

    void OnCreate() override;

    static void Reflect(engine::TypeBuilder<TabbarController>& t);

private:
    static void Ignore(int) {}

    std::vector<TabButton> tabButtons;
    std::function<bool(int)> ChangeTabIndex;
    int m_currentIndex = 0;
};

class Tabview : public engine::Component {
public:
    float snappingTime = 0.2f;

    // Slides to the tab (clamped into the pages); a second call during a slide starts another slide
    // from the old tab, so callers check AnimatonIsRunning first.
    void ChangeTab(int tab);
    int GetTabCount() const { return static_cast<int>(rectTransforms.size()); }
    int currentTab() const { return m_currentTab; }
    bool AnimatonIsRunning() const { return animaitonIsRunning; }
    void SetAnimatonIsRunning(bool running) { animaitonIsRunning = running; }
    void AddPage(engine::RectTransform* page) { rectTransforms.emplace_back(page); }

    static void Reflect(engine::TypeBuilder<Tabview>& t);

private:
    engine::Routine Slide(int from, int to);
    engine::RectTransform* SelfRect();

    std::vector<engine::Ref<engine::RectTransform>> rectTransforms;
    engine::Ref<engine::RectTransform> selfRect;
    int m_currentTab = 0;
    bool animaitonIsRunning = false;
};

class MainTabUnit : public engine::Component {
public:
    glm::vec3 normalScale{1.0f, 1.0f, 0.0f};
    glm::vec3 highlightScale{1.2f, 1.2f, 0.0f};

    // Ignored while the object is inactive. A run time <= 0 reaches the end scale at the next frame.
    void ChangeState(bool isActive, float runTime);
    void ChangeStateImmediately(bool isActive);
    void Setup(engine::Transform* container, engine::Image* active, engine::Image* inactive);

    static void Reflect(engine::TypeBuilder<MainTabUnit>& t);

private:
    void ShowIcons(bool isActive);
    engine::Routine ScaleTo(glm::vec3 end, float runTime);

    engine::Ref<engine::Transform> imgContainer;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Image> activeIcon;
    engine::Ref<engine::Image> inActiveIcon;
    glm::vec4 color{1.0f};
    engine::RoutineHandle animationCR;
};

} // namespace Tessmark
