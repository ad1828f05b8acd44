/*
 * Supplies the store access behind the preference assets' Get and Set. Set calls Read for the old
 * value, then Write, then ShouldRaise, so a handler that reads the asset sees the new value.
 */
#include "data/PreferenceAsset.h"

bool PPrefBool::Read(const engine::PreferenceStore& store) const {
    // The default is encoded like a stored value, so an absent key with a true default gives 1 and
    // reads as true.
    return store.GetInt(key, defaultValue ? 1 : 0) == 1;
}
void PPrefBool::Write(engine::PreferenceStore& store, const bool& value) {
    store.SetInt(key, value ? 1 : 0);
}

int32_t PPrefInt::Read(const engine::PreferenceStore& store) const {
    return store.GetInt(key, defaultValue);
}
void PPrefInt::Write(engine::PreferenceStore& store, const int32_t& value) {
    store.SetInt(key, value);
}

float PPrefFloat::Read(const engine::PreferenceStore& store) const {
    return store.GetFloat(key, defaultValue);
}
void PPrefFloat::Write(engine::PreferenceStore& store, const float& value) {
    store.SetFloat(key, value);
}
bool PPrefFloat::ShouldRaise(const float& oldValue, const float& newValue) const {
    // NaN differs even from itself, so setting NaN over NaN still raises.
    return oldValue != newValue;
}

std::string PPrefString::Read(const engine::PreferenceStore& store) const {
    return store.GetString(key, defaultValue);
}
void PPrefString::Write(engine::PreferenceStore& store, const std::string& value) {
    store.SetString(key, value);
}
