/*
 * Gives the core components and assets the string names the registry knows them by, and binds the
 * fields of the two singletons. The names are separate from the C++ identifiers, so renaming a
 * class leaves its registered name as it was.
 */
#include "core/CoreTypes.h"

#include "core/AssetGUIDGenerator.h"
#include "core/GameReference.h"
#include "core/ObjectHolder.h"
#include "core/SaveableBehaviour.h"
#include "engine/content/TypeRegistry.h"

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

// ReflectSingleton adds the three switches inherited from Singleton; only the data reference is
// this class's own.
void GameReference::Reflect(engine::TypeBuilder<GameReference>& t) {
    ReflectSingleton(t);
    t.Field("m_GameData", &GameReference::m_GameData);
}

// The base is Singleton<engine::Component>, but Derived is deduced from t, so the inherited
// switches are bound to ObjectHolder.
void ObjectHolder::Reflect(engine::TypeBuilder<ObjectHolder>& t) {
    ReflectSingleton(t);
}
