/*
 * Puts the content's notice into the scene at most once, writes the reason into it, wires its
 * buttons and hides it again when dismissed. Show does the building, and Dismiss and onScreen then
 * work through the reference it stored. Dismissing only deactivates the object, so it is never
 * built a second time.
 */
#include "app/SavingNotice.h"

#include "app/Game.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cctype>
#include <string>

namespace app {

namespace {

constexpr std::string_view kTemplate = "saving_notice";

// Searches depth first: a child's whole subtree is tried before its next sibling, the first match
// wins, and root itself is not compared.
engine::GameObject* Descendant(engine::GameObject& root, std::string_view name) {
    for (engine::Transform* child : root.transform().children()) {
        if (child->gameObject().name() == name)
            return &child->gameObject();
        if (engine::GameObject* found = Descendant(child->gameObject(), name))
            return found;
    }
    return nullptr;
}

} // namespace

void SavingNotice::Show(std::string_view reason, bool offerQuit) {
    if (m_shown)
        return;
    // Set before the template lookup, so a missing template is logged once. From then on shown()
    // is true even if nothing reached the screen; onScreen() tells the two apart.
    m_shown = true;
    const engine::Template* notice = m_assets.FindTemplate(kTemplate);
    if (!notice) {
        engine::Log::Error("the content has no template '" + std::string(kTemplate) +
                           "'; the player is not shown that progress is not saved");
        return;
    }
    m_scene.MakeCurrent();
    m_root = engine::Ref<engine::GameObject>(engine::Instantiate(*notice));
    if (!m_root)
        return;
    engine::GameObject* message = Descendant(*m_root, "Message");
    if (auto* text = message ? message->GetComponent<engine::Text>() : nullptr) {
        std::string sentence(reason);
        // The cast matters because toupper is undefined for a negative char. An empty reason skips
        // this and leaves a text starting with the full stop.
        if (!sentence.empty())
            sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
        text->SetText(sentence + ".\nNothing you do in this run will be kept.");
    }
    if (engine::GameObject* dismiss = Descendant(*m_root, "Dismiss")) {
        if (auto* button = dismiss->GetComponent<engine::Button>())
            button->onClick.AddListener(engine::Delegate<void()>::Lambda(this, [this] { Dismiss(); }));
        // Alone, it takes the middle.
        if (auto* rect = dismiss->GetComponent<engine::RectTransform>(); rect && !offerQuit)
            rect->SetAnchoredPosition({0.0f, rect->anchoredPosition().y});
    }
    if (engine::GameObject* quit = Descendant(*m_root, "Quit")) {
        // Quit stays in the tree either way; without the offer it is merely inactive.
        quit->SetActive(offerQuit);
        if (auto* button = quit->GetComponent<engine::Button>())
            button->onClick.AddListener(engine::Delegate<void()>::Lambda(this, [] { RequestQuit(); }));
    }
}

engine::GameObject* SavingNotice::onScreen() const {
    engine::GameObject* root = m_root.Get();
    return root && root->activeSelf() ? root : nullptr;
}

void SavingNotice::Dismiss() {
    if (m_root)
        m_root->SetActive(false);
}

} // namespace app
