/*
 * A variable asset holding a signed 32-bit integer.
 */
#pragma once

#include <cstdint>

#include "data/Variable.h"

class IntVariable : public Variable<int32_t> {};
