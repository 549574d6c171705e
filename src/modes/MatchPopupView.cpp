/*
 * Draws the content of the prefight popup: enemy previews, squad cards with their feed buttons,
 * stars, chest, texts and the world background. The controller pushes data in, and the view looks
 * up levels, prices and names in the game tables. SetSquadAliens builds parallel lists of cards,
 * names, feed buttons and amounts that RefreshNeededFood later walks by index, so it has to run
 * first. SetEnemyTeam stores the enemies that Update keeps working on each frame until ResetPopup
 * clears them. Bad table data is logged and the affected item skipped, so the rest of the popup
 * still appears.
 */
#include "modes/MatchPopupView.h"

#include <algorithm>
#include <exception>
#include <string>

#include "collection/AlienController.h"
#include "data/GameTables.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/PropsData.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "logging/Logger.h"
#include "modes/GameSceneBackgrounds.h"
#include "modes/PveAlien.h"
#include "shell/LocKit.h"

namespace modes {
namespace {

logging::Logger& Log() { return logging::Logger::Instance(); }

constexpr engine::Color k_white{1.f, 1.f, 1.f, 1.f};
constexpr engine::Color k_red{1.f, 0.2f, 0.2f, 1.f};
// White with zero alpha: it makes a feed button invisible while its object stays active.
constexpr engine::Color k_clear{1.f, 1.f, 1.f, 0.f};
constexpr float k_outOfLivesScale = 1.2f;
constexpr float k_outOfLivesSeconds = 0.2f;

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* held = object.Get()) held->SetActive(active);
}

}  // namespace

// The text labels are not declared here, so each method that writes to one tests it for null
// first.
void MatchPopupView::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.List(m_enemyTeam);
    fields.List(m_upSquadControllers);
    fields.List(m_stars);
    fields.Reference(m_ChestLocked);
    fields.Reference(m_ChestUnlocked);
    fields.Reference(m_worldBG);
}

// Empties and hides every enemy slot. Clearing m_aliens also stops Update, which would otherwise
// go on applying skins for the previous match.
void MatchPopupView::ResetPopup() {
    for (const engine::Ref<PveAlien>& preview : m_enemyTeam) {
        if (PveAlien* alien = preview.Get()) {
            alien->ClearSkeleton();
            alien->GetGameObject().SetActive(false);
        }
    }
    m_aliens.reset();
}

// Puts enemy i into preview slot i; enemies beyond the last slot are dropped. A slot whose enemy
// has no name or no table entry is skipped and keeps its state, so ResetPopup should run first to
// leave it hidden.
void MatchPopupView::SetEnemyTeam(const std::vector<data::AlienData>& aliens) {
    m_aliens = aliens;
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    for (std::size_t i = 0; i < aliens.size() && i < m_enemyTeam.size(); ++i) {
        PveAlien* preview = m_enemyTeam[i].Get();
        const data::AlienData& alien = aliens[i];
        if (preview == nullptr || !alien.Name) continue;
        // Only a starting value: the lookup either replaces it or throws, and the catch moves on
        // to the next enemy.
        board::ElementType element = board::ElementType::Count;
        try {
            element = tables->Catalogue.GetAlienConfig(*alien.Name, alien.Level).AlienType;
        } catch (const std::exception& error) {
            Log().Error(std::string("MatchPopupView: no preview of ") + *alien.Name + ": " + error.what());
            continue;
        }
        preview->SetAlien(*alien.Name, alien.Level, element);
        preview->GetGameObject().SetActive(true);
        preview->TryToChangeSkin(*alien.Name, alien.Level);
    }
}

// Repeats TryToChangeSkin each frame for the previews on show. The active check leaves out slots
// that SetEnemyTeam skipped and all slots while the popup is hidden.
void MatchPopupView::Update() {
    if (!m_aliens) return;
    for (std::size_t i = 0; i < m_aliens->size() && i < m_enemyTeam.size(); ++i) {
        PveAlien* preview = m_enemyTeam[i].Get();
        const data::AlienData& alien = (*m_aliens)[i];
        if (preview != nullptr && alien.Name && preview->GetGameObject().ActiveInHierarchy()) {
            preview->TryToChangeSkin(*alien.Name, alien.Level);
        }
    }
}

