/*
 * Draws a bar's value as text, as an image fill or both, and animates it from the old value to the
 * new. Init stores the range reference, subscribes to it and draws once; later changes arrive
 * through OnIntChanged or OnFloatChanged and go to the subclass's OnValueChanged. The radial bar
 * animates with two tweens, while the text bar runs a TextCounterCR routine that redraws through
 * SetValueImmediately on each frame. Integer and float ranges are kept in separate pointers, and
 * each overload reads only the pointer of its own type, so a bar has to be bound with the type it
 * will draw.
 */
#include "ui/ProgressBar.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Orvelle::GUI {

namespace {
float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// 3.14159 becomes "3.14". The longest finite float takes 43 characters (sign, 39 digits, point, 2
// decimals), so it fits the buffer.
std::string TwoDecimals(float v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(v));
    return buffer;
}

// Pattern "0": a whole number, halves away from zero.
std::string Whole(float v) {
    // 2.5 gives "3" and -2.5 gives "-3". The integer cast is there because to_string on a float
    // would print six decimals.
    return std::to_string(static_cast<long long>(std::round(v)));
}
} // namespace

void ProgressBar::Reflect(engine::TypeBuilder<ProgressBar>& t) {
    t.Field("showByDefault", &ProgressBar::showByDefault).Field("textAdapter", &ProgressBar::textAdapter);
}

// Looks the component up on first use and keeps it; while none is found, each call searches again.
engine::RectTransform* ProgressBar::rectTransform() {
    if (!m_RectTransform)
        m_RectTransform = gameObject().GetComponent<engine::RectTransform>();
    return m_RectTransform.Get();
}

void ProgressBar::OnEnable() {
    // Binding comes before the hiding below, so the adapter is bound even when the bar deactivates
    // itself at once.
    textAdapter.Bind();
    if (!showByDefault)
        gameObject().SetActive(false);
}

// Keeps the reference's address, not a copy, so the reference must outlive every later draw.
void ProgressBar::Init(RangeVariableReference<int>& reference, float duration) {
    m_animationDuration = duration;
    minMaxIntValue = &reference;
    // Binding again to the same reference keeps one subscription.
    reference.onValueChanged.Unsubscribe<&ProgressBar::OnIntChanged>(this);
    reference.onValueChanged.Subscribe<&ProgressBar::OnIntChanged>(this);
    // Drawn last, because the subclass reads the pointer stored above for its fraction or maximum.
    SetValueImmediately(reference.value());
}

void ProgressBar::Init(RangeVariableReference<float>& reference, float duration) {
    m_animationDuration = duration;
    minMaxFloatValue = &reference;
    reference.onValueChanged.Unsubscribe<&ProgressBar::OnFloatChanged>(this);
    reference.onValueChanged.Subscribe<&ProgressBar::OnFloatChanged>(this);
    SetValueImmediately(reference.value());
}

// Going from 10 to 20 over 1 s, t = 0.25 interpolates to 12.5 and the cast draws 12. The duration
// must be positive: with 0 the first pass would compute 0 / 0.
engine::Routine ProgressBar::TextCounterCR(int oldValue, int newValue, float d) {
    for (float t = 0.0f; t <= d; t += time().deltaTime) {
        SetValueImmediately(static_cast<int>(
            Lerp(static_cast<float>(oldValue), static_cast<float>(newValue), Clamp01(t / d))));
        co_await engine::NextFrame();
    }
    // The loop usually leaves before t / d is exactly 1, so the end value is drawn here. It also
    // skips the float conversion, which cannot hold every integer above 16777216.
    SetValueImmediately(newValue);
}

engine::Routine ProgressBar::TextCounterCR(float oldValue, float newValue, float d) {
    for (float t = 0.0f; t <= d; t += time().deltaTime) {
        SetValueImmediately(Lerp(oldValue, newValue, Clamp01(t / d)));
        co_await engine::NextFrame();
    }
    // Lands exactly on the target, whatever the last frame's time was.
    SetValueImmediately(newValue);
}

// ---- RadialProgressBar ----

void RadialProgressBar::Reflect(engine::TypeBuilder<RadialProgressBar>& t) {
    t.Field("progressImage", &RadialProgressBar::progressImage);
}

// Without an integer range the result is 0, which draws an empty image.
float RadialProgressBar::Fraction(int value) const {
    PLUMBROOK_ASSERT(minMaxIntValue,
                     "RadialProgressBar: Init with an integer range before drawing an integer");
    return minMaxIntValue ? minMaxIntValue->CalcInverseLerpValue(value) : 0.0f;
}

float RadialProgressBar::Fraction(float value) const {
    PLUMBROOK_ASSERT(minMaxFloatValue, "RadialProgressBar: Init with a float range before drawing a float");
    return minMaxFloatValue ? minMaxFloatValue->CalcInverseLerpValue(value) : 0.0f;
}

// Both tweens are stopped first; one left running would overwrite this value on a later frame.
void RadialProgressBar::SetValueImmediately(int value) {
    m_counter.Kill();
    m_fill.Kill();
    textAdapter.SetText(std::to_string(value));
    if (engine::Image* image = progressImage.Get())
        image->SetFillAmount(Fraction(value));
}

// Only the text is rounded. On a range of 0 to 10, the value 2.5 shows "3" but fills 0.25 of the
// image.
void RadialProgressBar::SetValueImmediately(float value) {
    m_counter.Kill();
    m_fill.Kill();
    textAdapter.SetText(Whole(value));
    if (engine::Image* image = progressImage.Get())
        image->SetFillAmount(Fraction(value));
}

