#include <gtest/gtest.h>

#include "GameTypes.h"
#include "engine/core/Random.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    RegisterGameTypes(engine::TypeRegistry::Global());
    engine::Random::Seed(12345);
    return RUN_ALL_TESTS();
}
