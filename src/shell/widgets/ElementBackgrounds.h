#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Asset.h"
#include "engine/Sprite.h"

namespace shell {

// A data asset: the background sprites of the elements, in the order the
// asset lists them.
class ElementBackgrounds : public engine::Asset {
public:
    explicit ElementBackgrounds(std::string name, std::vector<std::shared_ptr<engine::Sprite>> sprites = {})
        : Asset(std::move(name)), backgrounds(std::move(sprites)) {}

    const std::vector<std::shared_ptr<engine::Sprite>>& GetBackgrounds() const { return backgrounds; }

    std::vector<std::shared_ptr<engine::Sprite>> backgrounds;
};

}  // namespace shell
