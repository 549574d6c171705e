#pragma once

#include <memory>

#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/ui/Label.h"
#include "shell/BaseComponent.h"

namespace shell {

// The bubble of one badge: shown with the count ("+9" above nine), or with "!".
class BadgeView : public BaseComponent {
public:
    // Shows the bubble when pQty > 0 or the label reads "!"; hides it
    // otherwise. Only a positive count rewrites the label.
    void SetView(int pQty);
    void setViewToExclamation();
    // Shows or hides the bubble, label untouched.
    void activate(bool _activate);

    engine::Ref<engine::GameObject> m_badgeCnt;
    engine::Ref<engine::Label> m_badgeTxt;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<BadgeView>(*this); }

protected:
    void DeclareAssetFields(AssetFields& fields) override;
};

}  // namespace shell
