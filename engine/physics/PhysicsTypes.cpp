/*
 * Ties the physics component types to the names they are registered under, giving the four
 * collider shapes PhysicsCollider as their base, and routes one section of the project file to the
 * collision layers.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/content/TypeRegistry.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/CollisionLayers.h"
#include "engine/physics/Constraints.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void RegisterPhysicsTypes(TypeRegistry& registry) {
    registry.Register<Rigidbody>("Rigidbody");
    registry.Register<PhysicsCollider>("Collider");
    registry.Register<BoxCollider, PhysicsCollider>("BoxCollider");
    registry.Register<SphereCollider, PhysicsCollider>("SphereCollider");
    registry.Register<CapsuleCollider, PhysicsCollider>("CapsuleCollider");
    registry.Register<MeshCollider, PhysicsCollider>("MeshCollider");
    registry.Register<JointLimits>("JointLimits");
    registry.Register<HingeJoint>("HingeJoint");
    registry.Register<ConstraintSource>("ConstraintSource");
    registry.Register<ParentConstraint>("ParentConstraint");
    registry.Register<PositionConstraint>("PositionConstraint");
    // The handler fills the global CollisionLayers, the same object PairFilter asks about each
    // pair, so one matrix applies to the physics worlds of all scenes.
    registry.RegisterProjectSection("collisionMatrix", [](const Json& matrix, const auto& fail) {
        CollisionLayers::Global().ReadProject(matrix, fail);
    });
}

} // namespace engine
