#pragma once
// What the routine tests share: a component to start routines on, and a local that notes when it
// is destroyed, which is how a test sees a routine's frame go.

#include "engine/core/Scene.h"

#include <string>
#include <vector>

namespace routine_test {

using Lines = std::vector<std::string>;

constexpr float kFrame = 0.25f;

class Host : public engine::Component {};

struct Sentinel {
    Lines* lines;
    std::string name;
    ~Sentinel() { lines->push_back(name + " gone"); }
};

} // namespace routine_test
