/*
 * Reads and writes typed values in the shared preference store, calling the key function, and for
 * reads the default function, on each access.
 */
#include "data/PlayerPrefPersistent.h"

#include "engine/storage/PreferenceStore.h"
#include "engine/storage/Storage.h"

namespace Tessmark {

int32_t PlayerPrefPersistent::Int::GetValue() const {
    // The default is evaluated even when the key exists, so a default function that throws makes
    // the read fail either way.
    return engine::Preferences().GetInt(getKey(), getDefaultValue());
}
void PlayerPrefPersistent::Int::SetValue(const int32_t& value) {
    engine::Preferences().SetInt(getKey(), value);
}

float PlayerPrefPersistent::Float::GetValue() const {
    return engine::Preferences().GetFloat(getKey(), getDefaultValue());
}
void PlayerPrefPersistent::Float::SetValue(const float& value) {
    engine::Preferences().SetFloat(getKey(), value);
}

std::string PlayerPrefPersistent::String::GetValue() const {
    return engine::Preferences().GetString(getKey(), getDefaultValue());
}
void PlayerPrefPersistent::String::SetValue(const std::string& value) {
    engine::Preferences().SetString(getKey(), value);
}

bool PlayerPrefPersistent::Boolean::GetValue() const {
    // The default takes the same integer form as a stored value. A stored 2 is true here, whereas
    // PPrefBool reads it as false.
    return engine::Preferences().GetInt(getKey(), getDefaultValue() ? 1 : 0) != 0;
}
void PlayerPrefPersistent::Boolean::SetValue(const bool& value) {
    engine::Preferences().SetInt(getKey(), value ? 1 : 0);
}

} // namespace Tessmark
