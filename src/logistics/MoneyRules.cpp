/*
 * Reads the money unit, falling back to 1 when any step towards it is missing, and adds amounts in
 * 64 bits before clamping.
 */
#include "logistics/MoneyRules.h"

#include "core/GameReference.h"

#include <algorithm>
#include <limits>

namespace MoneyRules {

int MoneyUnit() {
    GameReference* reference = GameReference::Instance();
    const IntVariable* unit =
        reference && reference->gameData() ? reference->gameData()->moneyUnitConvention.Get() : nullptr;
    return unit && unit->Value() > 0 ? unit->Value() : 1;
}

// For 2147483000 + 1000 the wide sum 2147484000 is held to 2147483647 and saturated becomes true.
int32_t SaturatingAdd(int32_t a, int32_t b, bool& saturated) {
    const int64_t sum = int64_t{a} + b;
    const int64_t held =
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    saturated = held != sum;
    return static_cast<int32_t>(held);
}

} // namespace MoneyRules
