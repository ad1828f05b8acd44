#pragma once
// Tells the player in the window that this run's progress is not saved, with the reason: the data
// folder cannot be used, another running game holds it, or a stored file could not be read. The
// notice (the content template "saving_notice") covers the level until it is dismissed; when another
// game holds the folder it also offers to quit.

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <string_view>

namespace engine {
class AssetDatabase;
class Scene;
} // namespace engine

namespace app {

class SavingNotice {
public:
    SavingNotice(engine::Scene& scene, const engine::AssetDatabase& assets)
        : m_scene(scene), m_assets(assets) {}

    // Puts the notice in the scene, once; a content without the template is one log line.
    void Show(std::string_view reason, bool offerQuit);
    bool shown() const { return m_shown; }
    // The notice object while it is on screen; null before Show and after it was dismissed.
    engine::GameObject* onScreen() const;

private:
    void Dismiss();

    engine::Scene& m_scene;
    const engine::AssetDatabase& m_assets;
    engine::Ref<engine::GameObject> m_root;
    bool m_shown = false;
};

} // namespace app
