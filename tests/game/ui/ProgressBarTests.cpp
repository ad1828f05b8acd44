/*
 * Checks how progress bars turn a ranged value into text and image fill, both at once and over
 * time. A test builds a bar, binds it with Init to a reference made from a range, then changes the
 * value through the reference or the bar itself. Stepping the scene by a chosen delta moves the
 * animations on, so durations can be counted in frames. The closing tests use the text adapter and
 * the cell's component cache without a bar.
 */
#include "data/RangeVariable.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenSystem.h"
#include "ui/ProgressBar.h"
#include "ui/SimpleCellUI.h"

#include <gtest/gtest.h>

namespace {

using Orvelle::GUI::RadialProgressBar;
using Orvelle::GUI::TextAdapter;
using Orvelle::GUI::TextProgressBar;

// The ranges run from 0 to 10 unless a test changes them, so a value of 5 is a fraction of 0.5.
// The text and image pointers belong to the newest bar: each MakeBar call replaces them.
class ProgressBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.MakeCurrent();
        intRange.SetMinValue(0);
        intRange.SetMaxValue(10);
        floatRange.SetMinValue(0.0f);
        floatRange.SetMaxValue(10.0f);
    }
    template <class Bar> Bar& MakeBar(TextAdapter::TextType type) {
        engine::GameObject& o = scene.CreateGameObject("bar");
        // The object stays inactive until the adapter and image are set, so the bar is first
        // enabled with everything it needs in place.
        o.SetActive(false);
        o.AddComponent<engine::RectTransform>();
        builtIn = &scene.CreateGameObject("text", &o.transform()).AddComponent<engine::Text>();
        rich = &scene.CreateGameObject("rich", &o.transform()).AddComponent<engine::RichText>();
        image = &scene.CreateGameObject("fill", &o.transform()).AddComponent<engine::Image>();
        auto& bar = o.AddComponent<Bar>();
        bar.textAdapter.textType = type;
        bar.textAdapter.textBuiltIn = builtIn;
        bar.textAdapter.textRenderer = rich;
        // Decided at compile time, so a bar type without SetProgressImage can still use this
        // helper.
        if constexpr (std::is_same_v<Bar, RadialProgressBar>)
            bar.SetProgressImage(image);
        o.SetActive(true);
        return bar;
    }
    const std::string& Shown(TextAdapter::TextType type) const {
        return type == TextAdapter::TextType::BuildIn ? builtIn->text() : rich->text();
    }
    // A delta of 0 is allowed and runs a step without moving time on, which shows an animation's
    // first state.
    void Frames(int n, float delta = 0.1f) {
        for (int i = 0; i < n; ++i)
            scene.Step(delta);
    }

    engine::Scene scene;
    RangeIntVariable intRange;
    RangeFloatVariable floatRange;
    engine::Text* builtIn = nullptr;
    engine::RichText* rich = nullptr;
    engine::Image* image = nullptr;
};

// The texts keep values outside the range as they are (-3 of 10 gives "-3/10"), write floats with
// two decimals and put no separators into 1250. With no format flags the text is empty.
TEST_F(ProgressBarTest, TextBarFormats) {
    struct Case {
        uint8_t format;
        bool isFloat;
        float value;
        const char* expected;
    } cases[] = {
        {TextProgressBar::Prefix | TextProgressBar::Value | TextProgressBar::MaxValue, false, 5, "$5/10"},
        {TextProgressBar::Prefix | TextProgressBar::Value | TextProgressBar::MaxValue, true, 2.5f,
         "$2.50/10.00"},
        {TextProgressBar::Value, false, 5, "5"},
        {TextProgressBar::Value, false, 1250, "1250"},
        {TextProgressBar::Value | TextProgressBar::MaxValue, false, -3, "-3/10"},
        {TextProgressBar::None, false, 7, ""},
    };
    auto& bar = MakeBar<TextProgressBar>(TextAdapter::TextType::BuildIn);
    auto intRef = intRange.CreateRangeReference(0);
    auto floatRef = floatRange.CreateRangeReference(0.0f);
    // The bar is bound to an int and a float reference at once, so one bar can serve both kinds of
    // case.
    bar.Init(intRef, 0.0f);
    bar.Init(floatRef, 0.0f);
    for (const Case& c : cases) {
        bar.format = c.format;
        // The argument's type picks the overload, and with it the number format, so int cases have
        // to be cast.
        if (c.isFloat)
            bar.SetValueImmediately(c.value);
        else
            bar.SetValueImmediately(static_cast<int>(c.value));
        EXPECT_EQ(builtIn->text(), c.expected);
        EXPECT_EQ(bar.textValue(), c.expected);
    }
}

