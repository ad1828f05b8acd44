/*
 * Reports the start of play and each toilet purchase to analytics, keeping the purchase count in a
 * preference asset. OnCreate subscribes to the unlock event, OnStart sends the start with level 0,
 * and each unlock then reports the stored count and raises it.
 */
#include "rooms/PlumbrookAnalyticsEmitter.h"

#include "analytics/AnalyticsManager.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "events/EventCodes.h"
#include "events/LevelEventHandler.h"

void PlumbrookAnalyticsEmitter::Reflect(engine::TypeBuilder<PlumbrookAnalyticsEmitter>& t) {
    t.Field("m_UnlockedToiletProgress", &PlumbrookAnalyticsEmitter::m_UnlockedToiletProgress);
}

void PlumbrookAnalyticsEmitter::OnCreate() {
    Orvelle::Events::LevelEventHandler::AddNewActionEvent<&PlumbrookAnalyticsEmitter::OnUnlockNewToilet>(
        Orvelle::Events::GameplayEventCode::OnUnlockNewToilet, this);
}

void PlumbrookAnalyticsEmitter::OnStart() {
    using namespace Tessmark::Analytics;
    if (AnalyticsManager* manager = AnalyticsManager::Instance())
        LevelStartedEvent::LevelStarted(manager, 0);
}

void PlumbrookAnalyticsEmitter::OnUnlockNewToilet() {
    using namespace Tessmark::Analytics;
    PPrefInt* progress = m_UnlockedToiletProgress.Get();
    if (!progress) {
        engine::Log::Error("PlumbrookAnalyticsEmitter '" + gameObject().name() +
                           "': no m_UnlockedToiletProgress; the purchase is not reported");
        return;
    }
    // The count is reported before it is raised: from a stored 0, the first purchase reports 0 and
    // leaves 1. Without a manager nothing is sent, but the count still advances.
    if (AnalyticsManager* manager = AnalyticsManager::Instance())
        LevelAchievedEvent::LevelAchieved(manager, progress->Get());
    progress->Set(progress->Get() + 1);
}
