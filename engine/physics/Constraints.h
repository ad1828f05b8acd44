#pragma once
// Transform constraints: an object follows the weighted pose of source transforms without being
// their child. They are evaluated once per frame after the fixed steps (so after the physics step)
// and before everything else of the update, so an object that follows a body shows the body's
// newest pose in the same frame, and before LateUpdate.
//
// ParentConstraint follows position and rotation, each source at its own offset in the source's
// local space (as if the object were the source's child). PositionConstraint follows the weighted
// mean of the source positions plus one offset, on the axes it is not told to leave alone. Sources
// whose transform is gone are skipped; with no live source of positive weight nothing moves. A
// constraint with weight w between 0 and 1 moves w of the way from the object's pose at rest
// (where it was when the constraint was switched on) to the constrained pose.

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace engine {

struct ConstraintSource {
    Ref<Transform> sourceTransform;
    float weight = 1.0f;
    static void Reflect(TypeBuilder<ConstraintSource>& t);
};

// Order of the update phase in which constraints run: before any game component.
constexpr int kConstraintExecutionOrder = -30000;

class ParentConstraint : public Component {
public:
    static constexpr int kExecutionOrder = kConstraintExecutionOrder;

    // With keepOffset the object keeps its present placement relative to the source, else it takes
    // the source's pose exactly. Returns the source's index.
    size_t AddSource(Transform& source, float weight = 1.0f, bool keepOffset = false);
    void RemoveSource(size_t index);
    size_t sourceCount() const { return m_Sources.size(); }
    const ConstraintSource& GetSource(size_t index) const { return m_Sources[index]; }
    void SetSourceWeight(size_t index, float weight);
    glm::vec3 GetTranslationOffset(size_t index) const { return m_TranslationOffsets[index]; }
    void SetTranslationOffset(size_t index, const glm::vec3& offset);
    glm::quat GetRotationOffset(size_t index) const { return m_RotationOffsets[index]; }
    void SetRotationOffset(size_t index, const glm::quat& offset);

    bool constraintActive() const { return m_ConstraintActive; }
    // Switching on takes the object's present pose as its pose at rest.
    void SetConstraintActive(bool active);
    float weight() const { return m_Weight; }
    void SetWeight(float weight);

    // Applies the constraint now (also run by the frame, see above).
    void Evaluate();
    void OnUpdate() override { Evaluate(); }

    static void Reflect(TypeBuilder<ParentConstraint>& t);

private:
    std::vector<ConstraintSource> m_Sources;
    std::vector<glm::vec3> m_TranslationOffsets;
    std::vector<glm::quat> m_RotationOffsets;
    bool m_ConstraintActive = true;
    float m_Weight = 1.0f;
    glm::vec3 m_TranslationAtRest{0.0f};
    glm::quat m_RotationAtRest{1.0f, 0.0f, 0.0f, 0.0f};
};

class PositionConstraint : public Component {
public:
    static constexpr int kExecutionOrder = kConstraintExecutionOrder;

    size_t AddSource(Transform& source, float weight = 1.0f);
    void RemoveSource(size_t index);
    size_t sourceCount() const { return m_Sources.size(); }
    const ConstraintSource& GetSource(size_t index) const { return m_Sources[index]; }
    void SetSourceWeight(size_t index, float weight);
    // World space, added to the weighted source position.
    const glm::vec3& translationOffset() const { return m_TranslationOffset; }
    void SetTranslationOffset(const glm::vec3& offset) { m_TranslationOffset = offset; }
    // Axes that follow the sources (true) or keep their value at rest (false).
    const glm::bvec3& translationAxis() const { return m_TranslationAxis; }
    void SetTranslationAxis(const glm::bvec3& axes) { m_TranslationAxis = axes; }
    // Sets translationOffset so that the object stays where it is now.
    void KeepCurrentOffset();

    bool constraintActive() const { return m_ConstraintActive; }
    void SetConstraintActive(bool active);
    float weight() const { return m_Weight; }
    void SetWeight(float weight);

    void Evaluate();
    void OnUpdate() override { Evaluate(); }

    static void Reflect(TypeBuilder<PositionConstraint>& t);

private:
    bool WeightedSourcePosition(glm::vec3& out) const;

    std::vector<ConstraintSource> m_Sources;
    glm::vec3 m_TranslationOffset{0.0f};
    glm::bvec3 m_TranslationAxis{true, true, true};
    bool m_ConstraintActive = true;
    float m_Weight = 1.0f;
    glm::vec3 m_TranslationAtRest{0.0f};
};

} // namespace engine