// Adds up the power of the cards active in the hierarchy. Cards hidden for unused slots do not
// count, and neither do any cards under an inactive parent, so the total is meaningful only once
// the popup is visible.
void MatchPopupView::SetSquadPower() {
    int power = 0;
    for (const engine::Ref<collection::AlienController>& card : m_upSquadControllers) {
        if (const collection::AlienController* held = card.Get(); held && held->GetGameObject().ActiveInHierarchy()) {
            power += held->CalculatePower();
        }
    }
    if (engine::Label* label = m_squadPower.Get()) label->SetText(std::to_string(power));
}

// Collapses doubled braces as a format call would, but leaves single ones alone instead of failing
// on them: "{{a}}" becomes "{a}", and "{a}" stays as it is. Pairs are consumed from the left, so
// "{{{" gives "{{".
std::string MatchPopupView::FormatWithoutArguments(const std::string& text) {
    std::string formatted;
    formatted.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        formatted += c;
        if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) ++i;
    }
    return formatted;
}

// Shows the level number stored for the node, not the mission number itself. If the world or node
// is not in the tables, the error is logged and the label keeps its previous text.
void MatchPopupView::SetLevelText(int world, int mission) {
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    const data::WorldInfo* info = tables->Worlds.Has() ? tables->Worlds->FindValue(world) : nullptr;
    const data::NodeInfo* node = info ? info->Nodes.FindValue(mission) : nullptr;
    if (node == nullptr) {
        Log().Error("MatchPopupView: no level at world " + std::to_string(world) + " node " + std::to_string(mission));
        return;
    }
    std::string text = shell::LocKit::Instance().Get("#popup_alieninfo_level");
    const std::string number = std::to_string(node->Level);
    // Replaces each "{level}", whose length is the 7 below, and resumes the search after the
    // inserted digits. With level 12, "Level {level}" becomes "Level 12".
    for (std::size_t at = text.find("{level}"); at != std::string::npos; at = text.find("{level}", at + number.size())) {
        text.replace(at, 7, number);
    }
    SetLevelText(FormatWithoutArguments(text));
}

void MatchPopupView::SetLevelText(const std::string& text) {
    if (engine::Label* label = m_levelText.Get()) label->SetText(text);
}

void MatchPopupView::SetLivesText(int lives, bool canPlay) {
    if (engine::Label* label = m_livesText.Get()) {
        label->SetText(std::to_string(lives));
        label->SetColor(canPlay ? k_white : k_red);
    }
}

// Grows the cost label to 1.2 times its size over 0.2 seconds, then sets it straight back to
// normal. The completion callback holds a Ref because the label may be destroyed while the tween
// runs.
void MatchPopupView::PlayOutOfLivesAnim() {
    engine::Label* label = m_livesText.Get();
    if (label == nullptr) return;
    engine::Ref<engine::GameObject> object(label->GetGameObject());
    engine::TweenManager::Of(GetEngine())
        .Scale(label->GetGameObject(), k_outOfLivesScale, k_outOfLivesSeconds)
        .OnComplete([object] {
            if (engine::GameObject* held = object.Get()) held->SetLocalScale({1.f, 1.f, 1.f});
        });
}

// Star i is lit when i is below the count, so 2 stars light the first two objects and turn off the
// rest.
void MatchPopupView::ShowStars(int numOfStars) {
    for (std::size_t i = 0; i < m_stars.size(); ++i) SetActive(m_stars[i], static_cast<int>(i) < numOfStars);
}

// The two conditions are exact opposites for whole numbers, so one chest picture shows at a time;
// the unlocked one needs at least 3 stars.
void MatchPopupView::ShowChest(int numOfStars) {
    SetActive(m_ChestLocked, numOfStars < 3);
    SetActive(m_ChestUnlocked, numOfStars > 2);
}

