/*
 * Passes a float preference straight to and from the store, and decides when a change is
 * announced.
 */
#include "data/PPrefFloat.h"

float PPrefFloat::Read(const engine::PreferenceStore& store) const { return store.GetFloat(key, defaultValue); }

void PPrefFloat::Write(engine::PreferenceStore& store, const float& value) { store.SetFloat(key, value); }

// Exact comparison: 0.0 to -0.0 raises nothing, although Set has already written it.
bool PPrefFloat::ShouldRaise(const float& oldValue, const float& newValue) const { return oldValue != newValue; }
