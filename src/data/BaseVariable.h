#pragma once
// Common base of every observable variable asset, so content and tools can treat them alike.

#include "engine/content/Asset.h"

class BaseVariable : public engine::Asset {
public:
    ~BaseVariable() override = 0;
};

inline BaseVariable::~BaseVariable() = default;
