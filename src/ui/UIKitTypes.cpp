#include "ui/UIKitTypes.h"

#include "ui/VisibilityControllers.h"

void RegisterUIKitTypes(engine::TypeRegistry& registry) {
    registry.Register<Tessmark::CanvasGroupVisibility>("CanvasGroupVisibility");
    registry.Register<Tessmark::RectTransformTween>("RectTransformTween");
    registry.Register<Tessmark::ComposeCanvasElementVisibilityController>(
        "ComposeCanvasElementVisibilityController");
    registry.Register<FacingWithMainCam>("FacingWithMainCam");
    registry.Register<FlexibleResolutionCanvas>("FlexibleResolutionCanvas");
}
