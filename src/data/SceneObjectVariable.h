#pragma once
// A shared reference to a scene object. Two values are equal when they name the same object, so
// assigning the object already held raises nothing; the value reads empty once the object is gone.

#include "data/Variable.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class SceneObjectVariable : public Variable<engine::Ref<engine::GameObject>> {};
