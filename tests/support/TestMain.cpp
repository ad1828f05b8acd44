#include "GameTypes.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Random.h"
#include "engine/storage/Storage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    RegisterGameTypes(engine::TypeRegistry::Global());
    engine::Random::Seed(12345);
    // No test may ever read or write the user's real data directory, even one that forgets its own.
    test::TempDir dataDirectory("plumbrook-test-data");
    engine::ScopedStorage storage(dataDirectory.Path());
    return RUN_ALL_TESTS();
}
