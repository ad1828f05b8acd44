#include "core/CoreTypes.h"

#include "core/AssetGUIDGenerator.h"
#include "core/GameReference.h"
#include "core/ObjectHolder.h"
#include "core/SaveableBehaviour.h"

// Reference asset types that designers may create from the catalog; nothing in the game reads them.
class TemplateObjectReference : public engine::Asset {};
class DataAssetReference : public engine::Asset {};

void RegisterCoreTypes(engine::TypeRegistry& registry) {
    registry.Register<Orvelle::GameData::GameData>("GameData");
    registry.Register<GameReference>("GameReference");
    registry.Register<ObjectHolder>("ObjectHolder");
    registry.Register<SaveableBehaviour>("SaveableBehaviour");
    registry.Register<IdleArcade::AssetGUIDGenerator>("AssetGUIDGenerator");
    registry.Register<TemplateObjectReference>("TemplateObjectReference");
    registry.Register<DataAssetReference>("DataAssetReference");
}
