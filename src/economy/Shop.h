#pragma once

#include <memory>

#include "shell/BaseComponent.h"

namespace economy {

// The shop screen's component. Until the screen's packs exist it only says
// which pack it was asked to show.
class Shop : public shell::BaseComponent {
public:
    // Shows the pack named by the scene switcher's MoveToPack hand-over.
    void MoveToItem();

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<Shop>(*this); }
};

}  // namespace economy
