/*
 * Ties the buttons and text of a panel row to one setting. A press only calls Step; the settings
 * then raise onChanged, which brings the row to Refresh, so a change made elsewhere takes the same
 * path. OnEnable refreshes too.
 */
#include "settings/SettingRow.h"

#include "engine/content/TypeRegistry.h"

void SettingRow::Reflect(engine::TypeBuilder<SettingRow>& t) {
    t.Field("m_Settings", &SettingRow::m_Settings)
        .Field("m_Setting", &SettingRow::m_Setting)
        .Field("m_Decrease", &SettingRow::m_Decrease)
        .Field("m_Increase", &SettingRow::m_Increase)
        .Field("m_Value", &SettingRow::m_Value)
        .Field("m_OnColor", &SettingRow::m_OnColor)
        .Field("m_OffColor", &SettingRow::m_OffColor);
}

void SettingRow::OnCreate() {
    using Handler = engine::Delegate<void()>;
    if (engine::Button* button = m_Decrease.Get())
        button->onClick.AddListener(Handler::Of<&SettingRow::Decrease>(this));
    if (engine::Button* button = m_Increase.Get())
        button->onClick.AddListener(Handler::Of<&SettingRow::Increase>(this));
    // Step does not touch the text, so without this subscription a press would change the setting
    // but not the row.
    if (GameSettings* settings = m_Settings.Get())
        settings->onChanged.Subscribe<&SettingRow::Refresh>(this);
}

void SettingRow::Decrease() {
    if (GameSettings* settings = m_Settings.Get())
        settings->Step(m_Setting, -1);
}

void SettingRow::Increase() {
    if (GameSettings* settings = m_Settings.Get())
        settings->Step(m_Setting, 1);
}

void SettingRow::Refresh() {
    const GameSettings* settings = m_Settings.Get();
    if (!settings)
        return;
    if (engine::Text* value = m_Value.Get())
        value->SetText(settings->Describe(m_Setting));
    const engine::Button* button = m_Increase.Get();
    // A row without m_Decrease is taken for a switch; volumes and choices keep their button's
    // colour, since IsOn is false for them.
    if (engine::Graphic* face = button ? button->targetGraphic() : nullptr; face && !m_Decrease)
        face->SetColor(settings->IsOn(m_Setting) ? m_OnColor : m_OffColor);
}
