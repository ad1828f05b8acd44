/*
 * A shared vector asset that raises onValueChanged when at least one component differs.
 */
#pragma once

#include <glm/vec3.hpp>

#include "data/Variable.h"

class Vector3Variable : public Variable<glm::vec3> {};
