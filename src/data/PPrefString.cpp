/*
 * Passes a text preference to and from the store unchanged.
 */
#include "data/PPrefString.h"

std::string PPrefString::Read(const engine::PreferenceStore& store) const { return store.GetString(key, defaultValue); }

void PPrefString::Write(engine::PreferenceStore& store, const std::string& value) { store.SetString(key, value); }
