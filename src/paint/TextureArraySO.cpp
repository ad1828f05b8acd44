/*
 * Builds a texture array from a list of textures the first time it is asked for and returns the
 * same one from then on. The build drops empty entries, sizes the array, copies the pixels slice
 * by slice and, if globalSetting is on, publishes the result to shaders.
 */
#include "paint/TextureArraySO.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>

void TextureArraySO::Reflect(engine::TypeBuilder<TextureArraySO>& t) {
    t.Field("globalSetting", &TextureArraySO::globalSetting)
        .Field("generateMipMaps", &TextureArraySO::generateMipMaps)
        .Field("anisoLevel", &TextureArraySO::anisoLevel)
        .Field("filterMode", &TextureArraySO::filterMode)
        .Field("textureWrapMode", &TextureArraySO::textureWrapMode)
        .Field("textureFormat", &TextureArraySO::textureFormat)
        .Field("shaderName", &TextureArraySO::shaderName)
        .Field("propertyName", &TextureArraySO::propertyName);
}

engine::Texture2DArray* TextureArraySO::texture2DArray() {
    if (m_Texture2DArray)
        return m_Texture2DArray.get();
    // Changes the public list itself and closes the gaps: with {A, null, B}, B becomes slice 1,
    // not 2.
    std::erase(textureArray, nullptr);
    // Failure is not remembered, so the next call tries again and succeeds once the list has a
    // texture.
    if (textureArray.empty()) {
        engine::Log::Error("TextureArray need at least 1 texture.");
        return nullptr;
    }
    // Looked up only during the build; propertyID() returns 0 before that.
    m_propertyID = engine::NameToId(propertyName);
    int width = 0, height = 0;
    // Takes the largest width and height separately. Slices of 256x256 and 512x128 give 512x256,
    // which neither of them fits, so both would be logged below.
    for (const engine::Texture2D* slice : textureArray) {
        width = std::max(width, slice->width());
        height = std::max(height, slice->height());
    }
    m_Texture2DArray = std::make_unique<engine::Texture2DArray>(
        width, height, static_cast<int>(textureArray.size()), generateMipMaps, filterMode, textureWrapMode);
    m_Texture2DArray->SetAnisoLevel(anisoLevel);
    for (size_t i = 0; i < textureArray.size(); ++i)
        if (!m_Texture2DArray->SetPixels(static_cast<int>(i), textureArray[i]->pixels()))
            engine::Log::Error("TextureArray " + contentId() + ": slice " + std::to_string(i) + " is " +
                               std::to_string(textureArray[i]->width()) + "x" +
                               std::to_string(textureArray[i]->height()) + ", not " + std::to_string(width) +
                               "x" + std::to_string(height) + "; its element stays empty");
    m_Texture2DArray->Apply();
    // Publishing happens only in the call that builds the array, so a render system has to be
    // current at that first read.
    if (globalSetting)
        if (engine::RenderSystem* renderer = engine::RenderSystem::Current())
            renderer->SetGlobalTexture(m_propertyID, m_Texture2DArray->id());
    return m_Texture2DArray.get();
}