// The time is the full second times the new value's fraction of the range, or times one minus that
// fraction when inverse. Going from 0 to 5 takes 0.5 of a second, 5 frames; inverse from 10 to 0
// has fraction 0 and takes all 10.
TEST_F(ProgressBarTest, TextBarDurationsFollowTheFraction) {
    struct Case {
        bool inverse;
        int from, to;
        int framesToFinal; // frames of 0.1 s until the text shows the new value
    } cases[] = {
        {false, 5, 0, 0},                     // fraction 0: at once
        {false, 0, 10, 10},                   // fraction 1: the full second
        {false, 0, 5, 5},   {true, 0, 10, 0}, // inverse, fraction 1: at once
        {true, 10, 0, 10},
    };
    for (const Case& c : cases) {
        auto& bar = MakeBar<TextProgressBar>(TextAdapter::TextType::BuildIn);
        bar.inverseRange = c.inverse;
        auto ref = intRange.CreateRangeReference(c.from);
        bar.Init(ref, 1.0f);
        ref.SetValue(c.to);
        int frames = 0;
        // The limit of 30 frames ends the loop if the text never arrives, and the check below then
        // fails instead of the test hanging.
        while (builtIn->text() != std::to_string(c.to) && frames < 30) {
            Frames(1);
            ++frames;
        }
        // One frame either way is accepted, because steps of 0.1 are not exact in a float and
        // their sum may fall just short of the end.
        EXPECT_NEAR(frames, c.framesToFinal, 1) << c.inverse << " " << c.from << "->" << c.to;
        scene.Destroy(bar.gameObject());
    }
}

TEST_F(ProgressBarTest, IntegerCounterCountsDownWithoutGoingNegative) {
    auto& bar = MakeBar<TextProgressBar>(TextAdapter::TextType::BuildIn);
    auto ref = intRange.CreateRangeReference(10);
    bar.Init(ref, 0.0f);
    bar.SetValue(10, 0, 0.5f);
    std::vector<std::string> shown{builtIn->text()};
    // Eight frames are 0.8 s, past the 0.5 s count, so the list also covers the texts after it
    // ends.
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        shown.push_back(builtIn->text());
    }
    EXPECT_EQ(shown.front(), "10");
    EXPECT_EQ(shown.back(), "0");
    for (const std::string& s : shown)
        EXPECT_EQ(s.find('-'), std::string::npos) << s;
}

TEST_F(ProgressBarTest, ALaterShortChangeWinsOverAnEarlierLongOne) {
    auto& bar = MakeBar<TextProgressBar>(TextAdapter::TextType::BuildIn);
    bar.modifiedAnimationDuration = false;
    auto ref = intRange.CreateRangeReference(0);
    bar.Init(ref, 1.0f);
    ref.SetValue(10);
    // After 0.2 s the one-second count to 10 is still running when the short count to 3 begins.
    // The 20 frames that follow outlast both, so a first count left alive would end by writing 10.
    Frames(2);
    bar.SetValue(ref.value(), 3, 0.2f);
    Frames(20);
    EXPECT_EQ(builtIn->text(), "3");
}

TEST_F(ProgressBarTest, RadialBarFillsAndCounts) {
    auto& bar = MakeBar<RadialProgressBar>(TextAdapter::TextType::TextRenderer);
    auto ref = intRange.CreateRangeReference(0);
    bar.Init(ref, 0.0f);
    struct Case {
        int value;
        const char* text;
        float fill;
    } cases[] = {{12, "12", 1.0f}, {-3, "-3", 0.0f}, {5, "5", 0.5f}, {1250, "1250", 1.0f}};
    for (const Case& c : cases) {
        bar.SetValueImmediately(c.value);
        EXPECT_EQ(rich->text(), c.text);
        EXPECT_FLOAT_EQ(image->fillAmount(), c.fill);
    }
    auto floatRef = floatRange.CreateRangeReference(0.0f);
    bar.Init(floatRef, 0.0f);
    // A value set at once rounds 2.5 up to 3. The animated form rounds halves to the even number,
    // so its count runs from 2 (for 2.5) to 4 (for 3.5).
    bar.SetValueImmediately(2.5f);
    EXPECT_EQ(rich->text(), "3") << "halves away from zero";
    bar.SetValue(2.5f, 3.5f, 1.0f);
    // The step of zero length lets the count write its starting number before any time has passed.
    Frames(1, 0.0f);
    EXPECT_EQ(rich->text(), "2") << "the animated form counts from the even rounding";
    Frames(12);
    EXPECT_EQ(rich->text(), "4");
    // The fill follows the unrounded value: 3.5 of 10 is 0.35, although the text reads 4.
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.35f);
}

