#pragma once
// A room's paper: the count of rolls as a range reference (mirrored into the room's saved
// toiletPaper on every change), shown on the room's paper bar and as one roll object per counted
// roll on the slots of a grid layout. The display is built once, when the room's first reveal
// completes; until then the room takes no paper.
//
// The loaded count is confined to [0, capacity] when the display is built (one log line, and the
// room keeps the confined value), and a consumption never removes more rolls than are shown.

#include "core/ICustomer.h"
#include "core/IStaff.h"
#include "data/RangeVariable.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "logistics/GridAssemblyLayoutGroup.h"
#include "rooms/RoomParts.h"
#include "ui/AnimationConfig.h"
#include "util/ObjectPools.h"

#include <cstdint>
#include <optional>
#include <vector>

class ToiletRoom;
class ToiletRoomUI;

class ToiletRoomPaperManager : public engine::Component, public IRoomPaperSupply {
public:
    IAssemblyLayoutGroup* layoutGroup() const;
    // The count reached its range's maximum (or lies past it).
    bool isFullSlot() const;
    // Empty before the room's first reveal completes.
    const RangeVariableReference<int32_t>* toiletPaperProgress() const {
        return m_ToiletPaperProgress ? &*m_ToiletPaperProgress : nullptr;
    }
    int shownCount() const { return static_cast<int>(m_ToiletPapers.size()); }
    engine::GameObject* shownRoll(int k) const;
    Orvelle::Optimizations::SceneObjectPoolSO* toiletPaperPool() const { return m_ToiletPaperPool.Get(); }

    void InitializeLayoutToiletPapers();
    LayoutElementData GetLayoutElement(int index);

    // Refused while the room is locked or revealing, and when it is full, without asking the staff.
    void FillToiletPaper(IStaff& staff) override;
    void ConsumeToiletPaper(ICustomer& customer) override;
    // The paper range's maximum: the slots laid out for rolls.
    int32_t paperCapacity() const override;

    void OnUnlockRoomCompleted();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<ToiletRoomPaperManager>& t);

private:
    void OnValueChanged(Orvelle::Events::ValueDataChanged<int32_t> data);
    void OnAddToiletPaper(const engine::Ref<engine::GameObject>& toiletPaper);
    void OnConsumeToiletPaper();
    void BuildDisplay();
    int32_t ConfinedLoadedCount() const;

    engine::Ref<Orvelle::Optimizations::SceneObjectPoolSO> m_ToiletPaperPool;
    engine::Ref<ToiletRoom> m_ToiletRoom;
    engine::Ref<ToiletRoomUI> m_ToiletRoomUI;
    engine::Ref<engine::Component> m_GridLayoutGroup;
    engine::Ref<RangeIntVariable> m_ToiletPaperProgressRange;
    engine::Ref<IdleArcade::AnimationConfig> m_FillingToiletPaperAnimationConfig;
    std::optional<RangeVariableReference<int32_t>> m_ToiletPaperProgress;
    // In placement order; the last is the top.
    std::vector<engine::Ref<engine::GameObject>> m_ToiletPapers;
    std::vector<LayoutElementData> m_LayoutToiletPapers;
    bool m_layoutBuilt = false;
    bool m_reportedSlots = false;
};
