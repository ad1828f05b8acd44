/*
 * Ties each data asset class to the name that content files use for it. Variables and ranges are
 * registered under a common base, each base ahead of the types that name it, while the preference
 * assets are registered without one.
 */
#include "data/DataTypes.h"

#include "data/PreferenceAsset.h"
#include "data/RangeVariable.h"
#include "data/Variable.h"
#include "engine/content/TypeRegistry.h"

void RegisterDataTypes(engine::TypeRegistry& registry) {
    // The string is the name content refers to, so changing one breaks files that still use the
    // old name.
    registry.Register<BaseVariable>("BaseVariable");
    registry.Register<BoolVariable, BaseVariable>("BoolVariable");
    registry.Register<IntVariable, BaseVariable>("IntVariable");
    registry.Register<FloatVariable, BaseVariable>("FloatVariable");
    registry.Register<StringVariable, BaseVariable>("StringVariable");
    registry.Register<Vector3Variable, BaseVariable>("Vector3Variable");
    registry.Register<SceneObjectVariable, BaseVariable>("SceneObjectVariable");

    registry.Register<BaseRangeVariable>("BaseRangeVariable");
    registry.Register<RangeFloatVariable, BaseRangeVariable>("RangeFloatVariable");
    registry.Register<RangeIntVariable, BaseRangeVariable>("RangeIntVariable");
    registry.Register<RangeVector3Variable, BaseRangeVariable>("RangeVector3Variable");

    registry.Register<PPrefBool>("PPrefBool");
    registry.Register<PPrefInt>("PPrefInt");
    registry.Register<PPrefFloat>("PPrefFloat");
    registry.Register<PPrefString>("PPrefString");
}
