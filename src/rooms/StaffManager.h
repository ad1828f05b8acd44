#pragma once
// The place where the staff of the business will be managed; the level carries it, it does
// nothing yet.

#include "engine/core/Component.h"

class StaffManager : public engine::Component {};
