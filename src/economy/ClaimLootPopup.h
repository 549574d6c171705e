#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/LootRecords.h"
#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"
#include "shell/BaseComponent.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace economy {

// The reveal of a reply's rewards as icons with amounts, in two rows (three beyond
// ten rewards), and a claim button that closes it. The flights of the icons to their
// counters and the egg reveals come with the shop's reward screens; until then the
// claim closes at once.
class ClaimLootPopup : public shell::BaseComponent {
public:
    using Action = std::function<void()>;
    // The reward keys of a loot in claim order with their amounts: currencies and
    // essences ("FireEssence") that are not 0, one key per egg icon (or element and
    // rarity, "Fire_Rare") counting its eggs; "XP" left out.
    static std::vector<std::pair<std::string, int>> RewardMap(const data::Loot& loot);
    // The row (0-based) of entry `counter` (from 1) of `count` entries laid on `rows` rows.
    static int RowOf(int counter, int count, int rows);

    // Fills the popup; the callbacks may be empty. The egg callbacks wait for the egg
    // reveals.
    void SetLoot(const data::Loot& loot, Action onClose, Action pvpOnOpenEgg, Action pvpOnEndOpenEgg);
    void ClaimLoot();
    // Runs the close action once and destroys the popup.
    void ClosePopup();

    const std::vector<engine::Ref<engine::GameObject>>& Icons() const { return m_icons; }

    engine::Ref<engine::GameObject> m_popupTitle;
    engine::Ref<engine::Button> m_claimButton;
    std::vector<engine::Ref<engine::GameObject>> m_twoRows, m_threeRows;
    // A reward icon (an economy::ShopPackItem).
    std::shared_ptr<engine::ObjectTemplate> m_lootItem;

protected:
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    std::vector<engine::Ref<engine::GameObject>> m_icons;
    Action m_onClose, m_pvpOnOpenEgg, m_pvpOnEndOpenEgg;
    bool m_closed = false;
};

}  // namespace economy
