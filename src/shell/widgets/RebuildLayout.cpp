/*
 * Forces an immediate layout pass on the component's own object.
 */
#include "shell/widgets/RebuildLayout.h"

#include "engine/ui/LayoutRebuilder.h"

namespace shell {

void RebuildLayout::Rebuild() { engine::LayoutRebuilder::ForceRebuildLayoutImmediate(GetGameObject()); }

}  // namespace shell
