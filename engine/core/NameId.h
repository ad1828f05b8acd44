#pragma once
// Small integer ids for names that are looked up often (shader properties, animator parameters):
// the same name always gives the same id within a run.

#include <string_view>

namespace engine {
int NameToId(std::string_view name);
} // namespace engine
