#include "core/CoreTypes.h"

#include "core/AssetGUIDGenerator.h"
#include "core/AssetReferences.h"
#include "core/GameReference.h"
#include "core/ObjectHolder.h"
#include "core/SaveableBehaviour.h"

void RegisterCoreTypes(engine::TypeRegistry& registry) {
    registry.Register<Orvelle::GameData::GameData>("GameData");
    registry.Register<GameReference>("GameReference");
    registry.Register<ObjectHolder>("ObjectHolder");
    registry.Register<SaveableBehaviour>("SaveableBehaviour");
    registry.Register<IdleArcade::AssetGUIDGenerator>("AssetGUIDGenerator");
    registry.Register<TemplateObjectReference>("TemplateObjectReference");
    registry.Register<DataAssetReference>("DataAssetReference");
}
