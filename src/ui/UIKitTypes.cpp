#include "ui/UIKitTypes.h"

#include "ui/CentralSnapScrollView.h"
#include "ui/RecycleListView.h"
#include "ui/Tabs.h"
#include "ui/VisibilityControllers.h"

void RegisterUIKitTypes(engine::TypeRegistry& registry) {
    registry.Register<Tessmark::CanvasGroupVisibility>("CanvasGroupVisibility");
    registry.Register<Tessmark::RectTransformTween>("RectTransformTween");
    registry.Register<Tessmark::ComposeCanvasElementVisibilityController>(
        "ComposeCanvasElementVisibilityController");
    registry.Register<FacingWithMainCam>("FacingWithMainCam");
    registry.Register<FlexibleResolutionCanvas>("FlexibleResolutionCanvas");
    registry.Register<Tessmark::RecycleListView>("RecycleListView");
    registry.Register<Tessmark::CentralSnapScrollView>("CentralSnapScrollView");
    registry.Register<Tessmark::TabbarController::TabButton>("TabButton");
    registry.Register<Tessmark::TabbarController>("TabbarController");
    registry.Register<Tessmark::Tabview>("Tabview");
    registry.Register<Tessmark::MainTabUnit>("MainTabUnit");
}
