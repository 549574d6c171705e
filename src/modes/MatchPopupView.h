#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/AlienData.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "shell/BaseComponent.h"

namespace collection {
class AlienController;
}

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
}  // namespace engine

namespace modes {

class GameSceneBackgrounds;
class PveAlien;

// What the prefight popup shows: the enemy previews, the squad's cards with their
// feed buttons, the level, the energy cost, the node's stars and chest and the
// world's background.
class MatchPopupView : public shell::BaseComponent {
public:
    using FeedAction = std::function<void(collection::AlienController& alien, int neededFood, const std::string& from)>;

    void ResetPopup();
    void SetEnemyTeam(const std::vector<data::AlienData>& aliens);
    void SetSquadPower();
    // "#popup_alieninfo_level" with the level of the node.
    void SetLevelText(int world, int mission);
    void SetLevelText(const std::string& text);
    // Composite formatting without arguments: "{{" and "}}" become single braces, any
    // other placeholder stays as written.
    static std::string FormatWithoutArguments(const std::string& text);
    void SetLivesText(int lives, bool canPlay);
    void PlayOutOfLivesAnim();
    void ShowStars(int numOfStars);
    void ShowChest(int numOfStars);
    // `squad`: slot to species key, "empty" for an empty slot.
    void SetSquadAliens(const std::map<int, std::string>& squad, FeedAction onFeed, const std::string& from);
    void RefreshNeededFood();
    void HideAllAlienControllers(int count);
    // The number of levels of a species' table; 0 for an unknown species.
    static int GetMaxAlienLevel(const std::string& specieKey);
    // The feed chunk of a card: the next level's gold divided by k_blocksOfFood.
    static int NeededFood(const collection::AlienController& card);
    void SetWorldBG(int world);
    void SetWorldBGSprite(std::shared_ptr<engine::Sprite> sprite);

    const std::vector<engine::Ref<collection::AlienController>>& SquadTeam() const { return m_squadTeam; }
    const std::vector<engine::Ref<engine::Button>>& FeedButtons() const { return m_feedButtons; }

    std::vector<engine::Ref<PveAlien>> m_enemyTeam;
    std::vector<engine::Ref<collection::AlienController>> m_upSquadControllers;
    engine::Ref<engine::Label> m_levelText, m_livesText, m_squadPower;
    // The food counter beside Play: the profile's food, as feeding spends it.
    engine::Ref<engine::Label> m_foodText;
    std::vector<engine::Ref<engine::GameObject>> m_stars;
    engine::Ref<engine::GameObject> m_ChestLocked, m_ChestUnlocked;
    engine::Ref<engine::Image> m_worldBG;
    std::shared_ptr<GameSceneBackgrounds> m_backgrounds;

protected:
    void Update() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    std::vector<engine::Ref<collection::AlienController>> m_squadTeam;
    std::vector<engine::Ref<engine::Button>> m_feedButtons;
    std::vector<engine::Ref<engine::Label>> m_feedAmounts;
    std::vector<std::string> m_squadNames;
    std::optional<std::vector<data::AlienData>> m_aliens;
};

}  // namespace modes
