/*
 * Keeps one live AnalyticsManager across scenes: the first to be created is stored in a static
 * reference that Instance reads.
 */
#include "analytics/AnalyticsManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace Tessmark::Analytics {

namespace {
engine::Ref<AnalyticsManager>& LiveInstance() {
    static engine::Ref<AnalyticsManager> instance;
    return instance;
}
} // namespace

AnalyticsManager* AnalyticsManager::Instance() {
    return LiveInstance().Get();
}

void AnalyticsManager::OnCreate() {
    // A later manager destroys its own object and returns before it can replace the live one.
    if (AnalyticsManager* live = Instance(); live && live != this) {
        scene().Destroy(gameObject());
        return;
    }
    LiveInstance() = this;
    gameObject().SetKeepAcrossScenes(true);
}

} // namespace Tessmark::Analytics
