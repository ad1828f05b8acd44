#pragma once
// A paper roll: its body, and the hinge it hangs on in the carried stack (plain rolls, handed to
// rooms, have none).

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"

class ToiletPaper : public engine::Component {
public:
    engine::Rigidbody* rigidbody() const { return m_Rigidbody.Get(); }
    engine::HingeJoint* hingeJoint() const { return m_HingeJoint.Get(); }

    static void Reflect(engine::TypeBuilder<ToiletPaper>& t);

private:
    engine::Ref<engine::Rigidbody> m_Rigidbody;
    engine::Ref<engine::HingeJoint> m_HingeJoint;
};
