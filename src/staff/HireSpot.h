#pragma once
// A place in the level where a worker is hired: paid for bill by bill like a locked room (the
// player's budget pays it through IPurchasable), with its own price and its own save file. Once
// fully paid it hides its pad and bar and hands its worker to whoever listens to onHired.
//
// Saved per spot: whether the worker is hired and the money paid so far, so a hire half paid, or
// paid and cut off before its last bill landed, comes back as it was (a fully paid spot hires at
// load).

#include "core/IPurchasable.h"
#include "core/SaveableBehaviour.h"
#include "data/RangeVariable.h"
#include "data/Variable.h"
#include "engine/audio/AudioSource.h"
#include "ui/ProgressBar.h"
#include "util/AudioVolume.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class StaffMember;

class HireSpot : public SaveableBehaviour, public IPurchasable {
public:
    static constexpr std::string_view IsHired_Key = "IsHired";
    static constexpr std::string_view PaidMoney_Key = "Purchase";

    HireSpot() : SaveableBehaviour("HireSpot") {}

    // The spot's price minus what was paid; 0 once hired.
    int price() const override;
    engine::Transform* moneyTransformDestination() override { return m_MoneyTransformDestination.Get(); }
    void OnPurchase(int purchaseMoney) override;
    // Hires once; does nothing for a spot already hired.
    void OnPurchaseCompleted() override;

    bool isHired() const { return m_IsHired; }
    // Shows the pad and the bar (the spot can be bought) or hides them; a hired spot stays hidden.
    void Offer(bool offered);
    bool isOffered() const { return m_Offered; }
    int32_t paidMoney() const { return m_PaidMoney; }
    StaffMember* staff() const { return m_Staff.Get(); }
    engine::Event<void(HireSpot&)>& onHired() { return m_onHired; }

    void OnStart() override;
    void Load(const std::string& filePath) override;
    void Save(const std::string& filePath) override;

    static void Reflect(engine::TypeBuilder<HireSpot>& t);

protected:
    void WriteSavedValues(engine::SaveFile& file) const override;

private:
    int32_t FullPrice() const;
    // Shows the bar, or hires a spot that is paid already.
    void Initialize();
    void Hire();
    void ShowSpotObjects(bool shown);

    engine::Ref<IntVariable> m_Price;
    engine::Ref<engine::Transform> m_MoneyTransformDestination;
    engine::Ref<RangeIntVariable> m_PurchaseProgressRange;
    engine::Ref<Orvelle::GUI::ProgressBar> m_ProgressBar;
    engine::Ref<Tessmark::ReferentialSoundClip> m_HireSoundClip;
    engine::Ref<engine::AudioSource> m_AudioSource;
    engine::Ref<StaffMember> m_Staff;
    // The pad and the bar: hidden once the worker is hired.
    std::vector<engine::Ref<engine::GameObject>> m_SpotObjects;

    bool m_IsHired = false;
    bool m_Offered = true;
    int32_t m_PaidMoney = 0;
    std::optional<RangeVariableReference<int32_t>> m_PurchaseProgress;
    engine::Event<void(HireSpot&)> m_onHired;
};
