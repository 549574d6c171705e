#pragma once

#include <memory>

#include "engine/Event.h"
#include "engine/Ref.h"
#include "shell/BadgeType.h"
#include "shell/BadgeView.h"
#include "shell/BaseComponent.h"

namespace shell {

// One badge on screen: shows its type's counter through the BadgeView on the
// same object and follows every change while it lives.
class BadgeController : public BaseComponent {
public:
    // Follows changes of m_badgeType only.
    void UpdateBadge(BadgeType pBadgeType, int pQty);
    int GetBadgeValue() const;

    BadgeType m_badgeType = BadgeType::Shop;
    // Raised after the view changed.
    engine::Event<> OnBadgeValueChange;

    std::unique_ptr<engine::Component> Clone() const override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Ref<BadgeView> m_view;
    bool m_subscribed = false;
    engine::EventToken m_token{};
};

}  // namespace shell
