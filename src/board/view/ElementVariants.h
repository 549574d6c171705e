#pragma once

#include <string_view>
#include <vector>

#include "board/rules/ElementType.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace board {

// The variant of an effect for an element, from a list indexed by element
// number; null (logged under `owner`) for an element outside the list or a
// variant that is gone. The rules can make an orb of no creature's element
// (an unknown colour of the bag), so this is a reachable case, not a slip.
engine::GameObject* ElementVariant(const std::vector<engine::Ref<engine::GameObject>>& variants, ElementType element,
                                   std::string_view owner);

}  // namespace board
