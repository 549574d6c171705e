#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/rules/MatchData.h"
#include "data/AlienData.h"
#include "engine/Event.h"
#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "shell/BaseComponent.h"

namespace collection {
class AlienController;
class SquadSelector;
}  // namespace collection

namespace engine {
class Button;
class GameObject;
class Image;
}  // namespace engine

namespace shell {
class TopBarManager;
}

namespace modes {

class MatchPopupView;

// The prefight popup of the match MatchSetupData describes: the energy cost, the
// strongest enemies, the node's stars, the level, the squad with its feed buttons.
// Play spends the energy ("SubstractCurrentLevelLives") and loads "Game".
class MatchPopupController : public shell::BaseComponent {
public:
    // `lives`: the energy cost; `pOnClose` runs when the popup closes (may be none).
    void ShowPopup(int lives, std::function<void()> pOnClose);
    void Play();
    void ClosePopup();
    void OnFeed(collection::AlienController& alien, int neededFood, const std::string& from);
    void RefreshLives();

    void SetLivesText(int lives);
    // The three highest levels of every round's creatures, lowest of them first; of
    // equal levels the later-gathered stay.
    static std::vector<data::AlienData> GetStongerAliens(const std::vector<battle::RoundData>& rounds);
    void SetSquadAliens();
    // Selects the tab of the profile's current squad.
    void SetSquadSelector();
    // A squad tab's press: switches the current squad ("SetCurrentSquad") and redraws it.
    void ClickOnSquadSelector(collection::SquadSelector& clickedSelector);
    void SetNumberOfStars();
    void ShowRefillEnergyPopup();

    bool CanPlay() const { return canPlay; }
    bool IsOpen() const;

    engine::Ref<MatchPopupView> m_matchPopupView;
    engine::Ref<shell::TopBarManager> m_topBar;
    engine::Ref<engine::GameObject> m_parent;
    engine::Ref<engine::Button> m_playButton, m_closeButton;
    engine::Ref<engine::Image> m_lifeImage;
    std::shared_ptr<engine::Sprite> m_normalLivesSprite;
    // Tab k selects squad k + 1.
    std::vector<engine::Ref<collection::SquadSelector>> m_squadSelectors;
    // Hidden template copied when needed.
    engine::Ref<engine::GameObject> m_refillEnergyPopup;
    // The evolution reveal (collection::EvolvePopup) and the not-enough-food popup
    // (economy::BuyFoodPopup).
    std::shared_ptr<engine::ObjectTemplate> m_evolvePopup, m_buyFoodPopup;
    engine::Event<> OnOpen;

protected:
    void Start() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    void BindButtons(bool bind);
    void OpenEvolvePopup(const std::string& specie, const std::string& stageBefore, int levelBefore);
    engine::GameObject* CopyOverScreen(const engine::Ref<engine::GameObject>& source);
    engine::GameObject* MakeOverScreen(const std::shared_ptr<engine::ObjectTemplate>& source);

    engine::Ref<collection::SquadSelector> m_selectedSquadSelector;
    bool canPlay = false;
    std::function<void()> m_onClose;
};

}  // namespace modes
