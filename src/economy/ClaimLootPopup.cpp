/*
 * Turns a loot result into reward icons and handles the claim. SetLoot flattens the loot with
 * RewardMap, spreads one icon per reward over the grid rows with RowOf, then stores the callbacks
 * and wires the claim button. A claim hides the title and button and goes on to ClosePopup, which
 * runs the close action and destroys the popup once.
 */
#include "economy/ClaimLootPopup.h"

#include <algorithm>

#include "data/GameTables.h"
#include "data/PropsData.h"
#include "economy/ShopPackItem.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "logging/Logger.h"

namespace economy {
namespace {

constexpr const char* k_rarityNames[] = {"Rare", "Epic", "Legendary"};

// Sums amounts under one name and otherwise appends, so icons keep the order in which rewards were
// first met, which a sorted map would lose.
void Add(std::vector<std::pair<std::string, int>>& map, const std::string& key, int amount) {
    for (auto& [name, held] : map) {
        if (name == key) {
            held += amount;
            return;
        }
    }
    map.emplace_back(key, amount);
}

std::string EggKey(const data::EnrichedEgg& egg) {
    if (!egg.EggIcon.empty()) return egg.EggIcon;
    // Stands when the species lookup throws, so the egg still gets an icon key.
    std::string element = "Fire";
    try {
        element = data::PropsData::ElementName(
            data::PropsData::Instance().Tables()->Catalogue.GetAlienConfig(egg.Alien, 0).AlienType);
    } catch (const std::exception& error) {
        logging::Logger::Instance().Error(std::string("ClaimLootPopup: egg of ") + egg.Alien + ": " + error.what());
    }
    const auto rarity = static_cast<std::size_t>(egg.Rarity);
    // The cast to an unsigned type turns a negative rarity into a huge one, so a single comparison
    // sends everything outside the name table to "Rare". For example, element "Fire" with rarity 1
    // gives "Fire_Epic".
    return element + "_" + (rarity < std::size(k_rarityNames) ? k_rarityNames[rarity] : "Rare");
}

}  // namespace

void ClaimLootPopup::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_popupTitle);
    fields.List(m_twoRows);
    fields.List(m_threeRows);
    fields.Reference(m_lootItem);
}

std::vector<std::pair<std::string, int>> ClaimLootPopup::RewardMap(const data::Loot& loot) {
    std::vector<std::pair<std::string, int>> map;
    for (const auto& [name, amount] : loot.Currencies) {
        if (amount != 0 && name != "XP") Add(map, name, amount);
    }
    for (const auto& [element, amount] : loot.Essences) {
        if (amount != 0) Add(map, element + "Essence", amount);
    }
    // Eggs with the same key share one icon: two that both give "Fire_Rare" become a single entry
    // with amount 2.
    for (const data::EnrichedEgg& egg : loot.Eggs) Add(map, EggKey(egg), 1);
    return map;
}

// `counter` starts at 1. With 5 rewards in 2 rows, perRow is 2.5: counters 1 and 2 go to row 0, 3
// and 4 to row 1, and 5 works out as row 2, which the min brings back to 1. A single reward lands
// in the last row.
int ClaimLootPopup::RowOf(int counter, int count, int rows) {
    if (count <= 0 || rows <= 0) return 0;
    const float perRow = static_cast<float>(count) / static_cast<float>(rows);
    return std::min(static_cast<int>(static_cast<float>(counter) / perRow), rows - 1);
}

void ClaimLootPopup::SetLoot(const data::Loot& loot, Action onClose, Action pvpOnOpenEgg, Action pvpOnEndOpenEgg) {
    const std::vector<std::pair<std::string, int>> rewards = RewardMap(loot);
    const std::vector<engine::Ref<engine::GameObject>>& grids = rewards.size() > 10 ? m_threeRows : m_twoRows;
    int counter = 1;
    for (const auto& [name, amount] : rewards) {
        const int row = RowOf(counter++, static_cast<int>(rewards.size()), static_cast<int>(grids.size()));
        // Without grids RowOf answers 0 and the icons go straight under the popup, so the empty
        // list is never indexed.
        engine::GameObject* parent = grids.empty() ? &GetGameObject() : grids[static_cast<std::size_t>(row)].Get();
        if (parent == nullptr || !m_lootItem) continue;
        engine::GameObject& icon = GetEngine().Instantiate(*m_lootItem, parent);
        if (ShopPackItem* item = icon.GetComponent<ShopPackItem>()) item->Init(name, amount, "x");
        m_icons.emplace_back(icon);
    }
    m_onClose = std::move(onClose);
    m_pvpOnOpenEgg = std::move(pvpOnOpenEgg);
    m_pvpOnEndOpenEgg = std::move(pvpOnEndOpenEgg);
    if (engine::Button* claim = m_claimButton.Get()) {
        const engine::Ref<ClaimLootPopup> self(*this);
        // Keeps a repeated SetLoot from stacking listeners on the button.
        claim->OnClick().RemoveAllListeners();
        claim->OnClick().AddListener([self] {
            if (ClaimLootPopup* popup = self.Get()) popup->ClaimLoot();
        });
    }
}

void ClaimLootPopup::ClaimLoot() {
    // Hidden first because the close action runs while the popup still exists.
    if (engine::GameObject* title = m_popupTitle.Get()) title->SetActive(false);
    if (engine::Button* claim = m_claimButton.Get()) claim->GetGameObject().SetActive(false);
    ClosePopup();
}

void ClaimLootPopup::ClosePopup() {
    if (m_closed) return;
    m_closed = true;
    if (m_onClose) {
        // A copy runs, so the callback may replace the member without destroying the function
        // being executed.
        const Action onClose = m_onClose;
        onClose();
    }
    GetEngine().Destroy(&GetGameObject());
}

}  // namespace economy
