/*
 * Turns shader property names and layer names into the integers the engine works with. Each
 * accessor keeps its number in a function-local static, so the name is looked up on the first call
 * and later calls only return the stored value.
 */
#include "core/Const.h"

#include "engine/core/NameId.h"
#include "engine/core/Tags.h"

namespace Orvelle::Const {

int ShaderProperty::Main_Color_ID() {
    static const int id = engine::NameToId("_Color");
    return id;
}
int ShaderProperty::Main_Texture_ID() {
    static const int id = engine::NameToId("_MainTex");
    return id;
}
int ShaderProperty::Paint_Texture_ID() {
    static const int id = engine::NameToId("_PaintTex");
    return id;
}
int ShaderProperty::Second_Texture_ID() {
    static const int id = engine::NameToId("_SecondTex");
    return id;
}
int ShaderProperty::Lerp_Factor_ID() {
    static const int id = engine::NameToId("_LerpFactor");
    return id;
}

// Layers come from the project file, so they are looked up when first asked for, after content loaded.
int SceneLayerMask::Default() {
    // The first answer stays for the whole run, so a call made before the layers are loaded would
    // fix whatever NameToLayer returned at that moment. The result is a layer number, not a bit
    // mask.
    static const int layer = engine::LayerRegistry::Global().NameToLayer("Default");
    return layer;
}
int SceneLayerMask::UI() {
    static const int layer = engine::LayerRegistry::Global().NameToLayer("UI");
    return layer;
}
int SceneLayerMask::IgnoreRaycast() {
    static const int layer = engine::LayerRegistry::Global().NameToLayer("Ignore Raycast");
    return layer;
}
int SceneLayerMask::PaintableRendererLayer() {
    static const int layer = engine::LayerRegistry::Global().NameToLayer("PaintableRenderer");
    return layer;
}

} // namespace Orvelle::Const
