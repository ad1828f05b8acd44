/*
 * Keeps the enabled cameras in one process-wide list and turns each camera's settings and
 * transform into matrices, picking rays and visibility tests. Projection starts from the pixel
 * size, which gives the aspect ratio, and combines with the view matrix; point conversions, rays
 * and frustum planes derive from that product on each call, with nothing cached. Every camera
 * stores its own index in the list, so enabling, disabling and destruction must keep indices and
 * list in step. Command buffers are held per event as raw pointers, and a back-reference in the
 * buffer lets it detach itself when destroyed.
 */
#include "engine/render/Camera.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {
std::vector<Camera*>& List() {
    static std::vector<Camera*> cameras;
    return cameras;
}
int g_screenWidth = 1280;
int g_screenHeight = 720;
// Our cameras look along +Z with +X to the right; GL's eye space looks along -Z.
const glm::mat4 kFlipZ = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
} // namespace

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("m_Orthographic", &Camera::m_Orthographic)
        .Field("m_FieldOfView", &Camera::m_FieldOfView)
        .Field("m_OrthographicSize", &Camera::m_OrthographicSize)
        .Field("m_NearClipPlane", &Camera::m_NearClipPlane)
        .Field("m_FarClipPlane", &Camera::m_FarClipPlane)
        .Field("m_ClearFlags", &Camera::m_ClearFlags)
        .Field("m_BackgroundColor", &Camera::m_BackgroundColor)
        .Field("m_Rect", &Camera::m_Rect)
        .Field("m_CullingMask", &Camera::m_CullingMask)
        .Field("m_Depth", &Camera::m_Depth);
}

// Scans in enabling order, so the earliest enabled match wins. Without a current scene the scene
// test is dropped and a tagged camera from any scene qualifies.
Camera* Camera::main() {
    Scene* current = Scene::Current();
    for (Camera* camera : List())
        if (camera->gameObject().CompareTag("MainCamera") && (!current || &camera->scene() == current))
            return camera;
    return nullptr;
}

// This is the live list, not a copy: enabling or disabling a camera while iterating over it can
// invalidate the iterators.
const std::vector<Camera*>& Camera::All() {
    return List();
}

void Camera::SetScreenSize(int width, int height) {
    // At least one pixel each way, so a 0 x 0 display still gives usable sizes.
    g_screenWidth = std::max(width, 1);
    g_screenHeight = std::max(height, 1);
}

Camera::~Camera() {
    Unlist();
}

void Camera::OnEnable() {
    if (m_listIndex >= 0)
        return;
    m_listIndex = static_cast<int32_t>(List().size());
    List().push_back(this);
}

void Camera::OnDisable() {
    Unlist();
}

// Safe to call twice, since -1 marks an unlisted camera; the destructor relies on this after
// OnDisable has already run.
void Camera::Unlist() {
    if (m_listIndex < 0)
        return;
    auto& list = List();
    list.erase(list.begin() + m_listIndex);
    // Erasing shifts the later cameras down, so their stored indices must follow. Removing B from
    // A, B, C moves C from 2 to 1; a swap with the last entry would be cheaper but would break the
    // enabling order.
    for (size_t i = static_cast<size_t>(m_listIndex); i < list.size(); ++i)
        list[i]->m_listIndex = static_cast<int32_t>(i);
    m_listIndex = -1;
}

int Camera::pixelWidth() const {
    int full = m_target ? m_target->width() : g_screenWidth;
    // A target 1280 wide with a rect width of 0.5 gives 640. The floor of 1 keeps aspect() from
    // dividing by zero when the rect is empty.
    return std::max(1, static_cast<int>(std::lround(full * std::clamp(m_Rect.z, 0.0f, 1.0f))));
}

int Camera::pixelHeight() const {
    int full = m_target ? m_target->height() : g_screenHeight;
    return std::max(1, static_cast<int>(std::lround(full * std::clamp(m_Rect.w, 0.0f, 1.0f))));
}

float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

glm::mat4 Camera::worldToCameraMatrix() const {
    // The flip comes after the move to local space: a point at local z 5, in front of the camera,
    // gets eye z -5, as the GL projections expect.
    return kFlipZ * transform().worldToLocalMatrix();
}

