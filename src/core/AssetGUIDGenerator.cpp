/*
 * Makes random ids for authored objects and keeps the list of those in use. Instance finds the
 * shared list in the current content database, and GenerateID draws ids until one is not on that
 * list, then records it. RemoveID frees an id, which GenerateID does first when it replaces one.
 */
#include "core/AssetGUIDGenerator.h"

#include "engine/content/AssetDatabase.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <random>

namespace IdleArcade {

std::string MakeRandomGuid() {
    // Authoring ids must differ across machines and runs, so this does not use the seeded game generator.
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char kHex[] = "0123456789abcdef";
    uint64_t high = generator();
    uint64_t low = generator();
    high = (high & ~0xF000ull) | 0x4000ull;                      // version 4
    low = (low & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull; // RFC 4122 variant
    std::string text;
    text.reserve(36);
    // Writes count hex digits, highest first, from digit index from, where 0 is the lowest: from
    // 15 starts with a shift of 60 bits.
    auto emit = [&](uint64_t bits, int from, int count) {
        for (int i = 0; i < count; ++i)
            text.push_back(kHex[(bits >> (4 * (from - i))) & 0xF]);
    };
    emit(high, 15, 8);
    text.push_back('-');
    emit(high, 7, 4);
    text.push_back('-');
    // Digit 3 of high holds the version, so this group starts with 4.
    emit(high, 3, 4);
    text.push_back('-');
    emit(low, 15, 4);
    text.push_back('-');
    emit(low, 11, 12);
    return text;
}

AssetGUIDGenerator* AssetGUIDGenerator::Instance() {
    // The generator of the database it was found in: a run's database is its own.
    static engine::Ref<AssetGUIDGenerator> cached;
    static const engine::AssetDatabase* cachedFrom = nullptr;
    engine::AssetDatabase* database = engine::AssetDatabase::Current();
    if (AssetGUIDGenerator* instance = cached.Get(); instance && cachedFrom == database)
        return instance;
    cachedFrom = database;
    AssetGUIDGenerator* found =
        database ? database->LoadResource<AssetGUIDGenerator>("AssetGUIDGenerator") : nullptr;
    // A failed lookup leaves cached empty, so the next call searches and logs again.
    if (!found)
        engine::Log::Error(
            "resource 'AssetGUIDGenerator' is missing from the content; no asset id can be generated");
    cached = found;
    return found;
}

std::string AssetGUIDGenerator::GenerateID(const std::string& currentGUID, bool isNew) {
    if (!isNew)
        RemoveID(currentGUID);
    std::string guid;
    do {
        guid = MakeRandomGuid();
    } while (std::find(assetsGUID.begin(), assetsGUID.end(), guid) != assetsGUID.end());
    assetsGUID.push_back(guid);
    return guid;
}

void AssetGUIDGenerator::RemoveID(const std::string& guid) {
    auto it = std::find(assetsGUID.begin(), assetsGUID.end(), guid);
    // An id not on the list, such as an object's first empty one, changes nothing.
    if (it != assetsGUID.end())
        assetsGUID.erase(it);
}

void AssetGUIDGenerator::Reflect(engine::TypeBuilder<AssetGUIDGenerator>& t) {
    t.Field("assetsGUID", &AssetGUIDGenerator::assetsGUID);
}

} // namespace IdleArcade
