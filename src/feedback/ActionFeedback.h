#pragma once
// Feedback on the player's actions: a floating "+N" over every fee paid and every collection, and a
// short scale punch with a burst of particles when a room opens (and wherever Celebrate is called,
// as when a hire starts). Under the reduced-motion setting the amounts appear where they happen and
// fade without rising or popping, and nothing punches or bursts; what the game does is the same.
//
// The pop-ups are a fixed ring of texts authored under the feedback's canvas: the oldest one is
// taken again when all are showing, so a long collection costs no object and no allocation.

#include "core/Singleton.h"
#include "engine/content/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <array>
#include <cstdint>
#include <vector>

class GameSettings;
class ToiletRoom;

class ActionFeedback : public Singleton<ActionFeedback> {
public:
    enum class Amount : uint8_t { Fee, Collection };

    static constexpr float kPopupSeconds = 1.1f;
    static constexpr float kPopupRise = 70.0f; // canvas units over its life
    static constexpr float kPunchSeconds = 0.35f;
    static constexpr int kBurstParticles = 36;

    // Whether motion is reduced by the settings of the level's feedback; false without one.
    static bool MotionReduced();

    // A "+amount" over a world point; nothing for amounts of 0 or less.
    void ShowAmount(const glm::vec3& world, int64_t amount, Amount kind);
    // A short punch of the object's scale and a burst above it: a room opening, a hire starting.
    void Celebrate(engine::Transform& at);

    // How many pop-ups are showing, and the text and canvas position of one (for tests and shots).
    int activePopups() const;
    const engine::RichText* popupText(size_t index) const;
    engine::ParticleSystem* burst() const { return m_Burst.Get(); }
    bool reducedMotion() const;

    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<ActionFeedback>& t);

private:
    struct Popup {
        engine::Ref<engine::RichText> text;
        glm::vec3 world{0.0f};
        float age = 0.0f;
        float scale = 1.0f;
        bool active = false;
    };

    void Place(Popup& popup) const;

    engine::Ref<GameSettings> m_Settings;
    engine::Ref<engine::Canvas> m_Canvas;
    std::vector<engine::Ref<engine::RichText>> m_PopupTexts;
    engine::Ref<engine::ParticleSystem> m_Burst;
    glm::vec4 m_FeeColor{0.7f, 1.0f, 0.5f, 1.0f};
    glm::vec4 m_CollectionColor{1.0f, 0.96f, 0.6f, 1.0f};

    std::vector<Popup> m_popups;
    size_t m_next = 0;
    std::vector<ToiletRoom*> m_rooms;
    // One room-opened listener per room, each a lambda token bound to its room.
    std::vector<engine::Ref<ToiletRoom>> m_heard;
    std::array<char, 24> m_label{};
};
