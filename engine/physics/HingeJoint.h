#pragma once
// A hinge between the Rigidbody on its own object and a connected body (none: the world). The
// anchor and axis are in the own body's local space; the connected anchor is in the connected
// body's local space (world space without one). With autoConfigureConnectedAnchor the connected
// anchor is computed when the joint links, so it starts satisfied. Linked bodies do not collide.
//
// Re-linking at run time (a new connected body or anchor) rebuilds only this joint and keeps the
// bodies' motion, so a chain re-linked roll by roll stays calm. Limits are in degrees; only min and
// max act on the hinge, the other limit settings are kept as data. A connected body that is gone
// (or not in the world) links to nothing, logged once with the object's name.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"

#include <glm/glm.hpp>
#include <string>

namespace engine {

class Rigidbody;

struct JointLimits {
    float min = 0.0f; // degrees
    float max = 0.0f;
    float bounciness = 0.0f;
    float bounceMinVelocity = 0.2f;
    float contactDistance = 0.0f;
    static void Reflect(TypeBuilder<JointLimits>& t);
};

class HingeJoint : public Component {
public:
    Rigidbody* connectedBody() const { return m_ConnectedBody.Get(); }
    void SetConnectedBody(Rigidbody* body);
    const glm::vec3& anchor() const { return m_Anchor; }
    void SetAnchor(const glm::vec3& anchor);
    const glm::vec3& connectedAnchor() const { return m_ConnectedAnchor; }
    // Also switches autoConfigureConnectedAnchor off, as setting it by hand means it.
    void SetConnectedAnchor(const glm::vec3& anchor);
    // A connected body, connected anchor and limits in one re-link (the setters re-link once each).
    // When body and anchor are the ones already linked only the limits change: the joint keeps its
    // link, and with it the angle it counts from.
    void Connect(Rigidbody* body, const glm::vec3& connectedAnchor, const JointLimits& limits);
    bool autoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    void SetAutoConfigureConnectedAnchor(bool automatic);
    const glm::vec3& axis() const { return m_Axis; }
    void SetAxis(const glm::vec3& axis);
    const JointLimits& limits() const { return m_Limits; }
    void SetLimits(const JointLimits& limits);
    bool useLimits() const { return m_UseLimits; }
    void SetUseLimits(bool use);
    // Solver passes for this joint each step; 0 keeps the world's ten. A long chain hanging on a
    // moving body needs more to stay together through hard turns.
    int solverIterations() const { return m_SolverIterations; }
    void SetSolverIterations(int iterations);
    // The hinge angle in degrees, 0 where the joint was linked.
    float angle() const;
    bool isLinked() const { return m_handle.valid(); }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<HingeJoint>& t);

private:
    friend struct PhysicsWorldAccess;
    friend struct PhysicsWorld::Impl;
    void Relink();
    void ReportOnce(const std::string& problem);

    Ref<Rigidbody> m_ConnectedBody;
    glm::vec3 m_Anchor{0.0f};
    glm::vec3 m_ConnectedAnchor{0.0f};
    bool m_AutoConfigureConnectedAnchor = true;
    glm::vec3 m_Axis{1.0f, 0.0f, 0.0f};
    JointLimits m_Limits;
    bool m_UseLimits = false;
    int m_SolverIterations = 0;
    PhysicsHandle m_handle;
    bool m_reported = false;
};

} // namespace engine
