#pragma once
// The next-action pointer: once the first-time guidance has ended, an arrow on the floor at the
// player's feet points at the most useful next thing (ChooseNextAction), and a marker at the edge
// of the screen shows where it lies while it is off screen. It hides while the player stands on the
// target's spot, while a cleaning holds the player, and when the settings switch it off.
//
// Targets come from the scene, never from fixed places: each room (found by type, the hidden ones
// included) with its spots found by their tags among the room's objects, the paper desk's volume
// by its tag, and the staff's hire spots with their pads. They are listed at the first update and
// again only when a listed room or spot has gone: bills and customers come and go every moment,
// and listing walks the whole scene.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "feedback/NextAction.h"

#include <vector>

class CleaningRoomController;
class GameSettings;
class HireSpot;
class InstructionManager;
class PlayerToiletPaperStackManager;
class PPrefInt;
class ToiletBudgetManager;
class ToiletPurchasable;
class ToiletRoom;
class ToiletRoomPaperManager;

class NextActionPointer : public engine::Component {
public:
    static constexpr float kReach = 1.1f;       // on a spot when this near its centre
    static constexpr float kArrowOffset = 0.9f; // from the player's feet to the arrow's tail
    static constexpr float kArrowLength = 1.5f;
    static constexpr float kArrowHead = 0.5f;
    static constexpr float kArrowHeight = 0.06f;
    static constexpr float kEdgeMargin = 56.0f; // canvas units from the screen's edge

    const NextActionChoice& choice() const { return m_choice; }
    // The world point the arrow points at; meaningless while nothing is chosen.
    glm::vec3 targetPoint() const { return m_targetPoint; }
    bool markerShown() const;
    const std::vector<RoomActionState>& roomStates() const { return m_states; }
    const std::vector<HireActionState>& hireStates() const { return m_hireStates; }

    void OnStart() override;
    // After the player and the camera have moved, so the arrow sits where the player is drawn.
    void OnLateUpdate() override;

    static void Reflect(engine::TypeBuilder<NextActionPointer>& t);

private:
    struct Room {
        engine::Ref<ToiletRoom> room;
        ToiletPurchasable* purchase = nullptr;
        CleaningRoomController* cleaning = nullptr;
        ToiletRoomPaperManager* paper = nullptr;
        ToiletBudgetManager* fees = nullptr;
        engine::Transform* purchaseSpot = nullptr;
        engine::Transform* cleaningSpot = nullptr;
        engine::Transform* fillingSpot = nullptr;
        engine::Transform* pileSpot = nullptr;
    };
    struct Hire {
        engine::Ref<HireSpot> spot;
        engine::Transform* pad = nullptr;
    };

    bool TargetsGone() const;
    void ListTargets();
    NextActionState Observe(const glm::vec3& player);
    bool SpotOf(const NextActionTarget& target, glm::vec3& at) const;
    void DrawArrow(const glm::vec3& player);
    void PlaceMarker();
    void Hide();

    engine::Ref<GameSettings> m_Settings;
    engine::Ref<InstructionManager> m_Instructions;
    engine::Ref<PPrefInt> m_PlayerBudget;
    engine::Ref<engine::LineRenderer> m_Arrow;
    engine::Ref<engine::Canvas> m_Canvas;
    engine::Ref<engine::RectTransform> m_Marker;

    std::vector<Room> m_rooms;
    std::vector<ToiletRoom*> m_found;
    std::vector<RoomActionState> m_states;
    std::vector<Hire> m_hires;
    std::vector<HireActionState> m_hireStates;
    engine::Ref<engine::Transform> m_deskSpot;
    engine::Ref<PlayerToiletPaperStackManager> m_stack;
    bool m_listed = false;
    NextActionChoice m_choice;
    glm::vec3 m_targetPoint{0.0f};
    float m_clock = 0.0f;
};
