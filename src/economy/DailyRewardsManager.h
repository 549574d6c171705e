#pragma once

#include <functional>
#include <memory>

#include "shell/BaseComponent.h"
#include "shell/PopupBase.h"

namespace economy {

// The daily rewards' lobby button, which also stands in the start-up queue. No reward
// is ever available yet, so in the queue it closes at once and never opens.
class DailyRewardsManager final : public shell::BaseComponent, public shell::PopupBase {
public:
    void TryShowPopup(std::function<void()> onClose, std::function<void()> onOpen) override;
    void Init() override {}

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<DailyRewardsManager>(*this); }
};

}  // namespace economy
