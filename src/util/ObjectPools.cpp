/*
 * Supplies the template-specific steps that the generic pool calls: copying the template on
 * refill, ending tweens on release and destroying idle objects on clear.
 */
#include "util/ObjectPools.h"

#include "engine/content/SceneLoader.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenSystem.h"

namespace Orvelle::Optimizations {

engine::Ref<engine::GameObject> SceneObjectPoolSO::InstantiateMethod() {
    if (!templateObject) {
        // A refill calls this once per item, so the flag keeps a batch of 10 from logging 10
        // errors. The empty result is then skipped by Refill.
        if (!m_reportedMissingTemplate) {
            m_reportedMissingTemplate = true;
            engine::Log::Error("pool '" + contentId() +
                               "': templateObject is not set to a template; it hands out nothing");
        }
        return {};
    }
    return engine::Ref<engine::GameObject>(engine::Instantiate(*templateObject, anchoredTransform.Get()));
}

void SceneObjectPoolSO::Release(engine::Ref<engine::GameObject> item) {
    if (item)
        engine::Tweens(item->scene()).KillTweensUnder(item->transform());
    ObjectPoolSO::Release(item);
}

void SceneObjectPoolSO::DestroyMethod(const engine::Ref<engine::GameObject>& item) {
    if (item)
        item->scene().Destroy(*item);
}

void SceneObjectPoolSO::Reflect(engine::TypeBuilder<SceneObjectPoolSO>& t) {
    // The batch size is declared by the generic base, which content does not know as a type.
    constexpr int SceneObjectPoolSO::*prewarm = &SceneObjectPoolSO::prewarmCount;
    // The typed pointer above converts the base's member pointer, so Field receives one belonging
    // to SceneObjectPoolSO.
    t.Field("prewarmCount", prewarm).Field("templateObject", &SceneObjectPoolSO::templateObject);
}

} // namespace Orvelle::Optimizations
