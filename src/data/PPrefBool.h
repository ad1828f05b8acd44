#pragma once
// Stored as the integer 1 (true) or 0 (false); only a stored 1 reads as true.

#include "data/PreferenceAsset.h"

class PPrefBool : public PreferenceAsset<bool> {
protected:
    bool Read(const engine::PreferenceStore& store) const override;
    void Write(engine::PreferenceStore& store, const bool& value) override;
};
