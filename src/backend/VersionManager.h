#pragma once

#include <memory>

#include "engine/Ref.h"
#include "engine/ui/Label.h"
#include "shell/BaseComponent.h"

namespace backend {

// A label that shows the application's version, the same text the start-up
// asks the version gateway with (SplashManager's services).
class VersionManager final : public shell::BaseComponent {
public:
    engine::Ref<engine::Label> m_versionText;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<VersionManager>(*this); }

protected:
    void Start() override;
};

}  // namespace backend
