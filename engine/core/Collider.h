#pragma once
// The engine side of a collider: what contact hooks receive as "the other collider". The physics
// service derives its shapes from it (engine/physics/Colliders.h) and owns everything else about
// them; the core only needs the trigger flag and the object the collider sits on.

#include "engine/core/Component.h"

namespace engine {

class Collider : public Component {
public:
    // A trigger reports OnTrigger* contacts and pushes nothing; a solid collider reports OnCollision*.
    bool isTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger) {
        if (m_IsTrigger == trigger)
            return;
        m_IsTrigger = trigger;
        OnColliderChanged();
    }

protected:
    // Called when the trigger flag changes while the collider takes part in the world.
    virtual void OnColliderChanged() {}
    bool m_IsTrigger = false;
};

} // namespace engine
