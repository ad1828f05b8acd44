#pragma once
// The room's three world-space bars: cleaning, paper stock and purchase. The cleaning bar rises
// into its authored place when shown and sinks away when hidden; the paper bar is switched on and
// off; the purchase bar goes away through its tween animator as the first phase of the reveal.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "rooms/RoomParts.h"
#include "ui/ProgressBar.h"

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class ToiletRoomUI : public engine::Component, public IRoomInterface {
public:
    struct TransformData {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
    };

    // The references must outlive the bindings.
    void InitializeCleaningProgress(RangeVariableReference<float>& cleaningProgress);
    void InitializeToiletPaperProgress(RangeVariableReference<int32_t>& toiletPaperProgress);
    void InitializePurchaseProgress(RangeVariableReference<int32_t>& purchaseRoomProgress) override;

    void ShowCleaningProgressBar();
    void HideCleaningProgressBar();
    void ShowToiletPaperProgressBar();
    void HideToiletPaperProgressBar();
    engine::Sequence HidePurchaseRoomProgressBar() override;

    Orvelle::GUI::ProgressBar* cleaningProgressBar() const { return m_CleaningProgressBar.Get(); }
    Orvelle::GUI::ProgressBar* toiletPaperProgressBar() const { return m_ToiletPaperProgressBar.Get(); }
    Orvelle::GUI::ProgressBar* purchaseRoomProgressBar() const { return m_PurchaseRoomProgressBar.Get(); }

    // Records the authored placement of the cleaning and paper bars, before any show or hide.
    void OnCreate() override;

    static void Reflect(engine::TypeBuilder<ToiletRoomUI>& t);

private:
    // The recorded placement of a bar; the bar's current one when it was never recorded.
    TransformData OriginOf(const Orvelle::GUI::ProgressBar& bar) const;
    void MoveCleaningBar(bool show);
    void FaceMainCamera(engine::Transform& bar, const glm::vec3& restingLocalPosition) const;

    engine::Ref<Orvelle::GUI::ProgressBar> m_CleaningProgressBar;
    engine::Ref<Orvelle::GUI::ProgressBar> m_ToiletPaperProgressBar;
    engine::Ref<Orvelle::GUI::ProgressBar> m_PurchaseRoomProgressBar;
    // Two bars at most are recorded: a flat map does.
    struct OriginEntry {
        const Orvelle::GUI::ProgressBar* bar = nullptr;
        TransformData data;
    };
    std::array<OriginEntry, 2> m_OriginProgressBarTransformDatas{};
};
