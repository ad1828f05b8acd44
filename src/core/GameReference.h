#pragma once
// The scene-wide handle on the tuning data: game code reaches GameData as
// GameReference::Instance()->gameData().

#include "core/GameData.h"
#include "core/Singleton.h"

class GameReference : public Singleton<GameReference> {
public:
    Orvelle::GameData::GameData* gameData() const { return m_GameData.Get(); }

    static void Reflect(engine::TypeBuilder<GameReference>& t);

private:
    engine::Ref<Orvelle::GameData::GameData> m_GameData;
};
