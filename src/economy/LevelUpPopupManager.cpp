/*
 * Builds the level-up panel hidden, then fills and shows it from the profile and the game tables.
 * Build creates the labels, rows and buttons and keeps refs to them, which ShowPopup tests before
 * each use. The level resolved from the profile is shown as the old one and its successor as the
 * new one; rewards and energy come from the table entry of the resolved level, while unlocks are
 * matched against the successor.
 */
#include "economy/LevelUpPopupManager.h"

#include <exception>
#include <string>

#include "data/GameTables.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileResolver.h"
#include "data/PropsData.h"
#include "economy/PopupParts.h"
#include "economy/ShopPackItem.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Label.h"
#include "logging/Logger.h"
#include "shell/LocKit.h"
#include "shell/TopBarManager.h"

namespace economy {
namespace {

// The break goes before the new line, and only when there is text already, so the result neither
// starts nor ends with an empty line.
void AppendLine(std::string& text, const std::string& line) {
    if (!text.empty()) text += "\n";
    text += line;
}

}  // namespace

void LevelUpPopupManager::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_maxEnergyChanged);
    fields.Reference(m_multipleRewardsContainer);
    fields.Reference(m_singleRewardContainer);
    fields.Reference(m_rewardItem);
    fields.Reference(m_unlock);
}

LevelUpPopupManager& LevelUpPopupManager::Build(engine::GameObject& parent) {
    engine::GameObject& root = PopupParts::Overlay(parent, "LevelUpPopup", k_sortingOrder);
    engine::GameObject& panel = PopupParts::Panel(root, {0.f, -40.f}, {900.f, 1200.f});
    PopupParts::Text(panel, "TXT_Title", {0.f, 500.f}, {800.f, 110.f}, 80.f, "#level_up_title");

    LevelUpPopupManager& popup = root.AddComponent<LevelUpPopupManager>();
    popup.m_previousLevelText = PopupParts::Text(panel, "TXT_PreviousLevel", {-220.f, 320.f}, {220.f, 160.f}, 110.f);
    PopupParts::Text(panel, "TXT_Arrow", {0.f, 320.f}, {140.f, 120.f}, 90.f, ">");
    popup.m_currentLevelText = PopupParts::Text(panel, "TXT_CurrentLevel", {220.f, 320.f}, {220.f, 160.f}, 130.f);

    engine::GameObject& energy = PopupParts::Box(panel, "CNT_MaxEnergy", {0.f, 150.f}, {600.f, 110.f});
    PopupParts::Icon(energy, "IMG_Energy", {-200.f, 0.f}, {90.f, 90.f});
    popup.m_newMaxEnergyAmount = PopupParts::Text(energy, "TXT_MaxEnergy", {60.f, 0.f}, {360.f, 90.f}, 60.f);
    // Hidden until ShowPopup finds that the maximum energy grew.
    energy.SetActive(false);
    popup.m_maxEnergyChanged = energy;

    popup.m_multipleRewardsContainer = PopupParts::Row(panel, "CNT_MultipleRewards", {0.f, -40.f}, {800.f, 200.f});
    popup.m_singleRewardContainer = PopupParts::Row(panel, "CNT_SingleReward", {0.f, 40.f}, {800.f, 200.f});
    popup.m_rewardItem = PopupParts::RewardIconTemplate();

    engine::GameObject& unlock = PopupParts::Box(panel, "CNT_Unlock", {0.f, -260.f}, {800.f, 180.f});
    popup.m_unlockText = PopupParts::Text(unlock, "TXT_Unlock", {0.f, 0.f}, {760.f, 160.f}, 44.f);
    unlock.SetActive(false);
    popup.m_unlock = unlock;

    popup.m_closeButton = PopupParts::TextButton(panel, "BTN_Continue", {0.f, -480.f}, {420.f, 140.f},
                                                 PopupParts::k_playColor, "OK", 64.f);
    // The listener holds a ref, not a plain reference, so a click that comes after the popup is
    // gone does nothing.
    const engine::Ref<LevelUpPopupManager> self(popup);
    popup.m_closeButton->OnClick().AddListener([self] {
        if (LevelUpPopupManager* shown = self.Get()) shown->ClosePopup();
    });
    popup.m_topBar = shell::TopBarManager::Build(root);
    root.SetActive(false);
    return popup;
}

