#pragma once
// The one tuning asset: the designers' central list of tuning values. Most components hold their
// own reference to the value assets they use; the fields read through GameData are saving, the
// first-time guidance and the few values the Parts name.

#include "data/PreferenceAsset.h"
#include "data/Variable.h"
#include "engine/content/Reflect.h"

#include <string>

namespace Orvelle::GameData {

class GameData : public engine::Asset {
public:
    // Level storage, animation configs and camera configs are typed as plain assets until their
    // own classes exist.
    engine::Asset* levelStorage() const { return m_LevelStorage.Get(); }

    engine::Ref<engine::Asset> m_LevelStorage;
    std::string gameName = "GameName";
    float gravityScaler = 1.0f;
    bool isSaveProgress = false;
    bool isInstructionOn = true;
    // Workers can be hired at the level's hire spots; off, the level is the player's business alone.
    bool isStaffHiringOn = false;

    // Player Settings
    engine::Ref<PPrefFloat> playerCleaningDuration;
    engine::Ref<FloatVariable> waitingForToiletPaperDuration;
    engine::Ref<engine::Asset> takingToiletPaperAnimationConfig;
    engine::Ref<FloatVariable> fillingToiletPaperDuration;
    engine::Ref<engine::Asset> fillingToiletPaperAnimationConfig;
    engine::Ref<engine::Asset> scaleUpToiletPaperStackAnimationConfig;
    engine::Ref<engine::Asset> scaleDownToiletPaperStackAnimationConfig;

    // Guest Settings
    engine::Ref<IntVariable> guestToiletPaperConsumeCount;
    engine::Ref<FloatVariable> guestMoveSpeed;
    engine::Ref<FloatVariable> guestUsingToiletDuration;
    engine::Ref<FloatVariable> vipFrequency; // fraction 0..1
    engine::Ref<FloatVariable> guestSpawnDelayTime;
    engine::Ref<engine::Asset> guestItemShowAnimationConfig;
    engine::Ref<engine::Asset> guestItemHideAnimationConfig;

    // Toilet Room Settings
    engine::Ref<engine::Asset> toiletDoorAnimationConfig;

    // Price Settings
    engine::Ref<IntVariable> roomPrice;
    engine::Ref<IntVariable> normalGuestPay;
    engine::Ref<IntVariable> vipGuestPay;
    engine::Ref<IntVariable> moneyUnitConvention;

    // FTUE Settings
    engine::Ref<PPrefBool> FTUEIsFirstTimeUser;
    engine::Ref<engine::Asset> FTUECameraConfig;
    engine::Ref<FloatVariable> FTUEFocusToiletRoomDelay;

    static void Reflect(engine::TypeBuilder<GameData>& t);
};

} // namespace Orvelle::GameData
