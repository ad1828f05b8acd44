#include "flow/FlowTypes.h"

#include "flow/DerivedLevelController.h"
#include "flow/LevelStorage.h"
#include "flow/RoutineRunner.h"

void RegisterFlowTypes(engine::TypeRegistry& registry) {
    using namespace Tessmark;
    registry.Register<RoutineRunner>("RoutineRunner");
    registry.Register<LevelAsset>("LevelAsset");
    registry.Register<TemplateBasedLevelAsset, LevelAsset>("TemplateBasedLevelAsset");
    registry.Register<LevelStorage>("LevelStorage");
    registry.Register<LevelController>("LevelController");
    registry.Register<DerivedLevelController, LevelController>("DerivedLevelController")
        .template MethodWithArgument<&DerivedLevelController::TriggerWinLevel, float>("TriggerWinLevel")
        .template MethodWithArgument<&DerivedLevelController::TriggerLoseLevel, float>("TriggerLoseLevel");
    registry.Register<StateGameController>("StateGameController");
}
