/*
 * Swaps a tab's background picture, and passes a copied tab's references through the clone map.
 */
#include "shell/BottonBarTab.h"

#include "engine/CloneMap.h"

namespace shell {

void BottonBarTab::SetBackground(std::shared_ptr<engine::Sprite> image) {
    if (engine::Image* background = m_background.Get()) {
        background->SetSprite(std::move(image));
    }
}

// Clone copies the references unchanged, so a new Ref field needs a line here too.
void BottonBarTab::RemapReferences(const engine::CloneMap& map) {
    m_background = map.Remap(m_background);
    m_icon = map.Remap(m_icon);
    m_tabText = map.Remap(m_tabText);
    m_lootText = map.Remap(m_lootText);
    m_layoutElement = map.Remap(m_layoutElement);
    m_badge = map.Remap(m_badge);
}

}  // namespace shell
