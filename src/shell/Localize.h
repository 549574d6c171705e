#pragma once

#include <memory>

#include "shell/BaseComponent.h"

namespace shell {

// Translates, when its object starts, every label below it (inactive ones
// included) whose text is a "#" key.
class Localize : public BaseComponent {
public:
    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<Localize>(*this); }

protected:
    void Start() override;
};

}  // namespace shell
