/*
 * Poses virtual cameras once per PreRender and moves the real cameras to whichever one is live.
 * Components enter process-wide lists on enabling and leave them on disabling or destruction; the
 * lists span scenes, so the loops filter by scene. Control starts in RunStage: each brain picks a
 * virtual camera, reads its pose and writes it, or a mix on the way to it, through Apply. The pose
 * Apply stores is where the next blend starts.
 */
#include "engine/render/VirtualCamera.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

namespace engine {

namespace {
// Holds raw pointers and owns nothing; a camera must leave the list before its memory goes, which
// Unlist in the destructor ensures.
std::vector<VirtualCamera*>& Cameras() {
    static std::vector<VirtualCamera*> cameras;
    return cameras;
}
std::vector<CameraBrain*>& Brains() {
    static std::vector<CameraBrain*> brains;
    return brains;
}
// Counts enablings over all scenes; the first gets 1, so 0 marks a camera never enabled.
uint64_t g_enableSerial = 0;

bool NameMatches(std::string_view pattern, std::string_view name) {
    return pattern == "*" || pattern == name;
}
} // namespace

float CameraBlend::Evaluate(float t) const {
    // The last frame of a blend may overshoot its time; the clamp makes the curves end at 1. At t
    // = 0.5 EaseInOut gives 0.5, EaseIn 0.25, EaseOut 0.75, HardIn 0.125 and HardOut 0.875.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (style) {
    case BlendStyle::Cut:
        return 1.0f;
    case BlendStyle::EaseInOut:
        return t * t * (3.0f - 2.0f * t);
    case BlendStyle::EaseIn:
        return t * t;
    case BlendStyle::EaseOut:
        return 1.0f - (1.0f - t) * (1.0f - t);
    case BlendStyle::HardIn:
        return t * t * t;
    case BlendStyle::HardOut:
        return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
    case BlendStyle::Linear:
        return t;
    }
    return t;
}

void CameraBlend::Reflect(TypeBuilder<CameraBlend>& t) {
    t.Field("style", &CameraBlend::style).Field("time", &CameraBlend::time);
}
void CustomCameraBlend::Reflect(TypeBuilder<CustomCameraBlend>& t) {
    t.Field("from", &CustomCameraBlend::from)
        .Field("to", &CustomCameraBlend::to)
        .Field("blend", &CustomCameraBlend::blend);
}
void CameraBlendSettings::Reflect(TypeBuilder<CameraBlendSettings>& t) {
    t.Field("customBlends", &CameraBlendSettings::customBlends);
}
void LensSettings::Reflect(TypeBuilder<LensSettings>& t) {
    t.Field("fieldOfView", &LensSettings::fieldOfView)
        .Field("orthographicSize", &LensSettings::orthographicSize)
        .Field("nearClipPlane", &LensSettings::nearClipPlane)
        .Field("farClipPlane", &LensSettings::farClipPlane);
}

// Table order decides: a "*" to "*" entry hides every entry after it. The result points into
// customBlends, so it holds only until that vector changes.
const CameraBlend* CameraBlendSettings::Find(std::string_view from, std::string_view to) const {
    for (const CustomCameraBlend& entry : customBlends)
        if (NameMatches(entry.from, from) && NameMatches(entry.to, to))
            return &entry.blend;
    return nullptr;
}

// ---- VirtualCamera ------------------------------------------------------------------------------

void VirtualCamera::Reflect(TypeBuilder<VirtualCamera>& t) {
    t.Field("m_Priority", &VirtualCamera::m_Priority)
        .Field("m_Lens", &VirtualCamera::m_Lens)
        .Field("m_Follow", &VirtualCamera::m_Follow)
        .Field("m_LookAt", &VirtualCamera::m_LookAt)
        .Field("m_FollowOffset", &VirtualCamera::m_FollowOffset);
}

const std::vector<VirtualCamera*>& VirtualCamera::All() {
    return Cameras();
}

void VirtualCamera::OnEnable() {
    // Renewed on each enabling, listed or not, so a camera switched off and on again wins ties of
    // priority.
    m_enableSerial = ++g_enableSerial;
    if (!m_listed)
        Cameras().push_back(this);
    m_listed = true;
}
void VirtualCamera::OnDisable() {
    Unlist();
}
VirtualCamera::~VirtualCamera() {
    Unlist();
}
void VirtualCamera::Unlist() {
    if (m_listed)
        std::erase(Cameras(), this);
    m_listed = false;
}

