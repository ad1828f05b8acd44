/*
 * A shared text asset that raises onValueChanged only when the characters differ.
 */
#pragma once

#include <string>

#include "data/Variable.h"

class StringVariable : public Variable<std::string> {};
