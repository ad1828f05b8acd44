/*
 * Sells a worker in instalments and remembers the deal in a save. Payments add up in m_PaidMoney
 * and lower the remaining price shown on the bar; completion hires the worker, hides the spot's
 * objects and tells the listeners. Initialize runs once the saved values are in, from Load, or
 * from OnStart when saving is off, and either hires at once or sets up the bar.
 */
#include "staff/HireSpot.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/SaveFiles.h"
#include "engine/storage/Storage.h"
#include "feedback/ActionFeedback.h"
#include "staff/StaffMember.h"

#include <algorithm>

void HireSpot::Reflect(engine::TypeBuilder<HireSpot>& t) {
    t.Field("m_Price", &HireSpot::m_Price)
        .Field("m_MoneyTransformDestination", &HireSpot::m_MoneyTransformDestination)
        .Field("m_PurchaseProgressRange", &HireSpot::m_PurchaseProgressRange)
        .Field("m_ProgressBar", &HireSpot::m_ProgressBar)
        .Field("m_HireSoundClip", &HireSpot::m_HireSoundClip)
        .Field("m_AudioSource", &HireSpot::m_AudioSource)
        .Field("m_Staff", &HireSpot::m_Staff)
        .Field("m_SpotObjects", &HireSpot::m_SpotObjects)
        .Field("m_IsHired", &HireSpot::m_IsHired)
        .Field("m_PaidMoney", &HireSpot::m_PaidMoney);
}

int32_t HireSpot::FullPrice() const {
    const IntVariable* priceAsset = m_Price.Get();
    return priceAsset ? std::max<int32_t>(0, static_cast<int32_t>(priceAsset->Value())) : 0;
}

// What is still owed, not the full price: with 100 asked and 30 paid it is 70. Paying too much
// gives 0, never a negative price.
int HireSpot::price() const {
    if (m_IsHired)
        return 0;
    return std::max<int32_t>(0, FullPrice() - m_PaidMoney);
}

void HireSpot::OnPurchase(int purchaseMoney) {
    if (m_IsHired || purchaseMoney <= 0)
        return;
    // Only counts the money. Even when nothing is left to pay, the hire waits for
    // OnPurchaseCompleted.
    m_PaidMoney += purchaseMoney;
    if (m_PurchaseProgress)
        m_PurchaseProgress->SetValue(price());
}

void HireSpot::OnPurchaseCompleted() {
    if (m_IsHired)
        return;
    Tessmark::PlaySoundClip(m_AudioSource.Get(), m_HireSoundClip.Get());
    Hire();
    // Only a hire made in play celebrates; one restored from a save comes quietly.
    if (ActionFeedback* feedback = ActionFeedback::Instance())
        feedback->Celebrate(transform());
}

void HireSpot::Hire() {
    m_IsHired = true;
    ShowSpotObjects(false);
    // Raised last, so listeners find the spot already hired and its objects hidden.
    m_onHired.Invoke(*this);
}

void HireSpot::Offer(bool offered) {
    m_Offered = offered;
    // A hired spot stays hidden even when it is offered again.
    ShowSpotObjects(offered && !m_IsHired);
}

void HireSpot::ShowSpotObjects(bool shown) {
    for (const engine::Ref<engine::GameObject>& object : m_SpotObjects)
        if (engine::GameObject* spotObject = object.Get())
            spotObject->SetActive(shown);
}

void HireSpot::OnStart() {
    if (!m_Price)
        engine::Log::Error("hire spot '" + gameObject().name() + "': no m_Price; the worker comes for free");
    SaveableBehaviour::OnStart();
    // Without saving there is no load to wait for.
    if (!IsSaveProgressOn())
        Initialize();
}

void HireSpot::Initialize() {
    // Paid in full but not hired: the last bills never landed before the app stopped.
    if (m_IsHired || price() == 0) {
        Hire();
        return;
    }
    RangeIntVariable* range = m_PurchaseProgressRange.Get();
    if (!range)
        return;
    // The limits are set before the reference is made, so its starting value lies within them: a
    // price of 100 with 30 paid gives a range of 0 to 100 starting at 70.
    range->SetMinValue(0);
    range->SetMaxValue(FullPrice());
    m_PurchaseProgress.emplace(range->CreateRangeReference(price()));
    if (Orvelle::GUI::ProgressBar* bar = m_ProgressBar.Get())
        bar->Init(*m_PurchaseProgress, 0.75f);
}

void HireSpot::Load(const std::string& filePath) {
    engine::SaveFile file = engine::SaveFiles().Open(filePath);
    m_IsHired = file.GetBool(IsHired_Key, false);
    m_PaidMoney = file.GetInt(PaidMoney_Key, 0);
    if (m_PaidMoney < 0) {
        engine::Log::Error(filePath + ": the money paid " + std::to_string(m_PaidMoney) +
                           " is negative; it counts as 0");
        m_PaidMoney = 0;
    }
    // Listeners to this event see the loaded values, but the hire and the progress bar follow only
    // in Initialize.
    RaiseLoadCompletedEvent();
    Initialize();
}

void HireSpot::WriteSavedValues(engine::SaveFile& file) const {
    file.SetBool(IsHired_Key, m_IsHired);
    file.SetInt(PaidMoney_Key, m_PaidMoney);
}

void HireSpot::Save(const std::string& filePath) {
    engine::SaveFile file = engine::SaveFiles().Open(filePath);
    WriteSavedValues(file);
    // A failed commit raises no event, so nobody is told of a save that did not happen.
    if (file.Commit())
        RaiseSaveCompletedEvent();
}
