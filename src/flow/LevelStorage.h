#pragma once
// Levels as data: an ordered list of level assets, and the asset kinds that know how to load and
// unload one level. A level is an object tree whose root carries a LevelController.

#include "engine/content/EnumNames.h"
#include "engine/content/Reflect.h"
#include "engine/content/Template.h"
#include "engine/core/Ref.h"

#include <memory>
#include <vector>

namespace Tessmark {

class LevelController;

class LevelAsset : public engine::Asset {
public:
    class IAsyncLevelLoad {
    public:
        virtual ~IAsyncLevelLoad() = default;
        virtual bool Finished() const = 0;
        virtual float GetProgress() const = 0;
        virtual LevelController* GetLevelController() const = 0;
    };
    class IAsyncLevelUnload {
    public:
        virtual ~IAsyncLevelUnload() = default;
        virtual bool Finished() const = 0;
        virtual float GetProgress() const = 0;
    };

    virtual bool CanBeLoadedImmediately() const = 0;
    virtual bool CanBeUnloadedImmediately() const = 0;
    virtual LevelController* LoadLevelImmediately() = 0;
    virtual std::unique_ptr<IAsyncLevelLoad> LoadLevelAsync() = 0;
    virtual void UnLoadLevelImmediately(LevelController* level) = 0;
    virtual std::unique_ptr<IAsyncLevelUnload> UnLoadLevelAsync(LevelController* level) = 0;
};

// Loads a level by instantiating its template in the current scene, within the call.
class TemplateBasedLevelAsset final : public LevelAsset {
public:
    class AsyncLevelLoad final : public IAsyncLevelLoad {
    public:
        explicit AsyncLevelLoad(LevelController* level) : levelInstance(level) {}
        bool Finished() const override { return true; }
        float GetProgress() const override { return 1.0f; }
        LevelController* GetLevelController() const override { return levelInstance.Get(); }

    private:
        engine::Ref<LevelController> levelInstance;
    };
    class AsyncLevelUnload final : public IAsyncLevelUnload {
    public:
        bool Finished() const override { return true; }
        float GetProgress() const override { return 1.0f; }
    };

    bool CanBeLoadedImmediately() const override { return true; }
    bool CanBeUnloadedImmediately() const override { return true; }
    // Null (with one log line) when the template is missing or its root carries no LevelController;
    // the instantiated objects are then removed again.
    LevelController* LoadLevelImmediately() override;
    std::unique_ptr<IAsyncLevelLoad> LoadLevelAsync() override;
    void UnLoadLevelImmediately(LevelController* level) override;
    std::unique_ptr<IAsyncLevelUnload> UnLoadLevelAsync(LevelController* level) override;

    static void Reflect(engine::TypeBuilder<TemplateBasedLevelAsset>& t);

private:
    engine::Ref<engine::Template> levelTemplate;
};

class LevelStorage final : public engine::Asset {
public:
    enum class EndOfLevelBehaviour { Stay = 0, LoopBack = 1 };

    // Stay clamps into the list, LoopBack wraps (also below 0), any other value uses the index as it
    // is. Null when the list is empty or the index falls outside it.
    LevelAsset* GetLevel(int levelIndex, EndOfLevelBehaviour behaviour) const;
    // The asset's 0-based position in the list, or -1.
    int GetLevelIndex(const LevelAsset* levelAsset) const;
    const std::vector<engine::Ref<LevelAsset>>& LevelAssets() const { return levelAssets; }

    static void Reflect(engine::TypeBuilder<LevelStorage>& t);

private:
    std::vector<engine::Ref<LevelAsset>> levelAssets;
};

} // namespace Tessmark

template <> struct engine::EnumNames<Tessmark::LevelStorage::EndOfLevelBehaviour> {
    using Behaviour = Tessmark::LevelStorage::EndOfLevelBehaviour;
    static constexpr std::pair<Behaviour, std::string_view> values[] = {{Behaviour::Stay, "Stay"},
                                                                        {Behaviour::LoopBack, "LoopBack"}};
};
