#pragma once
// A data asset: shared, authored data owned by the AssetDatabase for the whole run. Game code holds
// plain pointers or Refs to assets; nothing writes an asset back to its file at run time.

#include "engine/core/Object.h"

namespace engine {

class Asset : public Object {
public:
    // Runs once per load, after every asset of the content folder has been built and had its fields
    // read, and before any component is created.
    virtual void OnAfterLoad() {}
    // Runs before the content tool writes the asset's fields back to its file.
    virtual void OnBeforeStore() {}
};

} // namespace engine