glm::mat4 Camera::projectionMatrix() const {
    // Keeps near above zero and far beyond near, because equal planes or a zero near plane would
    // make the perspective matrix degenerate.
    float nearPlane = std::max(m_NearClipPlane, 1e-4f);
    float farPlane = std::max(m_FarClipPlane, nearPlane + 1e-3f);
    if (m_Orthographic) {
        // The size is half the view's height: 5 at an aspect of 2 spans -10 to 10 across and -5 to
        // 5 upward.
        float h = m_OrthographicSize, w = h * aspect();
        return glm::ortho(-w, w, -h, h, nearPlane, farPlane);
    }
    return glm::perspective(glm::radians(std::clamp(m_FieldOfView, 0.01f, 179.0f)), aspect(), nearPlane,
                            farPlane);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    glm::vec4 eye = worldToCameraMatrix() * glm::vec4(world, 1.0f);
    glm::vec4 clip = projectionMatrix() * eye;
    // A perspective w near zero means the point lies in the camera's own plane, where the divide
    // would blow up; the view centre is returned instead, with the true depth.
    if (std::abs(clip.w) < 1e-12f)
        return glm::vec3(0.5f, 0.5f, -eye.z);
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return glm::vec3(ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, -eye.z);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    glm::vec3 v = WorldToViewportPoint(world);
    return glm::vec3(v.x * pixelWidth(), v.y * pixelHeight(), v.z);
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    Ray ray = ScreenPointToRay(glm::vec2(screen));
    // Screen z is the depth along the view axis, as WorldToScreenPoint gives it; the ray starts on the near
    // plane.
    const glm::vec3 forward = transform().forward();
    const float along = glm::dot(ray.direction, forward);
    const float startDepth = glm::dot(ray.origin - transform().position(), forward);
    // Depth is measured along forward but the ray may slant, so the remaining depth is divided by
    // the cosine between them. For screen z 10, a start depth of 0.3 and a cosine of 0.8, the ray
    // travels 9.7 / 0.8 = 12.125.
    return ray.origin + ray.direction * ((screen.z - startDepth) / std::max(along, 1e-6f));
}

Ray Camera::ViewportPointToRay(const glm::vec2& viewport) const {
    glm::mat4 inverse = glm::inverse(viewProjectionMatrix());
    glm::vec2 ndc = viewport * 2.0f - 1.0f;
    // Unprojects the same point at NDC depths -1 and 1, the near and far planes. Both need the
    // divide by w before subtracting, and the same path serves orthographic cameras, whose rays
    // come out parallel.
    glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
    glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w, b = glm::vec3(farPoint) / farPoint.w;
    Ray ray;
    ray.origin = a;
    ray.direction = glm::normalize(b - a);
    return ray;
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    return ViewportPointToRay(glm::vec2(screen.x / pixelWidth(), screen.y / pixelHeight()));
}

Frustum::Frustum(const glm::mat4& viewProjection) {
    // Gribb and Hartmann: the planes are sums and differences of the matrix rows.
    glm::mat4 m = glm::transpose(viewProjection);
    // After the transpose m[i] is a row. In order: left, right, bottom, top, near, far, with
    // positive values inside. The planes are not normalised, so only the sign of a plane test has
    // meaning, not its distance.
    planes[0] = m[3] + m[0];
    planes[1] = m[3] - m[0];
    planes[2] = m[3] + m[1];
    planes[3] = m[3] - m[1];
    planes[4] = m[3] + m[2];
    planes[5] = m[3] - m[2];
}

bool Frustum::Contains(const Bounds& bounds) const {
    glm::vec3 c = bounds.center(), e = bounds.extents();
    for (const glm::vec4& p : planes) {
        // Reach of the box along the plane normal; the box is out only when its furthest corner is
        // behind one plane. For plane (1, 0, 0, 1) and extent 1, centre x -3 gives -1 and is
        // rejected, while -1.5 gives 0.5 and stays. A box outside near a frustum corner can still
        // pass.
        float radius = glm::dot(e, glm::abs(glm::vec3(p)));
        if (glm::dot(glm::vec3(p), c) + p.w + radius < 0.0f)
            return false;
    }
    return true;
}

bool Camera::IsVisible(const Bounds& bounds) const {
    return Frustum(viewProjectionMatrix()).Contains(bounds);
}

void Camera::AddCommandBuffer(CameraEvent event, CommandBuffer& buffer) {
    auto& list = m_buffers[static_cast<size_t>(event)];
    if (std::find(list.begin(), list.end(), &buffer) != list.end())
        return;
    list.push_back(&buffer);
    // One back-reference per camera is enough however many events use the buffer, because the
    // buffer's destructor clears all of them.
    if (std::find(buffer.m_attachedTo.begin(), buffer.m_attachedTo.end(), Ref<Camera>(this)) ==
        buffer.m_attachedTo.end())
        buffer.m_attachedTo.emplace_back(this);
}

void Camera::RemoveCommandBuffer(CameraEvent event, CommandBuffer& buffer) {
    std::erase(m_buffers[static_cast<size_t>(event)], &buffer);
}

void Camera::RemoveCommandBuffers(CameraEvent event) {
    m_buffers[static_cast<size_t>(event)].clear();
}

} // namespace engine
