#pragma once
// Reports the start of play and every room purchase to analytics as level events: the first
// purchase is level 0 achieved, the next level 1, and so on, counted in a preference so the count
// goes on across launches. Purchases are counted even without an analytics manager.

#include "data/PreferenceAsset.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class PlumbrookAnalyticsEmitter : public engine::Component {
public:
    void OnUnlockNewToilet();

    void OnCreate() override;
    void OnStart() override;

    static void Reflect(engine::TypeBuilder<PlumbrookAnalyticsEmitter>& t);

private:
    engine::Ref<PPrefInt> m_UnlockedToiletProgress;
};
