// The show and hide animators: which state each starts from, which config it reads, what it
// leaves behind, and that the last call wins.

#include "engine/content/AssetDatabase.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/tween/TweenSystem.h"
#include "ui/TweeningAnimators.h"

#include <gtest/gtest.h>

namespace {

using namespace IdleArcade;

// The config durations are whole numbers of frames, 0.125 s being 8, 0.25 s 16 and 0.5 s 32, so
// many end states can be compared exactly.
constexpr float kFrame = 1.0f / 64.0f;

// Takes the place of a renderer: whatever an animator writes lands in a property block that the
// tests can read back by the same id.
class Surface : public engine::Component, public engine::IMaterialPropertyTarget {
public:
    float CurrentFloat(int nameId, float fallback) override { return block.GetFloat(nameId, fallback); }
    void SetMaterialFloat(int nameId, float value) override { block.SetFloat(nameId, value); }
    engine::MaterialPropertyBlock block;
};

class AnimatorTest : public ::testing::Test {
protected:
    // The durations differ from one another, so the length of a returned sequence tells which
    // config it was built from.
    void SetUp() override {
        Config("show", 0.25f, engine::Ease::Linear);
        Config("hide", 0.5f, engine::Ease::Linear);
        Config("general", 0.125f, engine::Ease::Linear);
        Config("instant", 0.0f, engine::Ease::OutBack);
    }
    AnimationConfig& Config(const std::string& id, float duration, engine::Ease ease) {
        AnimationConfig& config = assets.Create<AnimationConfig>(id);
        config.duration = duration;
        config.ease = ease;
        return config;
    }
    // Reads authored fields into a component, resolving ids among the assets and the scene's objects.
    template <class T> T& Make(const engine::Json& fields, const std::string& name = "animated") {
        engine::GameObject& object = scene.CreateGameObject(name);
        T& animator = object.AddComponent<T>();
        // Looks among the assets first, then knows the single scene id "surface". Other ids
        // resolve to null.
        engine::ReadContext context("test", [this](std::string_view id) -> engine::Object* {
            if (engine::Object* asset = assets.Find(id))
                return asset;
            return id == "surface" ? surface : nullptr;
        });
        engine::ReadObjectFields(*engine::TypeRegistry::Global().Of<T>(), animator, fields, context);
        return animator;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            scene.Step(kFrame);
    }
    // Adding one half before the cast rounds to the nearest frame, so a quotient a hair under 16
    // still gives 16.
    static int FramesFor(float seconds) { return static_cast<int>(seconds / kFrame + 0.5f); }

