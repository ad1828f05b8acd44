#include "analytics/AnalyticsTypes.h"

#include "analytics/InternalLogger.h"

void RegisterAnalyticsTypes(engine::TypeRegistry& registry) {
    registry.Register<Tessmark::InternalLogger>("InternalLogger");
    registry.Register<InternalLoggerSetting>("InternalLoggerSetting");
}
