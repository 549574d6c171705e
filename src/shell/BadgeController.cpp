/*
 * Links one badge type's counter to the BadgeView on the same object. Awake subscribes to the
 * manager's change event, Start draws the stored value once, and from then on UpdateBadge draws
 * each announced value of that type and passes it on through the badge's own event.
 */
#include "shell/BadgeController.h"

#include "engine/GameObject.h"
#include "shell/BadgeManager.h"

namespace shell {

std::unique_ptr<engine::Component> BadgeController::Clone() const {
    auto copy = std::make_unique<BadgeController>();
    copy->m_badgeType = m_badgeType;
    return copy;
}

void BadgeController::Awake() {
    BadgeManager* manager = BadgeManager::Find(GetEngine());
    if (!manager) {
        return;  // no badges before the start-up made the manager
    }
    m_token = manager->OnBadgeValueChange.Add([this](BadgeType type, std::int32_t value) { UpdateBadge(type, value); });
    m_subscribed = true;
}

void BadgeController::Start() {
    m_view = GetGameObject().GetComponent<BadgeView>();
    BadgeManager* manager = BadgeManager::Find(GetEngine());
    // A TabNotification badge gets no first drawing from its stored counter; later announcements
    // still reach it through UpdateBadge.
    if (manager && m_badgeType != BadgeType::TabNotification && m_view) {
        m_view->SetView(manager->GetCurrentValue(m_badgeType));
    }
}

void BadgeController::OnDestroy() {
    // The listener captures this, so it has to leave the manager's event before the component
    // dies.
    if (m_subscribed) {
        if (BadgeManager* manager = BadgeManager::Find(GetEngine())) {
            manager->OnBadgeValueChange.Remove(m_token);
        }
        m_subscribed = false;
    }
}

void BadgeController::UpdateBadge(BadgeType pBadgeType, int pQty) {
    if (pBadgeType != m_badgeType) {
        return;
    }
    // Changes arrive from Awake on, possibly before Start has found the view.
    if (!m_view) {
        m_view = GetGameObject().GetComponent<BadgeView>();
    }
    if (m_view) {
        m_view->SetView(pQty);
    }
    OnBadgeValueChange.Invoke(pQty);
}

int BadgeController::GetBadgeValue() const {
    BadgeManager* manager = BadgeManager::Find(GetEngine());
    return manager ? manager->GetCurrentValue(m_badgeType) : 0;
}

}  // namespace shell
