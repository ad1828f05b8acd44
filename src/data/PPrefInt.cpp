/*
 * Passes a 32-bit preference to and from the store without conversion or clamping.
 */
#include "data/PPrefInt.h"

int32_t PPrefInt::Read(const engine::PreferenceStore& store) const { return store.GetInt(key, defaultValue); }

void PPrefInt::Write(engine::PreferenceStore& store, const int32_t& value) { store.SetInt(key, value); }
