/*
 * Computes a pose from weighted source transforms and writes it to the constraint's own transform.
 * Evaluate skips sources that are gone or have no usable weight, averages the others, and blends
 * from the rest pose when the constraint's weight is below 1. The rest pose is captured when
 * SetConstraintActive switches from off to on. ParentConstraint keeps its sources and their two
 * offset lists in parallel, matched by index.
 */
#include "engine/physics/Constraints.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// A NaN or infinite weight counts as 0, so a bad source drops out instead of spoiling the sum;
// std::clamp alone would let NaN through.
float SafeWeight(float weight) {
    return std::isfinite(weight) ? std::clamp(weight, 0.0f, 1.0f) : 0.0f;
}

} // namespace

void ConstraintSource::Reflect(TypeBuilder<ConstraintSource>& t) {
    t.Field("sourceTransform", &ConstraintSource::sourceTransform).Field("weight", &ConstraintSource::weight);
}

// ---------------------------------------------------------------------------------------------
// ParentConstraint

size_t ParentConstraint::AddSource(Transform& source, float weight, bool keepOffset) {
    m_Sources.push_back({Ref<Transform>(source), weight});
    glm::vec3 translation(0.0f);
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    // The offsets are the object's pose seen from the source, so Evaluate, which applies the
    // source's pose to them, gives the present pose back. With the source turned 90 degrees and
    // the object 120 about the same axis, the rotation offset is 30.
    if (keepOffset) {
        translation = source.InverseTransformPoint(transform().position());
        rotation = glm::inverse(source.rotation()) * transform().rotation();
    }
    m_TranslationOffsets.push_back(translation);
    m_RotationOffsets.push_back(rotation);
    return m_Sources.size() - 1;
}

void ParentConstraint::RemoveSource(size_t index) {
    if (index >= m_Sources.size())
        return;
    const auto at = static_cast<std::ptrdiff_t>(index);
    // Erasing moves later sources down by one, so indices that AddSource returned for them no
    // longer fit.
    m_Sources.erase(m_Sources.begin() + at);
    m_TranslationOffsets.erase(m_TranslationOffsets.begin() + at);
    m_RotationOffsets.erase(m_RotationOffsets.begin() + at);
}

void ParentConstraint::SetSourceWeight(size_t index, float weight) {
    if (index < m_Sources.size())
        m_Sources[index].weight = weight;
}

void ParentConstraint::SetTranslationOffset(size_t index, const glm::vec3& offset) {
    if (index < m_TranslationOffsets.size())
        m_TranslationOffsets[index] = offset;
}

void ParentConstraint::SetRotationOffset(size_t index, const glm::quat& offset) {
    // Kept at unit length, since Evaluate multiplies it into a rotation and compares and sums the
    // results.
    if (index < m_RotationOffsets.size())
        m_RotationOffsets[index] = glm::normalize(offset);
}

void ParentConstraint::SetConstraintActive(bool active) {
    // Only the step from off to on captures the pose; calling this again while active keeps the
    // old one, not a pose the constraint itself produced.
    if (active && !m_ConstraintActive) {
        m_TranslationAtRest = transform().position();
        m_RotationAtRest = transform().rotation();
    }
    m_ConstraintActive = active;
}

void ParentConstraint::SetWeight(float weight) {
    m_Weight = weight;
}

