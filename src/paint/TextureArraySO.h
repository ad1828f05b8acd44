#pragma once
// Packs a list of equally sized 2D textures into one 2D texture array on first use, and can publish
// it as a global shader texture. Later edits to the list have no effect once it is built.

#include "engine/content/Asset.h"
#include "engine/content/Reflect.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>
#include <vector>

class TextureArraySO : public engine::Asset {
public:
    bool globalSetting = true;
    bool generateMipMaps = true;
    int anisoLevel = 1;
    engine::FilterMode filterMode = engine::FilterMode::Bilinear;
    engine::WrapMode textureWrapMode = engine::WrapMode::Clamp;
    engine::TextureFormat textureFormat = engine::TextureFormat::RGBA8;
    std::string shaderName;
    std::string propertyName;
    std::vector<engine::Texture2D*> textureArray; // slices, in order; set by code

    int propertyID() const { return m_propertyID; }
    // Built on first read; null (logged) when there is no slice.
    engine::Texture2DArray* texture2DArray();
    operator engine::Texture2DArray*() { return texture2DArray(); }

    static void Reflect(engine::TypeBuilder<TextureArraySO>& t);

private:
    int m_propertyID = 0;
    std::unique_ptr<engine::Texture2DArray> m_Texture2DArray;
};
