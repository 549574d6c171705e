#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "shell/BadgeController.h"

namespace shell {

// One tab of the bottom bar: its pictures, its labels, its place in the bar's
// row and its badge. The bar (BottonBarMenu) decides how it looks.
class BottonBarTab final : public engine::Component {
public:
    engine::Image* Background() const { return m_background.Get(); }
    engine::Image* Icon() const { return m_icon.Get(); }
    // The tab's name, shown on the current tab only.
    engine::Label* TabText() const { return m_tabText.Get(); }
    // "+" and a gained amount while a reward lands on the tab; hidden otherwise.
    engine::Label* LootText() const { return m_lootText.Get(); }
    engine::LayoutElement* LayoutElement() const { return m_layoutElement.Get(); }
    BadgeController* Badge() const { return m_badge.Get(); }

    void SetBackground(std::shared_ptr<engine::Sprite> image);

    engine::Ref<engine::Image> m_background;
    engine::Ref<engine::Image> m_icon;
    engine::Ref<engine::Label> m_tabText;
    engine::Ref<engine::Label> m_lootText;
    engine::Ref<engine::LayoutElement> m_layoutElement;
    engine::Ref<BadgeController> m_badge;

    std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<BottonBarTab>(*this); }
    void RemapReferences(const engine::CloneMap& map) override;
};

}  // namespace shell
