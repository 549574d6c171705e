#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/rules/MatchData.h"
#include "data/AlienData.h"
#include "engine/Event.h"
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
    // Hidden templates copied when needed.
    engine::Ref<engine::GameObject> m_refillEnergyPopup, m_buyFoodPopup;
    engine::Event<> OnOpen;

protected:
    void Start() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    void BindButtons(bool bind);
    engine::GameObject* CopyOverScreen(const engine::Ref<engine::GameObject>& source);

    bool canPlay = false;
    std::function<void()> m_onClose;
};

}  // namespace modes