// Follow comes before look-at because the view direction is measured from the position just set. A
// null target leaves its part of the transform as it was.
void VirtualCamera::UpdatePose() {
    if (Transform* target = m_Follow.Get())
        transform().SetPosition(target->position() + m_FollowOffset);
    if (Transform* target = m_LookAt.Get()) {
        glm::vec3 direction = target->position() - transform().position();
        // Within about 1e-6 units of the target there is no usable direction, and normalizing a
        // zero vector would give NaN; the old rotation stays.
        if (glm::dot(direction, direction) > 1e-12f) {
            direction = glm::normalize(direction);
            // Within about 2.6 degrees of straight up or down, the y axis is nearly parallel to
            // the view and cannot fix the roll, so z stands in as up.
            glm::vec3 up = std::abs(direction.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
            transform().SetRotation(glm::quatLookAtLH(direction, up));
        }
    }
}

// ---- CameraBrain --------------------------------------------------------------------------------

void CameraBrain::Reflect(TypeBuilder<CameraBrain>& t) {
    t.Field("m_DefaultBlend", &CameraBrain::m_DefaultBlend)
        .Field("m_CustomBlends", &CameraBrain::m_CustomBlends);
}

const std::vector<CameraBrain*>& CameraBrain::All() {
    return Brains();
}

void CameraBrain::OnEnable() {
    if (!m_listed)
        Brains().push_back(this);
    m_listed = true;
}
void CameraBrain::OnDisable() {
    Unlist();
}
CameraBrain::~CameraBrain() {
    Unlist();
}
void CameraBrain::Unlist() {
    if (m_listed)
        std::erase(Brains(), this);
    m_listed = false;
}

CameraBrain::Pose CameraBrain::PoseOf(const VirtualCamera& camera) {
    return Pose{camera.transform().position(), camera.transform().rotation(), camera.lens()};
}

void CameraBrain::Apply(const Pose& pose) {
    transform().SetPosition(pose.position);
    transform().SetRotation(pose.rotation);
    if (Camera* camera = gameObject().GetComponent<Camera>()) {
        camera->SetFieldOfView(pose.lens.fieldOfView);
        camera->SetOrthographicSize(pose.lens.orthographicSize);
        camera->SetNearClipPlane(pose.lens.nearClipPlane);
        camera->SetFarClipPlane(pose.lens.farClipPlane);
    }
    // Remembers what is on show, mid-blend poses included, so that an interrupted blend goes on
    // from here without a jump.
    m_current = pose;
    m_hasPose = true;
}

void CameraBrain::UpdateBrain(float deltaTime) {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* candidate : Cameras()) {
        if (&candidate->scene() != &scene())
            continue;
        if (!best || candidate->priority() > best->priority() ||
            (candidate->priority() == best->priority() && candidate->enableSerial() > best->enableSerial()))
            best = candidate;
    }
    // With no candidate the real camera keeps its last pose and m_live its last value.
    if (!best)
        return;
    VirtualCamera* previous = m_live.Get();
    if (best != previous) {
        m_live = best;
        const CameraBlend* custom = nullptr;
        if (previous && m_CustomBlends)
            custom = m_CustomBlends->Find(previous->gameObject().name(), best->gameObject().name());
        // A copy, so editing the table or the default does not alter a blend under way.
        m_blend = custom ? *custom : m_DefaultBlend;
        // The first live camera, and cuts, take over at once.
        if (!m_hasPose || !previous || m_blend.style == BlendStyle::Cut || m_blend.time <= 0.0f) {
            // A zero duration makes isBlending false, which also drops a blend under way, so the
            // target is applied in full below.
            m_blendDuration = 0.0f;
        } else {
            m_blendFrom = m_current;
            m_blendElapsed = 0.0f;
            m_blendDuration = m_blend.time;
        }
    }
    // Read anew each frame, so a blend homes in on a camera that is itself moving.
    const Pose target = PoseOf(*best);
    if (!isBlending()) {
        Apply(target);
        return;
    }
    m_blendElapsed += std::max(deltaTime, 0.0f);
    // isBlending has ensured a duration above zero. Half a second into a 2 second EaseInOut blend,
    // t is 0.25 and k is 0.0625 * 2.5 = 0.156.
    const float k = m_blend.Evaluate(m_blendElapsed / m_blendDuration);
    Pose pose;
    pose.position = glm::mix(m_blendFrom.position, target.position, k);
    pose.rotation = glm::slerp(m_blendFrom.rotation, target.rotation, k);
    pose.lens.fieldOfView = glm::mix(m_blendFrom.lens.fieldOfView, target.lens.fieldOfView, k);
    pose.lens.orthographicSize = glm::mix(m_blendFrom.lens.orthographicSize, target.lens.orthographicSize, k);
    pose.lens.nearClipPlane = glm::mix(m_blendFrom.lens.nearClipPlane, target.lens.nearClipPlane, k);
    pose.lens.farClipPlane = glm::mix(m_blendFrom.lens.farClipPlane, target.lens.farClipPlane, k);
    Apply(pose);
}

void VirtualCameraSystem::RunStage(FrameStage stage, Scene& scene) {
    if (stage != FrameStage::PreRender)
        return;
    // This loop must finish before the brains run, or a brain could copy a pose from the frame
    // before.
    for (VirtualCamera* camera : VirtualCamera::All())
        if (&camera->scene() == &scene)
            camera->UpdatePose();
    for (CameraBrain* brain : CameraBrain::All())
        if (&brain->scene() == &scene)
            brain->UpdateBrain(scene.time().deltaTime);
}

} // namespace engine
