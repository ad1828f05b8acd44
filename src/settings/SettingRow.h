#pragma once
// One row of the settings panel: the value of a setting as text, and the buttons that change it.
// A switch needs only m_Increase (pressing it flips the switch); a volume or a choice has both
// m_Decrease and m_Increase. The text follows every change of the settings, wherever it came from;
// a switch's button takes m_OnColor or m_OffColor with it.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "settings/GameSettings.h"

#include <glm/vec4.hpp>

class SettingRow : public engine::Component {
public:
    Setting setting() const { return m_Setting; }
    void Decrease();
    void Increase();
    // Shows the current value.
    void Refresh();

    void OnCreate() override;
    void OnEnable() override { Refresh(); }

    static void Reflect(engine::TypeBuilder<SettingRow>& t);

private:
    engine::Ref<GameSettings> m_Settings;
    Setting m_Setting = Setting::Music;
    engine::Ref<engine::Button> m_Decrease;
    engine::Ref<engine::Button> m_Increase;
    engine::Ref<engine::Text> m_Value;
    glm::vec4 m_OnColor{0.36f, 0.78f, 0.33f, 1.0f};
    glm::vec4 m_OffColor{0.62f, 0.64f, 0.68f, 1.0f};
};
