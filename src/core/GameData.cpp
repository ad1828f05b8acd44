/*
 * Ties the tuning asset's data members to text keys, so that the reflection builder can reach them
 * by name. It only describes the fields: the starting values are the member initialisers in the
 * class, and no value is read or checked here.
 */
#include "core/GameData.h"

#include "engine/content/TypeRegistry.h"

namespace Orvelle::GameData {

// Each key is a string separate from its member pointer. The compiler catches a renamed member in
// the pointer but not in the key, so the two must be kept in step by hand.
void GameData::Reflect(engine::TypeBuilder<GameData>& t) {
    // One chain covers every data member of the class, in declaration order. A member added to the
    // class needs its own entry here, since nothing else in this function would make it known to
    // the builder.
    t.Field("m_LevelStorage", &GameData::m_LevelStorage)
        .Field("gameName", &GameData::gameName)
        .Field("gravityScaler", &GameData::gravityScaler)
        .Field("isSaveProgress", &GameData::isSaveProgress)
        .Field("isInstructionOn", &GameData::isInstructionOn)
        .Field("isStaffHiringOn", &GameData::isStaffHiringOn)
        .Field("playerCleaningDuration", &GameData::playerCleaningDuration)
        .Field("waitingForToiletPaperDuration", &GameData::waitingForToiletPaperDuration)
        .Field("takingToiletPaperAnimationConfig", &GameData::takingToiletPaperAnimationConfig)
        .Field("fillingToiletPaperDuration", &GameData::fillingToiletPaperDuration)
        .Field("fillingToiletPaperAnimationConfig", &GameData::fillingToiletPaperAnimationConfig)
        .Field("scaleUpToiletPaperStackAnimationConfig", &GameData::scaleUpToiletPaperStackAnimationConfig)
        .Field("scaleDownToiletPaperStackAnimationConfig",
               &GameData::scaleDownToiletPaperStackAnimationConfig)
        .Field("guestToiletPaperConsumeCount", &GameData::guestToiletPaperConsumeCount)
        .Field("guestMoveSpeed", &GameData::guestMoveSpeed)
        .Field("guestUsingToiletDuration", &GameData::guestUsingToiletDuration)
        .Field("vipFrequency", &GameData::vipFrequency)
        .Field("guestSpawnDelayTime", &GameData::guestSpawnDelayTime)
        .Field("guestItemShowAnimationConfig", &GameData::guestItemShowAnimationConfig)
        .Field("guestItemHideAnimationConfig", &GameData::guestItemHideAnimationConfig)
        .Field("toiletDoorAnimationConfig", &GameData::toiletDoorAnimationConfig)
        .Field("roomPrice", &GameData::roomPrice)
        .Field("normalGuestPay", &GameData::normalGuestPay)
        .Field("vipGuestPay", &GameData::vipGuestPay)
        .Field("moneyUnitConvention", &GameData::moneyUnitConvention)
        .Field("FTUEIsFirstTimeUser", &GameData::FTUEIsFirstTimeUser)
        .Field("FTUECameraConfig", &GameData::FTUECameraConfig)
        .Field("FTUEFocusToiletRoomDelay", &GameData::FTUEFocusToiletRoomDelay);
}

} // namespace Orvelle::GameData
