/*
 * A bool-valued variable asset with a class name of its own.
 */
#pragma once

#include "data/Variable.h"

class BoolVariable : public Variable<bool> {};
