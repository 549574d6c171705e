#pragma once

#include <cstdint>
#include <memory>

#include "engine/Event.h"
#include "engine/Ref.h"
#include "shell/BadgeType.h"
#include "shell/BadgeView.h"
#include "shell/BaseComponent.h"

namespace shell {

// One badge on screen: shows its type's counter through the BadgeView on the
// same object and follows every change while it lives. It follows changes from
// its first activation on, so a badge whose object is hidden before its first
// frame (the current tab's, in the bottom bar) still reports them.
class BadgeController : public BaseComponent {
public:
    // Follows changes of m_badgeType only.
    void UpdateBadge(BadgeType pBadgeType, int pQty);
    int GetBadgeValue() const;

    BadgeType m_badgeType = BadgeType::Shop;
    // Raised after the view changed, with the announced value. The manager
    // stores a change only after announcing it, so a listener reads the new
    // counter here, not through GetBadgeValue.
    engine::Event<std::int32_t> OnBadgeValueChange;

    std::unique_ptr<engine::Component> Clone() const override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Ref<BadgeView> m_view;
    bool m_subscribed = false;
    engine::EventToken m_token{};
};

}  // namespace shell