void LevelUpPopupManager::ShowPopup() {
    const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    // Without a profile, or when the level cannot be resolved, the popup still opens and works
    // with level 0.
    int level = 0;
    if (profile) {
        try {
            level = data::ProfileResolver::Instance().GetPlayerLevel(*profile);
        } catch (const std::exception& error) {
            logging::Logger::Instance().Error(std::string("LevelUpPopupManager: no player level: ") + error.what());
        }
    }
    if (engine::Label* label = m_previousLevelText.Get()) label->SetText(std::to_string(level));
    if (engine::Label* label = m_currentLevelText.Get()) label->SetText(std::to_string(level + 1));

    const data::PlayerLevelInfo* current = tables->PlayerLevels.Has() ? tables->PlayerLevels->FindValue(level) : nullptr;
    const data::PlayerLevelInfo* previous =
        tables->PlayerLevels.Has() ? tables->PlayerLevels->FindValue(level - 1) : nullptr;
    // Growth is measured from the entry of level - 1 to that of level: at level 5, a maximum of 20
    // in entry 4 and 22 in entry 5 shows 22. If either entry is missing, no growth is shown.
    const bool energyGrew = current != nullptr && previous != nullptr && previous->MaxLifes < current->MaxLifes;
    if (energyGrew) {
        if (engine::Label* label = m_newMaxEnergyAmount.Get()) label->SetText(std::to_string(current->MaxLifes));
        if (engine::GameObject* line = m_maxEnergyChanged.Get()) line->SetActive(true);
        if (shell::TopBarManager* bar = m_topBar.Get()) bar->SetProfileData(profile);
    }
    // The energy line picks the row, not the number of rewards: with the line shown they go to the
    // lower row at y -40, otherwise to the one at y 40.
    engine::GameObject* row = energyGrew ? m_multipleRewardsContainer.Get() : m_singleRewardContainer.Get();
    if (current != nullptr && row != nullptr && m_rewardItem) {
        for (const auto& [name, amount] : current->Loot) {
            engine::GameObject& icon = GetEngine().Instantiate(*m_rewardItem, row);
            if (ShopPackItem* item = icon.GetComponent<ShopPackItem>()) item->Init(name, amount, "x");
        }
    }

    std::string unlocks;
    shell::LocKit& texts = shell::LocKit::Instance();
    if (tables->Nests.Has()) {
        for (const auto& [id, nest] : *tables->Nests) {
            // Matched by equality with the new level, so nests of lower levels are not listed
            // again.
            if (nest.UserLevelToUnlock == level + 1) AppendLine(unlocks, texts.Get("#unlock_nest"));
        }
    }
    const data::GameParameters& gameplay = tables->Gameplay;
    // The parameter is a float and is cut to an int before the comparison: 7.0 matches when the
    // resolved level is 6.
    if (gameplay.Has("k_PVPUnlockedAtLevel") &&
        static_cast<int>(gameplay.GetFloat("k_PVPUnlockedAtLevel")) == level + 1) {
        AppendLine(unlocks, texts.Get("#unlock_pvp"));
    }
    if (!unlocks.empty()) {
        if (engine::GameObject* panel = m_unlock.Get()) panel->SetActive(true);
    }
    if (engine::Label* label = m_unlockText.Get()) label->SetText(unlocks);
    GetGameObject().SetActive(true);
}

void LevelUpPopupManager::ClosePopup() { GetGameObject().SetActive(false); }

}  // namespace economy
