/*
 * A preference asset for text; setting an equal string still raises the change event.
 */
#pragma once

#include <string>

#include "data/PreferenceAsset.h"

class PPrefString : public PreferenceAsset<std::string> {
protected:
    std::string Read(const engine::PreferenceStore& store) const override;
    void Write(engine::PreferenceStore& store, const std::string& value) override;
};
