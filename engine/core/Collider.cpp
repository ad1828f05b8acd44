/*
 * Stores the trigger flag, notifying the collider only when it changes.
 */
#include "engine/core/Collider.h"

namespace engine {

void Collider::SetIsTrigger(bool trigger) {
    if (m_IsTrigger == trigger)
        return;
    m_IsTrigger = trigger;
    OnColliderChanged();
}

} // namespace engine
