#pragma once
// Hands out the ids of saveable objects while content is authored, and remembers every id it gave
// out so none is given twice. Stored among the resources as "AssetGUIDGenerator".

#include "engine/content/Asset.h"
#include "engine/content/Reflect.h"

#include <string>
#include <vector>

namespace IdleArcade {

class AssetGUIDGenerator : public engine::Asset {
public:
    std::vector<std::string> assetsGUID;

    // The loaded resource; null (with one error line) when the content has none.
    static AssetGUIDGenerator* Instance();

    // A fresh id not in assetsGUID; with isNew false the current id is released first.
    std::string GenerateID(const std::string& currentGUID, bool isNew);
    void RemoveID(const std::string& guid);
    void ClearAllGUIDs() { assetsGUID.clear(); }

    static void Reflect(engine::TypeBuilder<AssetGUIDGenerator>& t);
};

// A random GUID in its 36-character hyphenated lower-case form.
std::string MakeRandomGuid();

} // namespace IdleArcade