// The price of the card's next level in food: its gold cost divided by the blocks setting, rounded
// down. A cost of 1003 with 4 blocks gives 250. The result is 0 when there is no upgrade row, when
// the setting truncates to 0, which would otherwise divide by zero, or when a lookup throws.
int MatchPopupView::NeededFood(const collection::AlienController& card) {
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    try {
        const data::UpgradeInfo* upgrade = tables->UpgradeCosts->FindValue(card.GetNextAlienLevel());
        const int blocks = static_cast<int>(tables->Gameplay.GetFloat("k_blocksOfFood"));
        return upgrade && blocks != 0 ? upgrade->Gold / blocks : 0;
    } catch (const std::exception& error) {
        Log().Error(std::string("MatchPopupView: food: ") + error.what());
        return 0;
    }
}

// Assigns squad members to cards from the first card on, closing the gaps left by "empty" slots:
// slots holding A, "empty" and B fill cards 0 and 1. Members beyond the number of cards are
// dropped and spare cards are hidden. The lists rebuilt here must keep matching indices, since
// RefreshNeededFood reads them side by side.
void MatchPopupView::SetSquadAliens(const std::map<int, std::string>& squad, FeedAction onFeed,
                                    const std::string& from) {
    m_squadNames.clear();
    std::vector<std::string> members;
    for (const auto& [slot, name] : squad) {
        if (name != "empty") members.push_back(name);
    }
    const std::size_t count = std::min(members.size(), m_upSquadControllers.size());
    m_squadTeam.assign(m_upSquadControllers.begin(), m_upSquadControllers.begin() + static_cast<std::ptrdiff_t>(count));
    HideAllAlienControllers(static_cast<int>(count));
    m_feedButtons.clear();
    m_feedAmounts.clear();
    for (const engine::Ref<collection::AlienController>& card : m_squadTeam) {
        collection::AlienController* held = card.Get();
        engine::Button* feed = nullptr;
        engine::Label* amount = nullptr;
        if (held != nullptr) {
            // The card's own button comes first; the feed button is the second.
            const std::vector<engine::Button*> buttons = held->GetGameObject().GetComponentsInChildren<engine::Button>(true);
            if (buttons.size() > 1) feed = buttons[1];
            if (feed != nullptr) amount = feed->GetGameObject().GetComponentInChildren<engine::Label>(true);
        }
        // A card without a feed button or label still gets an empty Ref, because leaving the entry
        // out would shift later cards onto the wrong button.
        m_feedButtons.push_back(feed ? engine::Ref<engine::Button>(*feed) : engine::Ref<engine::Button>());
        m_feedAmounts.push_back(amount ? engine::Ref<engine::Label>(*amount) : engine::Ref<engine::Label>());
    }
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    data::PlayerProgressController& progress = data::PlayerProgressController::Instance();
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& specie = members[i];
        // Added before the checks that may skip this card, so that the names stay in step with
        // m_squadTeam.
        m_squadNames.push_back(specie);
        collection::AlienController* card = m_squadTeam[i].Get();
        if (card == nullptr) continue;
        try {
            const int level = progress.GetSpecieLevel(specie);
            card->LoadAlienController(collection::AlienFunction::Squad, tables->Catalogue.GetAlienConfig(specie, level),
                                      specie, level, false);
        } catch (const std::exception& error) {
            Log().Error("MatchPopupView: the squad member " + specie + ": " + error.what());
            continue;
        }
        card->SetAlienLevelProgress(false);
        // The card must be loaded first, as the price depends on its next level. The listener
        // keeps this value until SetSquadAliens runs again, so a change of level calls for a new
        // run.
        const int needed = NeededFood(*card);
        if (engine::Button* feed = m_feedButtons[i].Get()) {
            // The same card objects are reused at each redraw; without this, one press would feed
            // once for every earlier redraw.
            feed->OnClick().RemoveAllListeners();
            engine::Ref<collection::AlienController> target(*card);
            feed->OnClick().AddListener([target, needed, onFeed, from] {
                if (collection::AlienController* fed = target.Get(); fed && onFeed) onFeed(*fed, needed, from);
            });
        }
        card->GetGameObject().SetActive(true);
    }
}

