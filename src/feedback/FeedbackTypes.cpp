/*
 * Registers the two feedback components with the type registry, each under its class name as a
 * string.
 */
#include "feedback/FeedbackTypes.h"

#include "engine/content/TypeRegistry.h"
#include "feedback/ActionFeedback.h"
#include "feedback/NextActionPointer.h"

void RegisterFeedbackTypes(engine::TypeRegistry& registry) {
    registry.Register<ActionFeedback>("ActionFeedback");
    registry.Register<NextActionPointer>("NextActionPointer");
}
