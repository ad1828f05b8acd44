#pragma once
// Unlike the other preferences, Set raises only when the value changed (a NaN always counts as a
// change).

#include "data/PreferenceAsset.h"

class PPrefFloat : public PreferenceAsset<float> {
protected:
    float Read(const engine::PreferenceStore& store) const override;
    void Write(engine::PreferenceStore& store, const float& value) override;
    bool ShouldRaise(const float& oldValue, const float& newValue) const override;
};
