/*
 * Picks levels from an ordered list and brings them into and out of the scene. LevelStorage maps
 * an index to an asset; TemplateBasedLevelAsset then instantiates its template and hands back the
 * LevelController on the root, which is also what unloading takes. The async calls do their work
 * at once through the immediate ones and return an already finished handle.
 */
#include "flow/LevelStorage.h"

#include "engine/content/SceneLoader.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "flow/StateGameController.h"

#include <algorithm>

namespace Tessmark {

LevelController* TemplateBasedLevelAsset::LoadLevelImmediately() {
    const engine::Template* original = levelTemplate.Get();
    if (!original) {
        engine::Log::Error("TemplateBasedLevelAsset: the level template is missing");
        return nullptr;
    }
    engine::GameObject* root = engine::Instantiate(*original);
    if (!root)
        return nullptr;
    if (auto* controller = root->GetComponent<LevelController>())
        return controller;
    engine::Log::Error("TemplateBasedLevelAsset: the root of " + original->file() +
                       " carries no LevelController");
    // Removes the new objects, since the caller gets no controller through which to unload them.
    root->scene().Destroy(*root);
    return nullptr;
}

std::unique_ptr<LevelAsset::IAsyncLevelLoad> TemplateBasedLevelAsset::LoadLevelAsync() {
    // A failed load also counts as finished, with a null controller, so callers have to check the
    // controller and not just Finished.
    return std::make_unique<AsyncLevelLoad>(LoadLevelImmediately());
}

void TemplateBasedLevelAsset::UnLoadLevelImmediately(LevelController* level) {
    if (level)
        level->scene().Destroy(level->gameObject());
}

std::unique_ptr<LevelAsset::IAsyncLevelUnload>
TemplateBasedLevelAsset::UnLoadLevelAsync(LevelController* level) {
    UnLoadLevelImmediately(level);
    return std::make_unique<AsyncLevelUnload>();
}

LevelAsset* LevelStorage::GetLevel(int levelIndex, EndOfLevelBehaviour behaviour) const {
    const int count = static_cast<int>(levelAssets.size());
    if (count == 0)
        return nullptr;
    int index = levelIndex;
    // With three levels, index 4 gives 2 under Stay and 1 under LoopBack; index -1 gives 0 and 2.
    if (behaviour == EndOfLevelBehaviour::Stay)
        index = std::clamp(levelIndex, 0, count - 1);
    else if (behaviour == EndOfLevelBehaviour::LoopBack)
        index = ((levelIndex % count) + count) % count; // a damaged negative index still lands in the list
    if (index < 0 || index >= count)
        return nullptr;
    return levelAssets[static_cast<size_t>(index)].Get();
}

int LevelStorage::GetLevelIndex(const LevelAsset* levelAsset) const {
    // Without this check, null would match a list entry whose reference resolves to nothing. An
    // asset listed twice reports its first position.
    if (!levelAsset)
        return -1;
    for (size_t i = 0; i < levelAssets.size(); ++i)
        if (levelAssets[i].Get() == levelAsset)
            return static_cast<int>(i);
    return -1;
}

void TemplateBasedLevelAsset::Reflect(engine::TypeBuilder<TemplateBasedLevelAsset>& t) {
    t.Field("levelTemplate", &TemplateBasedLevelAsset::levelTemplate);
}

void LevelStorage::Reflect(engine::TypeBuilder<LevelStorage>& t) {
    t.Field("levelAssets", &LevelStorage::levelAssets);
}

} // namespace Tessmark
