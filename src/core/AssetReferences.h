#pragma once
// Reference asset types that designers may create from the catalog; nothing in the game reads them.

#include "engine/content/Asset.h"

class TemplateObjectReference : public engine::Asset {};
class DataAssetReference : public engine::Asset {};
