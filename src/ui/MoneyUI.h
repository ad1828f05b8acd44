#pragma once
// The money display at the top of the screen: its text counts to every new amount of the player's
// money (whole numbers with comma group separators, "1,234,567"), starting from 0 when the display
// starts, and its frame grows to the text once a count ends. Its icon pool serves the icons that
// collected money sends flying to it.

#include "core/Singleton.h"
#include "data/PreferenceAsset.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIMesh.h"
#include "ui/AnimationConfig.h"
#include "util/ObjectPools.h"

class MoneyUI : public Singleton<MoneyUI> {
public:
    engine::RectTransform* moneyContainer() const { return m_MoneyContainer.Get(); }
    engine::RectTransform* moneyIcon() const { return m_MoneyIcon.Get(); }
    engine::RichText* moneyText() const { return m_MoneyText.Get(); }

    // Where icons under the icon placeholder go, by the last layout of the display's canvas: the
    // anchored position that puts an icon's pivot on a screen point (pixels, y up).
    struct IconSpace {
        engine::UIAffine placeholderToCanvas;
        engine::Rect placeholderRect;
        float screenPixelsPerUnit = 1.0f;
        glm::vec2 AnchoredPositionAt(const engine::RectTransform& icon, glm::vec2 screenPoint) const;
    };
    IconSpace iconSpace() const;
    // The money icon's centre on the screen (pixels, y up) by the last layout; the screen's origin
    // before the first.
    glm::vec2 moneyIconScreenPoint() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

    static void Reflect(engine::TypeBuilder<MoneyUI>& t);

private:
    void OnValueChanged(const PPrefInt::ValueChangedData& data);
    void CountTo(int64_t from, int64_t to);
    void OnCountCompleted();
    void OnTakeIcon(const engine::Ref<engine::GameObject>& icon);
    void OnReturnIcon(const engine::Ref<engine::GameObject>& icon);

    engine::Ref<IdleArcade::AnimationConfig> m_TextCounterAnimationConfig;
    engine::Ref<PPrefInt> m_PlayerBudget;
    engine::Ref<engine::RichText> m_MoneyText;
    engine::Ref<engine::RectTransform> m_MoneyContainer;
    engine::Ref<engine::RectTransform> m_MoneyIcon;
    engine::Ref<engine::RectTransform> m_MoneyIconPlaceholder;
    engine::Ref<Orvelle::Optimizations::SceneObjectPoolSO> m_MoneyIconPool;
    engine::Ref<engine::ContentSizeFitter> m_MoneyTextSizeFitter;
    engine::Tween m_counter;
};
