#pragma once
// Common base of every range asset (a pair of bounds that maps values to fractions).

#include "engine/content/Asset.h"

class BaseRangeVariable : public engine::Asset {
public:
    ~BaseRangeVariable() override = 0;
};

inline BaseRangeVariable::~BaseRangeVariable() = default;
