/*
 * Ties the logistics types to the names the type registry knows them by, and describes
 * ToiletPaper's two fields, its body and its hinge joint, to the type builder.
 */
#include "logistics/LogisticsTypes.h"

#include "engine/content/TypeRegistry.h"
#include "logistics/GridAssemblyLayoutGroup.h"
#include "logistics/PlayerBudgetManager.h"
#include "logistics/PlayerToiletPaperStackManager.h"
#include "logistics/ToiletBudgetManager.h"
#include "logistics/ToiletPaper.h"
#include "logistics/ToiletPaperDesk.h"
#include "logistics/ToiletPurchasable.h"
#include "logistics/WobbleStack.h"

void ToiletPaper::Reflect(engine::TypeBuilder<ToiletPaper>& t) {
    t.Field("m_Rigidbody", &ToiletPaper::m_Rigidbody).Field("m_HingeJoint", &ToiletPaper::m_HingeJoint);
}

// Vector3Int is a plain value rather than a component; it is registered with the components
// because GridAssemblyLayoutGroup holds its grid size as one.
void RegisterLogisticsTypes(engine::TypeRegistry& registry) {
    registry.Register<Vector3Int>("Vector3Int");
    registry.Register<GridAssemblyLayoutGroup>("GridAssemblyLayoutGroup");
    registry.Register<WobbleStack>("WobbleStack");
    registry.Register<PlayerBudgetManager>("PlayerBudgetManager");
    registry.Register<ToiletPurchasable>("ToiletPurchasable");
    registry.Register<ToiletPaper>("ToiletPaper");
    registry.Register<ToiletPaperDesk>("ToiletPaperDesk");
    registry.Register<PlayerToiletPaperStackManager>("PlayerToiletPaperStackManager");
    registry.Register<ToiletBudgetManager>("ToiletBudgetManager");
}