void ParentConstraint::Evaluate() {
    if (!m_ConstraintActive)
        return;
    // Offsets read from content may be fewer than the sources; missing ones are zero.
    m_TranslationOffsets.resize(m_Sources.size(), glm::vec3(0.0f));
    // Resizing also cuts surplus offsets, so the loop can index all three lists with i.
    m_RotationOffsets.resize(m_Sources.size(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    float total = 0.0f;
    glm::vec3 position(0.0f);
    glm::vec4 rotation(0.0f);
    glm::quat first(1.0f, 0.0f, 0.0f, 0.0f);
    bool any = false;
    for (size_t i = 0; i < m_Sources.size(); ++i) {
        const Transform* source = m_Sources[i].sourceTransform.Get();
        const float w = SafeWeight(m_Sources[i].weight);
        if (!source || w <= 0.0f)
            continue;
        glm::quat q = source->rotation() * m_RotationOffsets[i];
        // The reference is the first source that contributes, which need not be source 0.
        if (!any)
            first = q;
        // Quaternions q and -q are one rotation; blend them on the same side.
        if (glm::dot(q, first) < 0.0f)
            q = -q;
        position += source->TransformPoint(m_TranslationOffsets[i]) * w;
        rotation += glm::vec4(q.x, q.y, q.z, q.w) * w;
        total += w;
        any = true;
    }
    if (!any)
        return;
    // total is above 0 here because only positive weights were added. Sources at x = 0 with weight
    // 1 and x = 3 with weight 0.5 sum to 1.5, and 1.5 / 1.5 gives x = 1.
    position /= total;
    // The vec4 holds w last, while the glm::quat constructor takes it first. Normalizing removes
    // the scale of the weights, so no division by total is needed.
    glm::quat blended = glm::normalize(glm::quat(rotation.w, rotation.x, rotation.y, rotation.z));
    const float weight = SafeWeight(m_Weight);
    // Weight 0 holds the object at its rest pose rather than leaving it free. With rest x = 2,
    // target x = 10 and weight 0.25, x becomes 4.
    if (weight < 1.0f) {
        position = glm::mix(m_TranslationAtRest, position, weight);
        blended = glm::slerp(m_RotationAtRest, blended, weight);
    }
    Transform& own = transform();
    own.SetPosition(position);
    own.SetRotation(blended);
}

void ParentConstraint::Reflect(TypeBuilder<ParentConstraint>& t) {
    t.Field("m_Sources", &ParentConstraint::m_Sources)
        .Field("m_TranslationOffsets", &ParentConstraint::m_TranslationOffsets)
        .Field("m_RotationOffsets", &ParentConstraint::m_RotationOffsets)
        .Field("m_Active", &ParentConstraint::m_ConstraintActive)
        .Field("m_Weight", &ParentConstraint::m_Weight)
        .Field("m_TranslationAtRest", &ParentConstraint::m_TranslationAtRest)
        .Field("m_RotationAtRest", &ParentConstraint::m_RotationAtRest);
}

// ---------------------------------------------------------------------------------------------
// PositionConstraint

size_t PositionConstraint::AddSource(Transform& source, float weight) {
    m_Sources.push_back({Ref<Transform>(source), weight});
    return m_Sources.size() - 1;
}

void PositionConstraint::RemoveSource(size_t index) {
    if (index < m_Sources.size())
        m_Sources.erase(m_Sources.begin() + static_cast<std::ptrdiff_t>(index));
}

void PositionConstraint::SetSourceWeight(size_t index, float weight) {
    if (index < m_Sources.size())
        m_Sources[index].weight = weight;
}

// Returns the mean of the live sources weighted by their clamped weights. Returns false and leaves
// out untouched when no source counts, which also avoids a division by zero.
bool PositionConstraint::WeightedSourcePosition(glm::vec3& out) const {
    float total = 0.0f;
    glm::vec3 sum(0.0f);
    for (const ConstraintSource& source : m_Sources) {
        const Transform* t = source.sourceTransform.Get();
        const float w = SafeWeight(source.weight);
        if (!t || w <= 0.0f)
            continue;
        sum += t->position() * w;
        total += w;
    }
    if (total <= 0.0f)
        return false;
    out = sum / total;
    return true;
}

void PositionConstraint::KeepCurrentOffset() {
    glm::vec3 sources;
    // Evaluate adds this offset to the same mean, so at full weight the object stays put. With no
    // usable source the old offset is kept.
    if (WeightedSourcePosition(sources))
        m_TranslationOffset = transform().position() - sources;
}

void PositionConstraint::SetConstraintActive(bool active) {
    if (active && !m_ConstraintActive)
        m_TranslationAtRest = transform().position();
    m_ConstraintActive = active;
}

void PositionConstraint::SetWeight(float weight) {
    m_Weight = weight;
}

void PositionConstraint::Evaluate() {
    glm::vec3 target;
    // target has no value until WeightedSourcePosition returns true, so it must not be read before
    // this check.
    if (!m_ConstraintActive || !WeightedSourcePosition(target))
        return;
    target += m_TranslationOffset;
    const float weight = SafeWeight(m_Weight);
    Transform& own = transform();
    glm::vec3 position = own.position();
    // An axis that is switched off keeps the object's current value, so other code can still move
    // it there; m_TranslationAtRest matters only on followed axes. With rest 0, target 10 and
    // weight 0.5, a followed axis gets 5.
    for (int axis = 0; axis < 3; ++axis)
        position[axis] = m_TranslationAxis[axis] ? glm::mix(m_TranslationAtRest[axis], target[axis], weight)
                                                 : position[axis];
    own.SetPosition(position);
}

void PositionConstraint::Reflect(TypeBuilder<PositionConstraint>& t) {
    t.Field("m_Sources", &PositionConstraint::m_Sources)
        .Field("m_TranslationOffset", &PositionConstraint::m_TranslationOffset)
        .Field("m_Active", &PositionConstraint::m_ConstraintActive)
        .Field("m_Weight", &PositionConstraint::m_Weight)
        .Field("m_TranslationAtRest", &PositionConstraint::m_TranslationAtRest);
}

} // namespace engine
