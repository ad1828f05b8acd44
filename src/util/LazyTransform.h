#pragma once
// Lets other code set position, rotation and scale targets, in world or parent-relative terms, and
// moves the transform toward them a little every frame (after all regular updates), so the object
// follows with a smooth lag. Each frame a chasing channel covers about deltaTime / delayTime of its
// remaining distance, with a minimum step (0.001 units, 0.01 degrees) that makes it arrive.
//
// In Immediately mode the same setters apply the value at once. Getters return the stored target,
// not the current transform.

#include "engine/content/EnumNames.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <utility>

class LazyTransform : public engine::Component {
public:
    enum class UpdateMode { Lazy = 0, Immediately = 1 };

    // Seconds; zero or less reaches the target in one frame.
    float delayTime = 0.5f;
    UpdateMode updateMode = UpdateMode::Lazy;

    const glm::vec3& LocalPosition() const { return lPosition; }
    void SetLocalPosition(const glm::vec3& v);
    const glm::quat& LocalRotation() const { return lRotation; }
    void SetLocalRotation(const glm::quat& q);
    const glm::vec3& LocalScale() const { return lScale; }
    void SetLocalScale(const glm::vec3& s);
    const glm::vec3& Position() const { return wPosition; }
    void SetPosition(const glm::vec3& v);
    const glm::quat& Rotation() const { return wRotation; }
    void SetRotation(const glm::quat& q);
    const glm::vec3& Scale() const { return wScale; }
    void SetScale(const glm::vec3& s);

    // Whether a chase is in progress on the channel.
    bool isPositionDirty() const { return positionDirty; }
    bool isRotationDirty() const { return rotationDirty; }
    bool isScaleDirty() const { return scaleDirty; }

    // Holds the object where it is: ends the position and rotation chases and takes the current
    // local scale. A scale chase toward a world scale target goes on.
    void Stop();

    void OnLateUpdate() override;

    static void Reflect(engine::TypeBuilder<LazyTransform>& t);

private:
    glm::vec3 World2LocalScale(glm::vec3 wScale) const;
    // q's forward and up carried between the parent's space and the world.
    glm::quat CarryRotation(const glm::quat& q, bool toWorld) const;
    float StepLength(float minimum, float remaining) const;
    void StepPosition();
    void StepRotation();
    void StepScale();

    glm::vec3 lPosition{0.0f};
    glm::quat lRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 lScale{0.0f};
    glm::vec3 wPosition{0.0f};
    glm::quat wRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 wScale{0.0f};
    bool keepWPositionTarget = true;
    bool keepWRotationTarget = true;
    bool keepWScaleTarget = true;
    bool positionDirty = false;
    bool rotationDirty = false;
    bool scaleDirty = false;
};

template <> struct engine::EnumNames<LazyTransform::UpdateMode> {
    static constexpr std::pair<LazyTransform::UpdateMode, std::string_view> values[] = {
        {LazyTransform::UpdateMode::Lazy, "Lazy"},
        {LazyTransform::UpdateMode::Immediately, "Immediately"},
    };
};
