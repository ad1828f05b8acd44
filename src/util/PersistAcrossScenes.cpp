/*
 * Sets the keep flag on the owning object at creation.
 */
#include "util/PersistAcrossScenes.h"

#include "engine/core/GameObject.h"

namespace Tessmark::Utils {

void PersistAcrossScenes::OnCreate() {
    gameObject().SetKeepAcrossScenes(true);
}

} // namespace Tessmark::Utils
