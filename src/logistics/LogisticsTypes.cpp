#include "logistics/LogisticsTypes.h"

#include "engine/content/TypeRegistry.h"
#include "logistics/GridAssemblyLayoutGroup.h"
#include "logistics/PlayerBudgetManager.h"
#include "logistics/ToiletBudgetManager.h"
#include "logistics/ToiletPurchasable.h"
#include "logistics/WobbleStack.h"

void RegisterLogisticsTypes(engine::TypeRegistry& registry) {
    registry.Register<Vector3Int>("Vector3Int");
    registry.Register<GridAssemblyLayoutGroup>("GridAssemblyLayoutGroup");
    registry.Register<WobbleStack>("WobbleStack");
    registry.Register<PlayerBudgetManager>("PlayerBudgetManager");
    registry.Register<ToiletPurchasable>("ToiletPurchasable");
    registry.Register<ToiletBudgetManager>("ToiletBudgetManager");
}
