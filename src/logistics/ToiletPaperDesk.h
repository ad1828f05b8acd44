#pragma once
// The paper desk: while a staff member stands in its volume it hands over one roll per waiting
// period, and shows the player's wait on its bar. It owns the two paper pools (rolls with a hinge
// for carrying, plain rolls for the rooms) and binds them when it is created, before any room or
// stack can take from them.

#include "core/IStaff.h"
#include "data/RangeVariable.h"
#include "data/Variable.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "ui/ProgressBar.h"
#include "util/ObjectPools.h"
#include "util/WrappedTuple.h"

#include <optional>
#include <vector>

class ToiletPaperDesk : public engine::Component {
public:
    using Pool = Orvelle::Optimizations::SceneObjectPoolSO;

    // A staff member already waiting keeps its running wait.
    void EnterToiletPaperDeskArea(IStaff& staff);
    // Leaving discards the partial wait.
    void ExitToiletPaperDeskArea(IStaff& staff);

    Pool* toiletPaperPool() const { return m_ToiletPaperPool.Get(); }
    Pool* toiletPaperWithoutHingeJointPool() const { return m_ToiletPaperWithoutHingeJointPool.Get(); }
    Orvelle::GUI::ProgressBar* progressBar() const { return m_ProgressBar.Get(); }
    // The wait shown on the bar, in seconds; empty before the desk started.
    const RangeVariableReference<float>* progress() const { return m_progress ? &*m_progress : nullptr; }
    bool IsWaiting(const IStaff& staff) const { return Find(staff) != nullptr; }

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

    static void Reflect(engine::TypeBuilder<ToiletPaperDesk>& t);

private:
    struct Waiting {
        IStaff* staff = nullptr;
        engine::Ref<engine::Object> owner; // the staff's component, so a destroyed one is dropped
        // Head: the game time its current wait began; tail: whether it is the player.
        Orvelle::SerializedDataStructure::WrappedTuple<double, bool> wait;
    };

    const Waiting* Find(const IStaff& staff) const;
    void HandOver(Waiting& entry);
    void OnTakeToiletPaper(const engine::Ref<engine::GameObject>& roll);
    void OnReturnToiletPaper(const engine::Ref<engine::GameObject>& roll);
    float WaitingDuration() const;

    engine::Ref<engine::Transform> m_ToiletPaperSpawnTransform;
    engine::Ref<Pool> m_ToiletPaperPool;
    engine::Ref<Pool> m_ToiletPaperWithoutHingeJointPool;
    engine::Ref<FloatVariable> m_WaitingForToiletPaperDuration;
    engine::Ref<RangeFloatVariable> m_WaitingToiletPaperDurationProgressRange;
    engine::Ref<Orvelle::GUI::ProgressBar> m_ProgressBar;
    std::optional<RangeVariableReference<float>> m_progress;
    // In order of arrival; a handful of staff at most, so a flat list.
    std::vector<Waiting> m_StaffWaitingForPaper;
};
