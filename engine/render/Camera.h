#pragma once
// A camera: how a view of the scene is projected and where it is drawn. It looks along its
// transform's forward (+Z) with +X to the right of the screen and +Y up. Screen coordinates are
// pixels from the bottom-left of the camera's target; viewport coordinates are 0..1.
//
// The main camera is the first enabled camera on an active object tagged "MainCamera".

#include "engine/content/EnumNames.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/render/Mesh.h"

#include <cstdint>
#include <vector>

namespace engine {

class CommandBuffer;
class RenderTexture;

enum class CameraClearFlags : uint8_t { SolidColor, Depth, Nothing };
enum class CameraEvent : uint8_t {
    BeforeForwardOpaque,
    AfterForwardOpaque,
    AfterForwardAlpha,
    AfterEverything
};

template <> struct EnumNames<CameraClearFlags> {
    static constexpr std::pair<CameraClearFlags, std::string_view> values[] = {
        {CameraClearFlags::SolidColor, "SolidColor"},
        {CameraClearFlags::Depth, "Depth"},
        {CameraClearFlags::Nothing, "Nothing"}};
};

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The six clip planes of a view-projection matrix, for box tests in a loop.
struct Frustum {
    explicit Frustum(const glm::mat4& viewProjection);
    // True when the box is at least partly inside.
    bool Contains(const Bounds& bounds) const;
    glm::vec4 planes[6];
};

class Camera final : public Component {
public:
    static Camera* main();
    // Every enabled camera on an active object, in enabling order.
    static const std::vector<Camera*>& All();
    // Pixel size of the display that cameras without a target texture draw to; set by the render system.
    static void SetScreenSize(int width, int height);

    bool orthographic() const { return m_Orthographic; }
    void SetOrthographic(bool value) { m_Orthographic = value; }
    float fieldOfView() const { return m_FieldOfView; }
    void SetFieldOfView(float degrees) { m_FieldOfView = degrees; }
    float orthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float halfHeight) { m_OrthographicSize = halfHeight; }
    float nearClipPlane() const { return m_NearClipPlane; }
    void SetNearClipPlane(float distance) { m_NearClipPlane = distance; }
    float farClipPlane() const { return m_FarClipPlane; }
    void SetFarClipPlane(float distance) { m_FarClipPlane = distance; }
    CameraClearFlags clearFlags() const { return m_ClearFlags; }
    void SetClearFlags(CameraClearFlags flags) { m_ClearFlags = flags; }
    // Linear RGBA.
    const glm::vec4& backgroundColor() const { return m_BackgroundColor; }
    void SetBackgroundColor(const glm::vec4& color) { m_BackgroundColor = color; }
    // Normalised (x, y, width, height) of the target.
    const glm::vec4& rect() const { return m_Rect; }
    void SetRect(const glm::vec4& rect) { m_Rect = rect; }
    uint32_t cullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    // Cameras draw in ascending depth.
    float depth() const { return m_Depth; }
    void SetDepth(float depth) { m_Depth = depth; }
    RenderTexture* targetTexture() const { return m_target; }
    void SetTargetTexture(RenderTexture* texture) { m_target = texture; }

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 projectionMatrix() const;
    glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    // x, y in pixels of the camera's viewport area; z is the distance in front of the camera.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    Ray ScreenPointToRay(const glm::vec2& screen) const;
    Ray ViewportPointToRay(const glm::vec2& viewport) const;

    // True when the box is at least partly inside the view frustum.
    bool IsVisible(const Bounds& bounds) const;

    void AddCommandBuffer(CameraEvent event, CommandBuffer& buffer);
    void RemoveCommandBuffer(CameraEvent event, CommandBuffer& buffer);
    void RemoveCommandBuffers(CameraEvent event);
    const std::vector<CommandBuffer*>& GetCommandBuffers(CameraEvent event) const {
        return m_buffers[static_cast<size_t>(event)];
    }

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;
    static void Reflect(TypeBuilder<Camera>& t);

private:
    void Unlist();

    bool m_Orthographic = false;
    float m_FieldOfView = 60.0f;
    float m_OrthographicSize = 5.0f;
    float m_NearClipPlane = 0.3f;
    float m_FarClipPlane = 1000.0f;
    CameraClearFlags m_ClearFlags = CameraClearFlags::SolidColor;
    glm::vec4 m_BackgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    glm::vec4 m_Rect{0.0f, 0.0f, 1.0f, 1.0f};
    uint32_t m_CullingMask = 0xffffffffu;
    float m_Depth = 0.0f;
    RenderTexture* m_target = nullptr;
    std::vector<CommandBuffer*> m_buffers[4];
    int32_t m_listIndex = -1;
};

} // namespace engine
