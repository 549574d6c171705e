/*
 * Fills a creature card from a stage config and the player's profile. LoadAlienController stores
 * the stage, species and level first, because the steps after it read them, then sets the widgets
 * and ends with SetAlienLevelProgress. That method turns the species' Stomach into lit food blocks
 * and can be called again after a feeding. It works from the stored level, so a level change needs
 * a new load.
 */
#include "collection/AlienController.h"

#include <exception>
#include <memory>
#include <string>

#include "data/GameTables.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileHelpers.h"
#include "data/PropsData.h"
#include "engine/GameObject.h"
#include "engine/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "logging/Logger.h"

namespace collection {
namespace {

constexpr float k_flashSeconds = 0.5f;

// Null stands for a missing profile, progress deck or species entry. CalculatePower then goes on
// with 0 for MagicVovorIvar, while SetAlienLevelProgress leaves the blocks as they are.
const data::SpecieProgress* ProgressOf(std::string_view specieName) {
    const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
    if (!profile || !profile->SpeciesProgressDeck) return nullptr;
    return profile->SpeciesProgressDeck->FindValue(std::string(specieName));
}

// A missing table counts as 0 entries, so SetAlienLevelProgress takes level 0 and above as the top
// level.
int UpgradeCount(const data::GameTables& tables) {
    return tables.UpgradeCosts.Has() ? static_cast<int>(tables.UpgradeCosts->size()) : 0;
}

}  // namespace

void AlienController::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_bubbleImage);
    fields.List(m_stars);
    fields.List(m_foodBlocks);
    fields.Reference(m_content);
    fields.Reference(m_badge);
}

void AlienController::LoadAlienController(AlienFunction alienFunction, const data::AlienConfig& config,
                                          std::string_view specieName, int level, bool isNew) {
    m_config = config;
    m_specieName = std::string(specieName);
    m_level = level;
    m_function = alienFunction;
    // Cleared before the power text is set, since CalculatePower returns 0 for an empty card.
    m_empty = false;
    if (engine::Image* bubble = m_bubbleImage.Get()) {
        bubble->SetSprite(std::make_shared<engine::Sprite>("Bubble_" + config.Name, nullptr,
                                                           engine::Rect{0.f, 0.f, 64.f, 64.f}));
    }
    if (engine::GameObject* content = m_content.Get()) content->SetActive(true);
    // Levels are shown from 1: level 0 shows 1 and level 3 shows 4. A negative level also shows 1.
    if (engine::Label* text = m_levelText.Get()) text->SetText(std::to_string(level < 1 ? 1 : level + 1));
    if (engine::Label* text = m_powerText.Get()) text->SetText(std::to_string(CalculatePower()));
    int stars = 0;
    try {
        // std::stoi throws on text with no leading number and on a value out of range; either way
        // the card shows no stars.
        stars = std::stoi(config.Stars);
    } catch (const std::exception&) {
        stars = 0;
    }
    for (std::size_t i = 0; i < m_stars.size(); ++i) {
        if (engine::GameObject* star = m_stars[i].Get()) star->SetActive(static_cast<int>(i) < stars);
    }
    if (engine::GameObject* badge = m_badge.Get()) badge->SetActive(isNew);
    SetAlienLevelProgress(false);
}

int AlienController::GetNextAlienLevel() const {
    // With 10 entries the last index is 9: level 8 gives 9, and level 9 stays at 9. With no
    // entries the upper bound is 0.
    const int last = UpgradeCount(*data::PropsData::Instance().Tables()) - 1;
    return std::min(m_level + 1, std::max(last, 0));
}

int AlienController::CalculatePower() const {
    if (m_empty) return 0;
    const data::StatsInfo* stats = m_config.Stats.FindValue(m_level);
    if (stats == nullptr) return 0;
    const data::SpecieProgress* progress = ProgressOf(m_specieName);
    try {
        return data::ProfileHelpers::CalculateAlienPower(stats->Energy, stats->Attack,
                                                         progress ? progress->MagicVovorIvar : 0,
                                                         *data::PropsData::Instance().Tables());
    } catch (const std::exception& error) {
        logging::Logger::Instance().Error(std::string("AlienController: power: ") + error.what());
        return 0;
    }
}

void AlienController::SetAlienLevelProgress(bool ifFeed) {
    if (m_specieName == "empty") return;
    const data::SpecieProgress* progress = ProgressOf(m_specieName);
    if (progress == nullptr) return;
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    if (m_level + 1 >= UpgradeCount(*tables)) {
        logging::Logger::Instance().Info("Max Level reached! " + m_specieName);
        return;
    }
    const data::UpgradeInfo* upgrade = tables->UpgradeCosts->FindValue(m_level + 1);
    const int needed = upgrade ? upgrade->Gold : 0;
    // A flash still waiting would end with ShowBlocks(0) and wipe the blocks drawn below.
    StopCoroutine(m_flash);
    // A Stomach of 30 with 120 needed gives 0.25. When needed is 0, a Stomach of 0 or more takes
    // the other branch and nothing is divided by zero.
    const float fill = progress->Stomach < needed ? static_cast<float>(progress->Stomach) / static_cast<float>(needed)
                                                  : 1.f;
    ShowBlocks(fill);
    // The empty bar is already drawn here, so a card that is not active in the hierarchy just
    // stays empty without the flash.
    if (fill == 0.f && ifFeed && GetGameObject().ActiveInHierarchy()) m_flash = StartCoroutine(FlashBlocks());
}

void AlienController::ShowBlocks(float fill) {
    float blocks = 1.f;
    try {
        blocks = data::PropsData::Instance().Tables()->Gameplay.GetFloat("k_blocksOfFood");
    } catch (const std::exception&) {
        blocks = static_cast<float>(m_foodBlocks.size());
    }
    for (std::size_t i = 0; i < m_foodBlocks.size(); ++i) {
        if (engine::GameObject* block = m_foodBlocks[i].Get()) {
            // With 5 blocks and a fill of 0.5 the thresholds are 0, 0.2, 0.4, 0.6 and 0.8, so
            // three blocks light up. The strict comparison keeps the first block dark at a fill of
            // 0.
            block->SetActive(fill > static_cast<float>(i) / blocks);
        }
    }
}

engine::Routine AlienController::FlashBlocks() {
    // A fill of 2 is above the thresholds of a normal bar, which stay below 1, so the whole bar
    // lights up.
    ShowBlocks(2.f);
    co_await engine::WaitForSeconds{k_flashSeconds};
    ShowBlocks(0.f);
}

}  // namespace collection
