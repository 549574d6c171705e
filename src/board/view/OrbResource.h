#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/rules/OrbType.h"
#include "engine/Sprite.h"

namespace board {

// The sprites of one orb type, one per element in element order (Fire first).
struct OrbResource {
    std::string m_name;  // a label for whoever edits the table
    OrbType m_orbType = OrbType::BoardOrb;
    std::vector<std::shared_ptr<engine::Sprite>> m_orbsSprites;
};

}  // namespace board