// Hides the cards from index count onward; a negative count is treated as 0 and hides them all.
void MatchPopupView::HideAllAlienControllers(int count) {
    for (std::size_t i = static_cast<std::size_t>(std::max(count, 0)); i < m_upSquadControllers.size(); ++i) {
        if (collection::AlienController* card = m_upSquadControllers[i].Get()) card->GetGameObject().SetActive(false);
    }
}

// Finds the species by the name of its first evolution and returns how many stat entries that
// evolution has. An unknown key gives 0.
int MatchPopupView::GetMaxAlienLevel(const std::string& specieKey) {
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    for (const data::Specie& specie : tables->Species) {
        if (!specie.Evolutions.empty() && specie.Evolutions.front().Name == specieKey) {
            return static_cast<int>(specie.Evolutions.front().Stats.size());
        }
    }
    return 0;
}

void MatchPopupView::RefreshNeededFood() {
    if (engine::Label* food = m_foodText.Get()) {
        const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
        food->SetText(std::to_string(profile ? profile->Food : 0));
    }
    for (std::size_t i = 0; i < m_squadTeam.size() && i < m_squadNames.size(); ++i) {
        if (m_squadNames[i] == "empty") continue;
        const collection::AlienController* card = m_squadTeam[i].Get();
        if (card == nullptr) continue;
        // Levels index the stat entries from 0, so the last entry is the cap: with 10 entries,
        // levels 0 to 8 can be fed and level 9 cannot. For an unknown species the limit is -1,
        // which turns feeding off.
        const bool canFeed = card->AlienLevel() < GetMaxAlienLevel(m_squadNames[i]) - 1;
        const engine::Color colour = canFeed ? k_white : k_clear;
        engine::Button* feed = m_feedButtons[i].Get();
        if (feed != nullptr) {
            if (engine::Image* image = feed->GetGameObject().GetComponent<engine::Image>()) image->SetColor(colour);
            if (engine::GameObject* food = feed->GetGameObject().FindChild("FoodImage")) {
                if (engine::Image* image = food->GetComponent<engine::Image>()) image->SetColor(colour);
            }
            // Needed as well as the colour, since an invisible button would still accept presses.
            feed->SetInteractable(canFeed);
        }
        if (engine::Label* amount = m_feedAmounts[i].Get()) {
            amount->SetColor(colour);
            amount->SetText(std::to_string(NeededFood(*card)));
        }
    }
}

// Switches the background to the given world, counted from 1, so world 1 uses entry 0. Handles of
// earlier backgrounds are released before the range check, so an unknown world frees them too but
// leaves the image showing what it had. The new sprite loads in the background and is set once
// ready.
void MatchPopupView::SetWorldBG(int world) {
    if (!m_backgrounds) return;
    m_backgrounds->ReleaseAll(GetEngine().Resources());
    const int index = world - 1;
    const int count = static_cast<int>(m_backgrounds->GetBackgrounds().size());
    if (index < 0 || index >= count) {
        Log().Info(std::to_string(count) + " available, asked for " + std::to_string(index));
        return;
    }
    BackgroundReference& reference = m_backgrounds->GetBackgrounds()[static_cast<std::size_t>(index)];
    reference.LoadAssetAsync(GetEngine().Resources());
    engine::Ref<MatchPopupView> self(*this);
    engine::ResourceRequest handle = reference.Handle();
    // The view and the handle are passed as parameters because a coroutine copies those into its
    // own frame. Lambda captures would live in the temporary closure, which is gone after this
    // statement while the coroutine is still waiting.
    StartCoroutine([](engine::Ref<MatchPopupView> view, engine::ResourceRequest load) -> engine::Routine {
        while (!load.IsDone()) co_await engine::NextFrame{};
        if (MatchPopupView* shown = view.Get()) shown->SetWorldBGSprite(load.Get<engine::Sprite>());
    }(self, handle));
}

// A null sprite, as from a load that gave nothing, keeps the current picture. The colour is set to
// white together with the sprite so that the picture shows opaque and untinted.
void MatchPopupView::SetWorldBGSprite(std::shared_ptr<engine::Sprite> sprite) {
    if (!sprite) return;
    if (engine::Image* image = m_worldBG.Get()) {
        image->SetSprite(std::move(sprite));
        image->SetColor(k_white);
    }
}

}  // namespace modes
