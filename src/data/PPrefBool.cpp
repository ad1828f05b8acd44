/*
 * Encodes a bool preference as an integer; a stored 2 reads as false.
 */
#include "data/PPrefBool.h"

bool PPrefBool::Read(const engine::PreferenceStore& store) const { return store.GetInt(key, defaultValue ? 1 : 0) == 1; }

void PPrefBool::Write(engine::PreferenceStore& store, const bool& value) { store.SetInt(key, value ? 1 : 0); }
