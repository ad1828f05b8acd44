#pragma once
// The arithmetic every holder of money shares: the player's budget and the rooms' fee piles.

#include <cstdint>

namespace MoneyRules {

// The amount one bill stands for: the game data's money unit, where a unit of 0 or less (which
// would divide by zero) counts as 1.
int MoneyUnit();

// a + b held to the int range. `saturated` tells whether the sum had to be cut, so the holder can
// say so once.
int32_t SaturatingAdd(int32_t a, int32_t b, bool& saturated);

} // namespace MoneyRules
