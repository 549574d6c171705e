#pragma once

#include <memory>

#include "shell/BaseComponent.h"

namespace shell {

// Lays out its object's rectangle at once, for texts that changed size in
// this frame; also once when it starts.
class RebuildLayout : public BaseComponent {
public:
    void Rebuild();

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<RebuildLayout>(*this); }

protected:
    void Start() override { Rebuild(); }
};

}  // namespace shell
