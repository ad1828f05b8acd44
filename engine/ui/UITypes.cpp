/*
 * Gives the registry each UI type under the name written beside it. A second template argument
 * names the type's base, so Image, for example, is registered with Graphic as its base.
 */
#include "engine/ui/UITypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterUITypes(TypeRegistry& registry) {
    registry.Register<Font>("Font");
    registry.Register<RectTransform>("RectTransform");
    registry.Register<Canvas>("Canvas");
    registry.Register<CanvasScaler>("CanvasScaler");
    registry.Register<CanvasGroup>("CanvasGroup");
    registry.Register<Mask>("Mask");
    registry.Register<Graphic>("Graphic");
    registry.Register<Image, Graphic>("Image");
    registry.Register<Text, Graphic>("Text");
    registry.Register<RichText, Text>("RichText");
    registry.Register<LayoutGroup>("LayoutGroup");
    // Bases come before the types built on them: LayoutGroup, then this one, then the horizontal
    // and vertical groups. Keep that order when adding a type, and name the direct base, as
    // RichText does with Text rather than Graphic.
    registry.Register<HorizontalOrVerticalLayoutGroup, LayoutGroup>("HorizontalOrVerticalLayoutGroup");
    registry.Register<HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup>("HorizontalLayoutGroup");
    registry.Register<VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup>("VerticalLayoutGroup");
    registry.Register<GridLayoutGroup, LayoutGroup>("GridLayoutGroup");
    registry.Register<ContentSizeFitter>("ContentSizeFitter");
    registry.Register<Button>("Button");
    registry.Register<EventSystem>("EventSystem");
}

} // namespace engine
