#pragma once
// What steers a character: a wanted horizontal direction, unit length or zero (stand still), kept
// until the next call. The force-based character controller and the plain transform mover take it.

#include <glm/vec3.hpp>

class ICharacterMover {
public:
    virtual ~ICharacterMover() = default;
    virtual void SetMoveDirection(const glm::vec3& direction) = 0;
};