    engine::AssetDatabase assets;
    engine::Scene scene;
    // Initialised from the scene, so it has to stay declared after it.
    Surface* surface = &scene.CreateGameObject("renderer").AddComponent<Surface>();
    const engine::Json separate = {{"m_ShowAnimationConfig", "show"}, {"m_HideAnimationConfig", "hide"}};
};

// The separate configs are filled in as well, which shows that the config pair setting decides and
// not which fields happen to be empty.
TEST_F(AnimatorTest, GeneralConfigServesShowAndHideWhateverTheSeparateOnesHold) {
    engine::Json fields = separate;
    fields["m_ConfigPair"] = "GeneralConfig";
    fields["m_GeneralAnimationConfig"] = "general";
    auto& animator = Make<ScaleTweeningAnimator>(fields);
    EXPECT_EQ(animator.showAnimationConfig(), assets.Find("general"));
    EXPECT_EQ(animator.hideAnimationConfig(), assets.Find("general"));
    EXPECT_EQ(animator.Show().duration(), 0.125f);
    EXPECT_EQ(animator.Hide().duration(), 0.125f);
    // The counterpart without a config pair setting: the same two ids now count, giving 0.25 s and
    // 0.5 s.
    auto& separateAnimator = Make<ScaleTweeningAnimator>(separate);
    EXPECT_EQ(separateAnimator.Show().duration(), 0.25f);
    EXPECT_EQ(separateAnimator.Hide().duration(), 0.5f);
}

TEST_F(AnimatorTest, ScaleHideOfAHiddenObjectShowsItFullThenShrinksAndDeactivatesIt) {
    engine::Json fields = separate;
    fields["originLocalScale"] = {2, 2, 2};
    auto& animator = Make<ScaleTweeningAnimator>(fields);
    // Inactive and at scale zero is the state a finished hide leaves. Hiding again must first set
    // the full scale of 2 within the call, before a frame runs, so that there is something to
    // shrink.
    animator.gameObject().SetActive(false);
    animator.transform().SetLocalScale(glm::vec3(0.0f));
    animator.Hide();
    EXPECT_EQ(animator.transform().localScale(), glm::vec3(2.0f));
    // Half of the 0.5 s linear hide, so the scale is half way from 2 to 0.
    Frames(FramesFor(0.25f));
    EXPECT_NEAR(animator.transform().localScale().x, 1.0f, 1e-5f);
    Frames(FramesFor(0.25f));
    EXPECT_EQ(animator.transform().localScale(), glm::vec3(0.0f));
    EXPECT_FALSE(animator.gameObject().activeSelf());

    // Show activates the object within the call and starts from scale zero, then reaches the
    // authored scale after its 16 frames.
    animator.Show();
    EXPECT_TRUE(animator.gameObject().activeSelf());
    EXPECT_EQ(animator.transform().localScale(), glm::vec3(0.0f));
    Frames(FramesFor(0.25f));
    EXPECT_EQ(animator.transform().localScale(), glm::vec3(2.0f));
}

// Each case starts a hide, lets two frames pass and calls Show. The object has to end up shown,
// whether the hide runs alone or as a step of somebody else's sequence.
TEST_F(AnimatorTest, TheLastCallWinsEvenWhenTheEarlierOneRunsInsideACallersSequence) {
    struct Case {
        const char* type;
        bool nested;
    };
    const Case cases[] = {{"scale", false}, {"scale", true}, {"translate", false}, {"fade", true}};
    for (const Case& c : cases) {
        engine::Json fields = separate;
        AbstractTweeningAnimator* animator;
        if (std::string(c.type) == "scale") {
            animator = &Make<ScaleTweeningAnimator>(fields);
        } else if (std::string(c.type) == "translate") {
            fields["originLocalPosition"] = {0, -2, 0};
            fields["destinationLocalPosition"] = {0, 1, 0};
            animator = &Make<TranslateTweeningAnimator>(fields);
        } else {
            fields["m_Renderer"] = "surface";
            // Without a bias the fade keeps to the duration of its config, so the frame counts
            // below hold for it too.
            fields["durationBias"] = 0.0f;
            animator = &Make<FadeAlphaCutoffTweeningAnimator>(fields);
        }
        // A fade acts on the object of its renderer, the other animators on their own object.
        engine::GameObject& shown =
            std::string(c.type) == "fade" ? surface->gameObject() : animator->gameObject();
        engine::Sequence hide = animator->Hide();
        // The hide waits behind a 0.125 s interval, which is 8 frames. Show comes after 2, so it
        // has to stop a hide whose turn in the caller's sequence has not come yet.
        if (c.nested) {
            engine::Sequence caller = engine::Tweens(scene).MakeSequence();
            caller.AppendInterval(0.125f).Append(hide);
        }
        Frames(2);
        animator->Show();
        // Two seconds are 128 frames. The longest hide here, interval included, takes 0.625 s or
        // 40 frames, so one that survived would have switched the object off by now.
        Frames(FramesFor(2.0f));
        EXPECT_TRUE(shown.activeSelf()) << c.type << (c.nested ? " nested" : "");
        // The shown state differs by type: cutoff 0 for a fade, the destination for a translation,
        // and scale one for a scale animator whose origin scale was not authored.
        if (std::string(c.type) == "fade") {
            EXPECT_EQ(surface->block.GetFloat(FadeAlphaCutoffTweeningAnimator::CutoffThreshold_ID()), 0.0f);
        } else if (std::string(c.type) == "translate") {
            EXPECT_EQ(animator->transform().localPosition(), glm::vec3(0, 1, 0));
        } else {
            EXPECT_EQ(animator->transform().localScale(), glm::vec3(1.0f));
        }
    }
}

TEST_F(AnimatorTest, PunchShowRestartsFromScaleOneAndHideIsAnEmptySequence) {
    engine::Json fields = separate;
    fields["punchScaleSize"] = {0.5f, 0.5f, 0.5f};
    auto& punch = Make<PunchScaleTweeningAnimator>(fields);
    punch.Show();
    // Three of the punch's 16 frames put the scale in mid swing, so the second Show has an old
    // swing to discard.
    Frames(3);
    EXPECT_NE(punch.transform().localScale(), glm::vec3(1.0f));
    punch.Show();
    Frames(1);
    // One frame into a fresh punch: scale one plus the first swing, not the old swing carried on.
    EXPECT_GT(punch.transform().localScale().x, 1.0f);
    // With the frame above this makes 17, one more than the 0.25 s punch needs, and the scale has
    // to be back at exactly one.
    Frames(FramesFor(0.25f));
    EXPECT_EQ(punch.transform().localScale(), glm::vec3(1.0f));

    punch.Show();
    Frames(3);
    // Hiding a punch stops it without moving the object or switching it off. The scale is kept
    // here, in mid swing, to compare against after 0.5 s, twice the length of the punch.
    const glm::vec3 held = punch.transform().localScale();
    engine::Sequence hide = punch.Hide();
    EXPECT_TRUE(hide.IsActive()) << "callers append it like any other hide";
    EXPECT_EQ(hide.duration(), 0.0f);
    Frames(FramesFor(0.5f));
    EXPECT_EQ(punch.transform().localScale(), held) << "the punch stopped where it was";
    EXPECT_TRUE(punch.gameObject().activeSelf());
}

TEST_F(AnimatorTest, TranslateLeftAtZeroTakesItsCurrentPositionAndDoesNotMove) {
    auto& animator = Make<TranslateTweeningAnimator>(separate);
    animator.transform().SetLocalPosition({3, 1, 2});
    // With origin and destination both left at zero, OnValidate copies the current local position
    // into both. A later Show then has equal ends and leaves the object in place instead of
    // pulling it to zero.
    animator.OnValidate();
    EXPECT_EQ(animator.originLocalPosition, glm::vec3(3, 1, 2));
    EXPECT_EQ(animator.destinationLocalPosition, glm::vec3(3, 1, 2));
    animator.Show();
    Frames(FramesFor(0.25f));
    EXPECT_EQ(animator.transform().localPosition(), glm::vec3(3, 1, 2));
}

TEST_F(AnimatorTest, ADurationZeroConfigFinishesAtTheNextUpdate) {
    auto& animator = Make<ScaleTweeningAnimator>({{"m_ShowAnimationConfig", "instant"}});
    engine::Sequence show = animator.Show();
    // OutBack overshoots before it settles, so a scale of exactly one shows that the end value
    // itself was applied after a single update.
    Frames(1);
    EXPECT_EQ(animator.transform().localScale(), glm::vec3(1.0f));
    EXPECT_FALSE(show.IsActive());
}

TEST_F(AnimatorTest, FadeDissolvesTheRendererAndItsBiasNeverMakesADurationNegative) {
    // The show config lasts 0 s, so any shortening by the bias would give a negative length. The
    // hide config is the 0.25 s one named "show".
    engine::Json fields = {{"m_ShowAnimationConfig", "instant"},
                           {"m_HideAnimationConfig", "show"},
                           {"m_Renderer", "surface"},
                           {"durationBias", 0.5f}};
    auto& fade = Make<FadeAlphaCutoffTweeningAnimator>(fields);
    const int cutoff = FadeAlphaCutoffTweeningAnimator::CutoffThreshold_ID();
    // A fixed seed repeats the same 20 durations in each run.
    engine::Random::Seed(7);
    for (int i = 0; i < 20; ++i) {
        engine::Sequence show = fade.Show();
        EXPECT_GE(show.duration(), 0.0f);
        EXPECT_LE(show.duration(), 0.5f);
        // Show sets the cutoff to 1, fully dissolved, before any frame has run.
        EXPECT_EQ(surface->block.GetFloat(cutoff), 1.0f);
        // The longest possible show is 0 + 0.5 s, or 32 frames. One more makes sure that the drawn
        // duration is over.
        Frames(FramesFor(0.5f) + 1);
        EXPECT_EQ(surface->block.GetFloat(cutoff), 0.0f);
    }
    // The bias leaves the hide alone: after 8 frames of its 0.25 s the cutoff is at one half, and
    // after 16 the renderer's object is off.
    fade.Hide();
    Frames(FramesFor(0.125f));
    EXPECT_NEAR(surface->block.GetFloat(cutoff), 0.5f, 1e-5f);
    Frames(FramesFor(0.125f));
    EXPECT_FALSE(surface->gameObject().activeSelf());
}

TEST_F(AnimatorTest, AMissingConfigOrRendererIsReportedOnceAndAnimatesWithDefaults) {
    // Has to exist before the animators are used, or their errors would not be counted.
    engine::LogCapture log;
    auto& animator = Make<ScaleTweeningAnimator>(engine::Json::object());
    // With no config the animation falls back to 0.5 s.
    EXPECT_EQ(animator.Show().duration(), 0.5f);
    animator.Hide();
    auto& fade = Make<FadeAlphaCutoffTweeningAnimator>(separate);
    // A fade without a renderer has nothing to animate and returns a sequence of no length,
    // although its configs are present.
    EXPECT_EQ(fade.Show().duration(), 0.0f);
    fade.Hide();
    // One error for each animator: Show and Hide both met the missing reference, and the second
    // call stays quiet.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
    EXPECT_TRUE(log.Contains("m_Renderer"));
}

} // namespace
