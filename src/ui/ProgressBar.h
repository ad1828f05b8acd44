#pragma once
// Progress bars bound to a range reference: they redraw when its value changes, at once or
// animated. RadialProgressBar fills an image to the value's fraction of the range and shows the
// number; TextProgressBar shows the number with an optional prefix and "/maximum". A new animation
// replaces the one running, so the last value drawn is always the current one.

#include "data/RangeVariable.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/TextAdapter.h"

#include <cstdint>
#include <string>

namespace Orvelle::GUI {

class ProgressBar : public engine::Component {
public:
    bool showByDefault = true;
    TextAdapter textAdapter;

    void OnEnable() override;

    // Binds the bar to a range reference and draws its value at once. The subscription ends with
    // the bar by itself, so a reference that dies first is never touched again by the bar's end;
    // drawing through a dead reference is a caller error.
    void Init(RangeVariableReference<int>& minMaxIntValue, float animationDuration);
    void Init(RangeVariableReference<float>& minMaxFloatValue, float animationDuration);
    virtual void SetValueImmediately(int value) = 0;
    virtual void SetValueImmediately(float value) = 0;
    virtual void SetValue(int oldValue, int value, float animationDuration) = 0;
    virtual void SetValue(float oldValue, float value, float animationDuration) = 0;

    float animationDuration() const { return m_animationDuration; }
    engine::RectTransform* rectTransform();

    static void Reflect(engine::TypeBuilder<ProgressBar>& t);

protected:
    virtual void OnValueChanged(Orvelle::Events::ValueDataChanged<int> data) = 0;
    virtual void OnValueChanged(Orvelle::Events::ValueDataChanged<float> data) = 0;
    // Counts from old to new over d seconds (d > 0), drawing every frame, and ends on new.
    engine::Routine TextCounterCR(int oldValue, int newValue, float d);
    engine::Routine TextCounterCR(float oldValue, float newValue, float d);

    RangeVariableReference<int>* minMaxIntValue = nullptr;
    RangeVariableReference<float>* minMaxFloatValue = nullptr;
    float m_animationDuration = 0.0f;

private:
    void OnIntChanged(Orvelle::Events::ValueDataChanged<int> data) { OnValueChanged(data); }
    void OnFloatChanged(Orvelle::Events::ValueDataChanged<float> data) { OnValueChanged(data); }

    engine::Ref<engine::RectTransform> m_RectTransform;
};

class RadialProgressBar : public ProgressBar {
public:
    void SetProgressImage(engine::Image* image) { progressImage = image; }
    engine::Image* ProgressImage() const { return progressImage.Get(); }

    void SetValueImmediately(int value) override;
    void SetValueImmediately(float value) override;
    void SetValue(int oldValue, int value, float animationDuration) override;
    void SetValue(float oldValue, float value, float animationDuration) override;

    static void Reflect(engine::TypeBuilder<RadialProgressBar>& t);

protected:
    void OnValueChanged(Orvelle::Events::ValueDataChanged<int> data) override;
    void OnValueChanged(Orvelle::Events::ValueDataChanged<float> data) override;

private:
    void Animate(int from, int to, float fill, float duration);
    float Fraction(int value) const;
    float Fraction(float value) const;

    engine::Ref<engine::Image> progressImage;
    engine::Tween m_counter;
    engine::Tween m_fill;
};

class TextProgressBar : public ProgressBar {
public:
    enum TextFormat : uint8_t { None = 0, Prefix = 1, Value = 2, MaxValue = 4 };

    uint8_t format = Value;
    std::string prefix = "$";
    bool inverseRange = false;
    bool modifiedAnimationDuration = true;

    const std::string& textValue() const { return m_textValue; }

    void SetValueImmediately(int value) override;
    void SetValueImmediately(float value) override;
    void SetValue(int oldValue, int value, float animationDuration) override;
    void SetValue(float oldValue, float value, float animationDuration) override;

    static void Reflect(engine::TypeBuilder<TextProgressBar>& t);

protected:
    void OnValueChanged(Orvelle::Events::ValueDataChanged<int> data) override;
    void OnValueChanged(Orvelle::Events::ValueDataChanged<float> data) override;

private:
    float Duration(float fraction) const;

    std::string m_textValue;
    engine::RoutineHandle m_counter;
};

} // namespace Orvelle::GUI
