#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/Asset.h"

namespace board {

// The battle backgrounds, one per world in world order (entry 0 is world 1).
// Each entry is the resource path of a background template that can be loaded
// asynchronously.
class GameSceneScenarios : public engine::Asset {
public:
    GameSceneScenarios(std::string name, std::vector<std::string> paths)
        : engine::Asset(std::move(name)), scenarios(std::move(paths)) {}

    const std::vector<std::string>& GetScenarios() const { return scenarios; }

    std::vector<std::string> scenarios;
};

}  // namespace board