// The fill starts from what the image shows now, so interrupting an animation causes no jump in
// it, whereas the number restarts at from. An adapter without a counter shows the final number
// straight away while the fill still moves.
void RadialProgressBar::Animate(int from, int to, float fill, float duration) {
    // The last change wins: an earlier, longer animation must not end on a stale value.
    m_counter.Kill();
    m_fill.Kill();
    if (textAdapter.hasCounter())
        m_counter = textAdapter.DOCounter(from, to, duration);
    else
        textAdapter.SetText(std::to_string(to));
    if (engine::Image* image = progressImage.Get())
        m_fill = engine::Tweens(scene()).Float<&engine::Image::SetFillAmount>(*image, image->fillAmount(),
                                                                              fill, duration);
}

void RadialProgressBar::SetValue(int oldValue, int value, float d) {
    if (d <= 0.0f) {
        SetValueImmediately(value);
        return;
    }
    Animate(oldValue, value, Fraction(value), d);
}

void RadialProgressBar::SetValue(float oldValue, float value, float d) {
    if (d <= 0.0f) {
        SetValueImmediately(value);
        return;
    }
    // The text counter takes integers, so both ends are rounded, by default with halves to even:
    // 2.5 counts as 2 and 3.5 as 4. The fill keeps the unrounded value.
    Animate(static_cast<int>(std::nearbyint(oldValue)), static_cast<int>(std::nearbyint(value)),
            Fraction(value), d);
}

// The fraction sets both the target fill and the time, so a fuller bar animates longer: a fraction
// of 0.25 with a 2 s duration fills to 0.25 in 0.5 s.
void RadialProgressBar::OnValueChanged(Orvelle::Events::ValueDataChanged<int> data) {
    const float p = minMaxIntValue ? minMaxIntValue->inverseLerpValue() : 0.0f;
    Animate(data.oldValue(), data.newValue(), p, p * m_animationDuration);
}

void RadialProgressBar::OnValueChanged(Orvelle::Events::ValueDataChanged<float> data) {
    const float p = minMaxFloatValue ? minMaxFloatValue->inverseLerpValue() : 0.0f;
    // These casts drop the decimals, so 7.9 counts as 7; the fill still uses the exact fraction.
    Animate(static_cast<int>(data.oldValue()), static_cast<int>(data.newValue()), p, p * m_animationDuration);
}

// ---- TextProgressBar ----

void TextProgressBar::Reflect(engine::TypeBuilder<TextProgressBar>& t) {
    t.Field("format", &TextProgressBar::format)
        .Field("prefix", &TextProgressBar::prefix)
        .Field("inverseRange", &TextProgressBar::inverseRange)
        .Field("modifiedAnimationDuration", &TextProgressBar::modifiedAnimationDuration);
}

// The bits of format switch the parts on independently, always in the order prefix, value,
// maximum. With all three set, prefix "$", value 5 and maximum 10 give "$5/10"; with None the text
// is empty.
void TextProgressBar::SetValueImmediately(int value) {
    m_textValue.clear();
    if (format & Prefix)
        m_textValue += prefix;
    if (format & Value)
        m_textValue += std::to_string(value);
    if (format & MaxValue)
        m_textValue += "/" + std::to_string(minMaxIntValue ? minMaxIntValue->maxValue() : 0);
    textAdapter.SetText(m_textValue);
}

// Same layout with two decimals on both numbers: "$5.00/10.00".
void TextProgressBar::SetValueImmediately(float value) {
    m_textValue.clear();
    if (format & Prefix)
        m_textValue += prefix;
    if (format & Value)
        m_textValue += TwoDecimals(value);
    if (format & MaxValue)
        m_textValue += "/" + TwoDecimals(minMaxFloatValue ? minMaxFloatValue->maxValue() : 0.0f);
    textAdapter.SetText(m_textValue);
}

// The running count is stopped before either branch, since two routines would draw over each other
// in turn. A duration of 0 or less draws the value without starting a routine.
void TextProgressBar::SetValue(int oldValue, int value, float d) {
    StopRoutine(m_counter);
    if (d <= 0.0f)
        SetValueImmediately(value);
    else
        m_counter = StartRoutine(TextCounterCR(oldValue, value, d));
}

void TextProgressBar::SetValue(float oldValue, float value, float d) {
    StopRoutine(m_counter);
    if (d <= 0.0f)
        SetValueImmediately(value);
    else
        m_counter = StartRoutine(TextCounterCR(oldValue, value, d));
}

// With a 2 s duration and a fraction of 0.25 this gives 0.5 s, or 1.5 s with inverseRange. With
// modifiedAnimationDuration off, the fraction is ignored.
float TextProgressBar::Duration(float fraction) const {
    if (!modifiedAnimationDuration)
        return m_animationDuration;
    return m_animationDuration * (inverseRange ? 1.0f - fraction : fraction);
}

// A fraction of 0 scales the duration to 0 unless inverseRange is set, and SetValue then draws the
// new value at once. With inverseRange the same happens at a fraction of 1.
void TextProgressBar::OnValueChanged(Orvelle::Events::ValueDataChanged<int> data) {
    SetValue(data.oldValue(), data.newValue(),
             Duration(minMaxIntValue ? minMaxIntValue->inverseLerpValue() : 0.0f));
}

void TextProgressBar::OnValueChanged(Orvelle::Events::ValueDataChanged<float> data) {
    SetValue(data.oldValue(), data.newValue(),
             Duration(minMaxFloatValue ? minMaxFloatValue->inverseLerpValue() : 0.0f));
}

} // namespace Orvelle::GUI
