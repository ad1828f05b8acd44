/*
 * Registers the settings asset and the two panel components under the names that content uses to
 * refer to them.
 */
#include "settings/SettingsTypes.h"

#include "engine/content/TypeRegistry.h"
#include "settings/GameSettings.h"
#include "settings/PauseMenu.h"
#include "settings/SettingRow.h"

void RegisterSettingsTypes(engine::TypeRegistry& registry) {
    registry.Register<GameSettings>("GameSettings");
    registry.Register<PauseMenu>("PauseMenu");
    registry.Register<SettingRow>("SettingRow");
}