TEST_F(ProgressBarTest, RadialChangesAnimateForTheirFractionAndCountWithSeparators) {
    intRange.SetMaxValue(2000);
    auto& bar = MakeBar<RadialProgressBar>(TextAdapter::TextType::TextRenderer);
    auto ref = intRange.CreateRangeReference(0);
    bar.Init(ref, 2.0f);
    ref.SetValue(1250); // fraction 0.625: 1.25 s
    // Six frames are 0.6 s, short of the 1.25 s needed; seven more make 1.3 s, just past the end.
    Frames(6);
    EXPECT_LT(image->fillAmount(), 0.625f);
    Frames(7);
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.625f);
    EXPECT_EQ(rich->text(), "1,250") << "the counter writes group separators";
    bar.SetValueImmediately(1250);
    EXPECT_EQ(rich->text(), "1250") << "drawn at once: no separators";
}

TEST_F(ProgressBarTest, BuiltInTextsHaveNoCounterButStillEndOnTheValue) {
    auto& bar = MakeBar<RadialProgressBar>(TextAdapter::TextType::BuildIn);
    auto ref = intRange.CreateRangeReference(0);
    bar.Init(ref, 1.0f);
    ref.SetValue(8);
    // No frame has run since the change, so the text must have been written straight away and not
    // by an animation.
    EXPECT_EQ(builtIn->text(), "8");
    EXPECT_FALSE(bar.textAdapter.DOCounter(0, 5, 1.0f).IsPlaying());
}

TEST_F(ProgressBarTest, HiddenByDefaultBarsHideWhenEnabled) {
    engine::GameObject& o = scene.CreateGameObject("bar");
    // The component is added while the object is inactive, so showByDefault is already false when
    // the bar is first enabled. Enabling it then switches its own object off again.
    o.SetActive(false);
    auto& bar = o.AddComponent<TextProgressBar>();
    bar.showByDefault = false;
    o.SetActive(true);
    EXPECT_FALSE(o.activeSelf());
}

TEST_F(ProgressBarTest, AdapterOfNoneIgnoresEverythingAndTypeMismatchesAreLogged) {
    // A fresh adapter has no text to write to, so binding and writing do nothing and reading gives
    // no value.
    TextAdapter adapter;
    adapter.Bind();
    adapter.SetText("x");
    EXPECT_FALSE(adapter.GetText());
    TextAdapter unbound;
    unbound.textType = TextAdapter::TextType::BuildIn;
    unbound.textBuiltIn = &scene.CreateGameObject("t").AddComponent<engine::Text>();
    // Setting the fields is not enough: text written before Bind is dropped, so it has to be set
    // again afterwards.
    unbound.SetText("y");
    EXPECT_FALSE(unbound.GetText()) << "unbound until Bind";
    unbound.Bind();
    unbound.SetText("y");
    EXPECT_EQ(unbound.GetText(), "y");
    EXPECT_EQ(unbound.GetAdapteeText<engine::Text>(), unbound.textBuiltIn.Get());
    engine::LogCapture log;
    // The bound text is not an Image, so the request gives null and a log line instead of a
    // wrongly typed pointer.
    EXPECT_EQ(unbound.GetAdapteeText<engine::Image>(), nullptr);
    EXPECT_TRUE(log.Contains("Type mismatch exception"));
}

TEST_F(ProgressBarTest, CellCachesHitsAndMissesByTypeAndName) {
    engine::GameObject& cellObject = scene.CreateGameObject("cell");
    auto& cell = cellObject.AddComponent<Orvelle::GUI::SimpleCellUI>();
    engine::GameObject& child = scene.CreateGameObject("Title", &cellObject.transform());
    // An inactive child must still be found, both by name and by type alone.
    child.SetActive(false);
    auto& title = child.AddComponent<engine::Text>();
    EXPECT_EQ(cell.GetCachedComponent<engine::Text>("Title"), &title);
    EXPECT_EQ(cell.GetCachedComponent<engine::Text>("Title"), &title);
    EXPECT_EQ(cell.GetCachedComponent<engine::Text>("Missing"), nullptr);
    EXPECT_EQ(cell.GetCachedComponent<engine::Text>("Missing"), nullptr);
    // Four lookups cost two searches, one for each name. The missing name is remembered as well,
    // so asking for it again does not search the children a second time.
    EXPECT_EQ(cell.searches(), 2);
    EXPECT_EQ(cell.GetCachedComponent<engine::Text>(), &title);
    cell.GetBundle();
    // Comparing addresses shows that repeated calls return the same bundle, not a new one each
    // time.
    EXPECT_EQ(&cell.GetBundle(), &cell.GetBundle());
}

} // namespace
