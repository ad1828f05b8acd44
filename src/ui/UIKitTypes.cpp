/*
 * Enters UI component classes in the type registry under plain string names. The strings leave out
 * namespaces and enclosing classes, so classes from several scopes share one flat set of names.
 * Only these calls tie a name to its class, so renaming a class in C++ leaves its string as it
 * was.
 */
#include "ui/UIKitTypes.h"

#include "engine/content/TypeRegistry.h"
#include "ui/CentralSnapScrollView.h"
#include "ui/MoneyUI.h"
#include "ui/ProgressBar.h"
#include "ui/RecycleListView.h"
#include "ui/SimpleCellUI.h"
#include "ui/Tabs.h"
#include "ui/TextAdapter.h"
#include "ui/VisibilityControllers.h"

void RegisterUIKitTypes(engine::TypeRegistry& registry) {
    registry.Register<Orvelle::GUI::TextAdapter>("TextAdapter");
    registry.Register<Orvelle::GUI::ProgressBar>("ProgressBar");
    // The radial and the text bar also pass ProgressBar, entered just above, as a second type
    // argument; the other entries pass their own class alone.
    registry.Register<Orvelle::GUI::RadialProgressBar, Orvelle::GUI::ProgressBar>("RadialProgressBar");
    registry.Register<Orvelle::GUI::TextProgressBar, Orvelle::GUI::ProgressBar>("TextProgressBar");
    registry.Register<Orvelle::GUI::SimpleCellUI>("SimpleCellUI");
    registry.Register<Tessmark::CanvasGroupVisibility>("CanvasGroupVisibility");
    registry.Register<Tessmark::RectTransformTween>("RectTransformTween");
    registry.Register<Tessmark::ComposeCanvasElementVisibilityController>(
        "ComposeCanvasElementVisibilityController");
    registry.Register<FacingWithMainCam>("FacingWithMainCam");
    registry.Register<FlexibleResolutionCanvas>("FlexibleResolutionCanvas");
    registry.Register<Tessmark::RecycleListView>("RecycleListView");
    registry.Register<Tessmark::CentralSnapScrollView>("CentralSnapScrollView");
    // TabButton is nested in TabbarController, which its string does not show.
    registry.Register<Tessmark::TabbarController::TabButton>("TabButton");
    registry.Register<Tessmark::TabbarController>("TabbarController");
    registry.Register<Tessmark::Tabview>("Tabview");
    registry.Register<Tessmark::MainTabUnit>("MainTabUnit");
    registry.Register<MoneyUI>("MoneyUI");
}
