#pragma once
// Above each customer: the bar that fills while it uses the toilet, and the emoji effects of its
// mood (a stomach-ache while a desperate customer waits at the door, a pooping symbol while it sits).
// CustomerUI follows the customer's events; CustomerEmoji pops the effects in and out;
// CustomerVFXManager holds one more flash effect for scene reactions.

#include "data/RangeVariable.h"
#include "engine/content/EnumNames.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"
#include "ui/ProgressBar.h"
#include "util/SerializedDictionary.h"

#include <glm/vec3.hpp>
#include <string_view>
#include <unordered_map>

class Customer;
class ICustomer;

enum class EmojiType { Pooping = 0, Stomachache = 1 };

template <> struct engine::EnumNames<EmojiType> {
    static constexpr std::pair<EmojiType, std::string_view> values[] = {
        {EmojiType::Pooping, "Pooping"},
        {EmojiType::Stomachache, "Stomachache"},
    };
};

// Each effect pops in (scale from zero, the pooping one also 0.8 towards the camera) and out again
// in 0.5 s. A new show or hide of an effect first stops the motion before it, so a hide that is
// still running never shrinks an effect shown after it.
class CustomerEmoji : public engine::Component {
public:
    static constexpr float kPopDuration = 0.5f;
    static constexpr float kTowardsCamera = 0.8f;

    void ShowEmoji(EmojiType emojiType);
    void HideEmoji(EmojiType emojiType);
    engine::ParticleSystem* effect(EmojiType emojiType) const;
    // The authored local position of the effect.
    glm::vec3 originalPosition(EmojiType emojiType) const;

    void OnCreate() override;

    static void Reflect(engine::TypeBuilder<CustomerEmoji>& t);

private:
    Orvelle::SerializedDataStructure::SerializedDictionary<EmojiType, engine::Ref<engine::ParticleSystem>>
        m_EmojiFX;
    std::unordered_map<EmojiType, glm::vec3> m_EmojiOriginalPosition;
};

class CustomerUI : public engine::Component {
public:
    // Binds the bar to the use progress at once (no animation) and hides it.
    void Initialize(RangeVariableReference<float>& progress);
    void ShowProgressUsingToilet();
    void HideProgressUsingToilet();
    static bool IsShowStomachacheEmoji(const ICustomer& customer);
    Orvelle::GUI::ProgressBar* progressBar() const { return m_UsingToiletProgressBar.Get(); }
    CustomerEmoji* emoji() const { return m_Emoji.Get(); }

    void OnGoToQueueCompleted(ICustomer& customer);
    void OnGoIntoToiletCompleted(ICustomer& customer);
    void OnGoOutToilet(ICustomer& customer);

    void OnCreate() override;

    static void Reflect(engine::TypeBuilder<CustomerUI>& t);

private:
    void Emoji(EmojiType emojiType, bool show);

    engine::Ref<Orvelle::GUI::ProgressBar> m_UsingToiletProgressBar;
    engine::Ref<CustomerEmoji> m_Emoji;
    engine::Ref<Customer> m_Customer;
};

class CustomerVFXManager : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> flashParticleFX;

    void PlayFlashFX();

    static void Reflect(engine::TypeBuilder<CustomerVFXManager>& t);
};
