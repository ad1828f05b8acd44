#pragma once
// What the paint pipeline needs of a surface: its three paint textures, its renderer and its brush
// scale; and the events of a stroke detector.

#include "data/Variable.h"
#include "engine/events/Event.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

#include <cstdint>

class IPaintableRenderer {
public:
    virtual ~IPaintableRenderer() = default;
    // Id of the material's base texture as it was at start-up (0 for none).
    virtual uint32_t originTexture() const = 0;
    virtual engine::RenderTexture* paintBrushTexture() const = 0;
    virtual engine::RenderTexture* paintTexture() const = 0;
    virtual engine::RenderTexture* lastPaintTexture() const = 0;
    virtual engine::MeshRenderer* renderer() const = 0;
    // Multiplies every brush radius painted onto this surface; null counts as 1.
    virtual FloatVariable* unitBrushScaler() const = 0;
    virtual void Clear() = 0;
};

class IPaintableRendererDetector {
public:
    virtual ~IPaintableRendererDetector() = default;
    engine::Event<void(IPaintableRenderer&)> onBeginPaintRenderer;
    engine::Event<void(IPaintableRenderer&, const engine::RaycastHit&, bool)> onPaintRenderer;
    engine::Event<void(IPaintableRenderer&)> onStopPaintRenderer;
};
