#pragma once
// The paper the player carries: a stack of rolls, each a rigid body hinged on the roll below and
// the lowest on an anchor body at the character's hands, so the stack sways as the character runs.
// Rolls jump onto the top as the desk hands them over; in a filling area the top roll goes to the
// room once per filling interval; a cleaning shrinks the stack away and grows it back.
//
// A roll leaving the stack has its tweens killed, and a landing roll is placed on its own
// predecessor, so rolls in flight never re-link the stack around one that left it.

#include "core/IStaff.h"
#include "data/RangeVariable.h"
#include "data/Variable.h"
#include "engine/content/Reflect.h"
#include "engine/core/Collider.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "logistics/ToiletPaper.h"
#include "ui/AnimationConfig.h"
#include "util/ObjectPools.h"

#include <vector>

class Player;

class PlayerToiletPaperStackManager : public engine::Component {
public:
    using Pool = Orvelle::Optimizations::SceneObjectPoolSO;

    IStaff* staff() const;
    int count() const { return static_cast<int>(m_ToiletPaperStack.size()); }
    // Roll k of the stack, 0 the lowest; null past the top or for a roll that died.
    ToiletPaper* rollAt(int k) const;
    engine::Rigidbody* anchoredBody() const { return m_ToiletPaperAnchoredRb.Get(); }
    engine::Transform* holder() const { return m_ToiletPaperHolder.Get(); }
    engine::Transform* temporaryHolder() const { return m_ToiletPaperHolderTemporary.Get(); }
    glm::vec3 spacing() const;
    // Game time of the last handover attempt in a filling area, taken or not.
    double lastFillAttempt() const { return previousTimeSinceFillPaper; }

    void OnCleanToilet();
    void OnCleanToiletCompleted();
    void OnAddToiletPaper(engine::GameObject* toiletPaper);
    engine::GameObject* OnGetToiletPaper();
    void OnEnterToiletPaperDesk(engine::Collider& collider);
    void OnExitToiletPaperDesk(engine::Collider& collider);
    void OnStayToiletRoomFillingArea(engine::Collider& collider);
    // Hangs every landed roll on the landed one below (the lowest on the anchor), the lowest free
    // to swing through the whole rotate range and each roll above through a smaller share.
    void RecalculateHingeJointConnectedBody();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<PlayerToiletPaperStackManager>& t);

private:
    struct Carried {
        engine::Ref<ToiletPaper> paper;
        engine::Tween jump;
        // Hinged only once landed: a kinematic roll in the air would drag the one below along.
        bool landed = false;
    };

    void OnRollLanded(ToiletPaper* paper);
    void OnStackGrown();
    void SetTrigger(std::string_view trigger) const;
    void ScaleTemporaryHolder(float to, const engine::Asset* config);
    void ReportOnce(bool& reported, const std::string& problem) const;

    engine::Ref<engine::Transform> m_ToiletPaperHolder;
    engine::Ref<engine::Transform> m_ToiletPaperHolderTemporary;
    engine::Ref<engine::Rigidbody> m_ToiletPaperAnchoredRb;
    engine::Ref<Pool> m_ToiletPaperPool;
    engine::Ref<Pool> m_ToiletPaperWithoutHingeJointPool;
    engine::Ref<FloatVariable> m_FillingToiletPaperDuration;
    engine::Ref<IdleArcade::AnimationConfig> m_TakingToiletPaperAnimationConfig;
    engine::Ref<Vector3Variable> m_ToiletPaperStackSpacing;
    engine::Ref<RangeFloatVariable> m_ToiletPaperRotateRange;
    engine::Ref<Player> m_Player;
    double previousTimeSinceFillPaper = 0.0;
    // First the lowest, last the top.
    std::vector<Carried> m_ToiletPaperStack;
    engine::Tween m_scaleTween;
    mutable bool m_reportedNoPaper = false;
    mutable bool m_reportedNoJoint = false;
    mutable bool m_reportedNoRoom = false;
};
