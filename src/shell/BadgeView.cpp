/*
 * Drives one badge bubble: a count above zero shows it and rewrites the label, while an
 * exclamation mark keeps it visible at zero.
 */
#include "shell/BadgeView.h"

#include <string>

namespace shell {

void BadgeView::SetView(int pQty) {
    const bool exclamation = m_badgeTxt && m_badgeTxt->Text() == "!";
    activate(pQty > 0 || exclamation);
    if (pQty > 0 && m_badgeTxt) {
        // 9 is written as "9", 10 as "+9"; this also replaces a "!", so a later zero hides the
        // bubble.
        m_badgeTxt->SetText(pQty > 9 ? "+9" : std::to_string(pQty));
    }
}

void BadgeView::setViewToExclamation() {
    activate(true);
    if (m_badgeTxt) {
        m_badgeTxt->SetText("!");
    }
}

void BadgeView::activate(bool _activate) {
    if (m_badgeCnt) {
        m_badgeCnt->SetActive(_activate);
    }
}

void BadgeView::DeclareAssetFields(AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_badgeCnt);
    fields.Reference(m_badgeTxt);
}

}  // namespace shell
