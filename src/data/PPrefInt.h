/*
 * A preference asset for 32-bit integers; it keeps the base's rule of raising on every Set.
 */
#pragma once

#include <cstdint>

#include "data/PreferenceAsset.h"

class PPrefInt : public PreferenceAsset<int32_t> {
protected:
    int32_t Read(const engine::PreferenceStore& store) const override;
    void Write(engine::PreferenceStore& store, const int32_t& value) override;
};
