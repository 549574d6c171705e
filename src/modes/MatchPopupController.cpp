/*
 * Fills and runs the popup shown before a match. ShowPopup reads MatchSetupData and the current
 * profile, so the setup must describe the match before it is called, and it pushes each piece of
 * content into MatchPopupView. Button, squad tab and feed callbacks then come back here, send
 * profile commands through CommandManager and redraw from the profile afterwards. SetLivesText
 * decides canPlay, which Play trusts when choosing between the refill popup and spending energy to
 * load the battle scene. Callbacks hold an engine::Ref to the controller and test it, since they
 * may run after the popup is gone.
 */
#include "modes/MatchPopupController.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <map>
#include <string>

#include "analytics/ClientEventsSingleton.h"
#include "backend/CommandManager.h"
#include "battle/rules/MatchSetupData.h"
#include "collection/AlienController.h"
#include "collection/BTN_Feed_Script.h"
#include "collection/EvolvePopup.h"
#include "collection/SquadSelector.h"
#include "data/GameTables.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileQueries.h"
#include "data/ProfileResolverResponse.h"
#include "data/Specie.h"
#include "data/PropsData.h"
#include "economy/BuyFoodPopup.h"
#include "economy/RefillEnergyPopup.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/input/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "logging/Logger.h"
#include "modes/GameSceneBackgrounds.h"
#include "modes/MatchPopupView.h"
#include "shell/AnalyticsHooks.h"
#include "shell/BackButtonManager.h"
#include "shell/BadgeManager.h"
#include "shell/ClickSound.h"
#include "shell/LoadingType.h"
#include "shell/LocalNotificationsManager.h"
#include "shell/ManageScenes.h"
#include "shell/TopBarManager.h"
#include "tutorial/TutorialManager.h"

namespace modes {
namespace {

logging::Logger& Log() { return logging::Logger::Instance(); }

// May be null, so callers test it before use. Holding the returned shared_ptr in a local keeps
// that profile alive until the caller is done with it.
std::shared_ptr<data::ProfileData> Profile() { return data::PlayerProgressController::Instance().ProfileData(); }

// Lowercases names for the dotted analytics keys. The lambda takes unsigned char because
// std::tolower is undefined for negative char values, which bytes outside ASCII can be.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

}  // namespace

// The play and close buttons, the top bar and the squad tabs are not declared here, and this class
// does not assign them either; code that uses them tests for null first.
void MatchPopupController::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_matchPopupView);
    fields.Reference(m_parent);
    fields.Reference(m_lifeImage);
    fields.Reference(m_normalLivesSprite);
    fields.Reference(m_refillEnergyPopup);
    fields.Reference(m_evolvePopup);
    fields.Reference(m_buyFoodPopup);
}

// Hooks up the squad tabs once, for the life of the component, unlike the play and close buttons,
// which BindButtons attaches at each opening and detaches at each closing.
void MatchPopupController::Start() {
    engine::Ref<MatchPopupController> self(*this);
    for (const engine::Ref<collection::SquadSelector>& tab : m_squadSelectors) {
        if (collection::SquadSelector* held = tab.Get()) {
            held->RegisterOnClickCallback([self](collection::SquadSelector& clicked) {
                if (MatchPopupController* popup = self.Get()) popup->ClickOnSquadSelector(clicked);
            });
        }
    }
    // The world map draws the popup through its orthographic camera, the battle
    // scene through its effects camera.
    for (engine::Camera* camera : GetEngine().FindObjectsOfType<engine::Camera>()) {
        const std::string& scene = camera->GetGameObject().GetScene().Name();
        const std::string& name = camera->GetGameObject().Name();
        if ((name == "OrtoCamera" && scene == "WorldMap") || (name == "VFXCamera" && scene == "Game")) {
            if (engine::Canvas* canvas = GetGameObject().GetComponentInParent<engine::Canvas>()) {
                canvas->SetWorldCamera(camera);
            }
            // The first matching camera ends the search, even when no parent canvas was found to
            // receive it.
            break;
        }
    }
}

bool MatchPopupController::IsOpen() const {
    const engine::GameObject* parent = m_parent.Get();
    return parent != nullptr && parent->ActiveSelf();
}

// Listeners are removed before any are added, so the call can be repeated. Without that, a second
// ShowPopup with no close in between would leave two listeners on the play button, and one press
// would run Play twice. Passing false only detaches. The removal takes every listener on these two
// buttons, including ones added by other code.
void MatchPopupController::BindButtons(bool bind) {
    engine::Ref<MatchPopupController> self(*this);
    if (engine::Button* play = m_playButton.Get()) {
        play->OnClick().RemoveAllListeners();
        if (bind) {
            play->OnClick().AddListener([self] {
                if (MatchPopupController* popup = self.Get()) popup->Play();
            });
        }
    }
    if (engine::Button* close = m_closeButton.Get()) {
        close->OnClick().RemoveAllListeners();
        if (bind) {
            close->OnClick().AddListener([self] {
                if (MatchPopupController* popup = self.Get()) popup->ClosePopup();
            });
        }
    }
}

// Fills the popup while its parent object is usually still inactive, then shows it. The order
// matters: ResetPopup has to come before SetEnemyTeam, or it would wipe the new previews, and the
// squad power has to be summed again after the parent is active. The tutorial check comes last,
// when the popup is already on screen.
void MatchPopupController::ShowPopup(int lives, std::function<void()> pOnClose) {
    m_onClose = std::move(pOnClose);
    OnOpen.Invoke();
    MatchPopupView* view = m_matchPopupView.Get();
    if (view != nullptr) view->ResetPopup();
    if (engine::Image* icon = m_lifeImage.Get()) icon->SetSprite(m_normalLivesSprite);
    // This can already open the refill popup when the energy is short. The copy is placed under
    // m_parent, so if that is still inactive the copy becomes visible together with the popup
    // further down.
    SetLivesText(lives);
    BindButtons(true);
    // A KO on an earlier Play left the button dead; a new opening plays again.
    if (engine::Button* play = m_playButton.Get()) play->SetInteractable(true);

    const battle::MatchSetupData& setup = battle::MatchSetupData::Instance();
    // With no rounds the call is skipped, and the previews stay hidden as ResetPopup left them.
    if (view != nullptr && !setup.Rounds().empty()) view->SetEnemyTeam(GetStongerAliens(setup.Rounds()));
    SetSquadSelector();
    SetSquadAliens();
    SetNumberOfStars();
    if (view != nullptr) view->SetLevelText(setup.CurrentWorld(), setup.CurrentMission());

    if (engine::GameObject* parent = m_parent.Get()) parent->SetActive(true);
    // The bar skipped the redraw while the popup was closed; the profile may have
    // changed since it last drew (a battle's reply, a level start).
    if (shell::TopBarManager* bar = m_topBar.Get(); bar && bar->GetGameObject().ActiveInHierarchy()) bar->RefreshData();
    // SetSquadPower counts only cards active in the hierarchy. The sum made inside SetSquadAliens
    // above ran before the parent was activated and can miss them, so it is taken again here.
    if (view != nullptr) view->SetSquadPower();
    engine::Ref<MatchPopupController> self(*this);
    if (shell::BackButtonManager* back = shell::BackButtonManager::Instance()) {
        // The device's back action closes the popup just as the close button does. ClosePopup
        // removes the stored action, so the two calls need to stay paired.
        back->StoreBackAction([self] {
            if (MatchPopupController* popup = self.Get()) popup->ClosePopup();
        });
    }

    const std::shared_ptr<data::ProfileData> profile = Profile();
    // The prefight tutorial belongs to world 1, from mission 3 up to the mission named in the
    // gameplay table, and only while the node has at most two stars. With a table value of 5,
    // missions 3, 4 and 5 qualify and mission 6 does not.
    if (setup.CurrentWorld() == 1 && setup.CurrentMission() >= 3 && profile) {
        // Stays 0 when the table cannot be read. Since the mission is at least 3 here, the
        // comparison below then fails and no tutorial starts.
        int lastMission = 0;
        try {
            lastMission = static_cast<int>(data::PropsData::Instance().Tables()->Gameplay.GetFloat(
                "k_tutorialPrefightLastMission"));
        } catch (const std::exception& error) {
            Log().Error(std::string("MatchPopupController: ") + error.what());
        }
        // GetNodeStars takes the mission first and the world second, the reverse of the view's
        // SetLevelText.
        const int stars = data::ProfileQueries::GetNodeStars(*profile, setup.CurrentMission(), setup.CurrentWorld());
        if (setup.CurrentMission() <= lastMission && stars <= 2) {
            if (tutorial::TutorialManager* director = tutorial::TutorialManager::Instance()) {
                director->StartTriggeredTutorial(tutorial::TutorialName::Tutorial_Prefight);
            } else {
                tutorial::TutorialManager::WriteNotTriggered(tutorial::TutorialName::Tutorial_Prefight);
            }
        }
    }
}

// Recomputes canPlay, which is true when the profile's energy is at least the cost: with a cost of
// 6, energy 6 can play and energy 5 cannot. A missing profile or energy entry counts as unable to
// play. Each call that ends with canPlay false also opens a refill popup, so this is more than a
// text setter.
void MatchPopupController::SetLivesText(int lives) {
    const std::shared_ptr<data::ProfileData> profile = Profile();
    canPlay = profile && profile->Energy && profile->Energy->value >= lives;
    if (MatchPopupView* view = m_matchPopupView.Get()) view->SetLivesText(lives, canPlay);
    // A closed popup's bar has not woken yet; it draws the profile when the popup opens.
    if (shell::TopBarManager* bar = m_topBar.Get(); bar && bar->GetGameObject().ActiveInHierarchy()) bar->RefreshData();
    if (!canPlay) ShowRefillEnergyPopup();
}

// Clones a scene object that serves as a hidden template. The copy goes under m_parent, or under
// this object if there is none, as the last sibling so that it draws above the rest of the popup.
// It must be activated because the template is inactive. Returns null when the template is gone or
// cannot be cloned.
engine::GameObject* MatchPopupController::CopyOverScreen(const engine::Ref<engine::GameObject>& source) {
    const engine::GameObject* held = source.Get();
    if (held == nullptr) return nullptr;
    engine::GameObject* parent = m_parent.Get() ? m_parent.Get() : &GetGameObject();
    engine::GameObject* copy = GetEngine().Instantiate(*held, parent);
    if (copy == nullptr) return nullptr;
    copy->SetAsLastSibling();
    copy->SetActive(true);
    return copy;
}

// The counterpart of CopyOverScreen for a loaded ObjectTemplate instead of a scene object; it
// returns null only when no template is set.
engine::GameObject* MatchPopupController::MakeOverScreen(const std::shared_ptr<engine::ObjectTemplate>& source) {
    if (!source) return nullptr;
    engine::GameObject* parent = m_parent.Get() ? m_parent.Get() : &GetGameObject();
    engine::GameObject& made = GetEngine().Instantiate(*source, parent);
    made.SetAsLastSibling();
    made.SetActive(true);
    return &made;
}

void MatchPopupController::SetSquadSelector() {
    const std::shared_ptr<data::ProfileData> profile = Profile();
    if (!profile) return;
    // Squads count from 1 and tabs from 0, so squad 2 selects m_squadSelectors[1]. A number
    // outside the tabs leaves the present selection untouched.
    const int index = profile->CurrentSquad - 1;
    if (index < 0 || index >= static_cast<int>(m_squadSelectors.size())) return;
    collection::SquadSelector* tab = m_squadSelectors[static_cast<std::size_t>(index)].Get();
    if (tab == nullptr) return;
    if (collection::SquadSelector* selected = m_selectedSquadSelector.Get()) selected->Deselect();
    tab->Select();
    m_selectedSquadSelector = *tab;
}

void MatchPopupController::ClickOnSquadSelector(collection::SquadSelector& clickedSelector) {
    shell::PlayEffectSound(shell::SoundsDictionary::SWAP_ORB);
    // Pressing the tab that is already selected plays the sound but sends no command and redraws
    // nothing.
    if (m_selectedSquadSelector.Get() == &clickedSelector) return;
    if (collection::SquadSelector* selected = m_selectedSquadSelector.Get()) selected->Deselect();
    clickedSelector.Select();
    m_selectedSquadSelector = clickedSelector;
    if (backend::CommandManager* commands = backend::CommandManager::Instance()) {
        try {
            commands->ProfileCommand("SetCurrentSquad", clickedSelector.Number());
        } catch (const std::exception& error) {
            Log().Error(std::string("MatchPopupController: SetCurrentSquad: ") + error.what());
        }
    }
    // Has to follow the command, because SetSquadAliens draws whichever squad the profile names as
    // current and takes nothing from the clicked tab.
    SetSquadAliens();
}

void MatchPopupController::ShowRefillEnergyPopup() {
    engine::GameObject* copy = CopyOverScreen(m_refillEnergyPopup);
    auto* popup = copy ? copy->GetComponent<economy::RefillEnergyPopup>() : nullptr;
    if (popup == nullptr) return;
    engine::Ref<MatchPopupController> self(*this);
    // The callback goes through RefreshLives to SetLivesText, so canPlay is judged afresh against
    // the profile. If the energy still falls short, that opens another refill popup.
    popup->OpenPopup([self] {
        if (MatchPopupController* controller = self.Get()) controller->RefreshLives();
    });
}

// Takes the cost from the profile's current level rather than from the number given to ShowPopup.
// The level stores it as text; std::from_chars neither throws nor changes lives when the text does
// not start with a number, so the cost is then 0, as it is when there is no current level.
void MatchPopupController::RefreshLives() {
    const std::shared_ptr<data::ProfileData> profile = Profile();
    int lives = 0;
    if (profile && profile->CurrentLevel && profile->CurrentLevel->lifes) {
        const std::string& text = *profile->CurrentLevel->lifes;
        std::from_chars(text.data(), text.data() + text.size(), lives);
    }
    SetLivesText(lives);
}

std::vector<data::AlienData> MatchPopupController::GetStongerAliens(const std::vector<battle::RoundData>& rounds) {
    std::vector<data::AlienData> aliens;
    for (const battle::RoundData& round : rounds) aliens.insert(aliens.end(), round.RoundAliens.begin(), round.RoundAliens.end());
    // Sorted in ascending order, so the strongest end up at the back and everything before the
    // last three is erased. Levels 4, 9, 2, 7, 5 sort to 2, 4, 5, 7, 9 and leave 5, 7, 9. The
    // stable sort keeps equal levels in gathering order, which is why the later ones survive the
    // cut.
    std::stable_sort(aliens.begin(), aliens.end(),
                     [](const data::AlienData& a, const data::AlienData& b) { return a.Level < b.Level; });
    if (aliens.size() > 3) aliens.erase(aliens.begin(), aliens.end() - 3);
    return aliens;
}

// Redraws the cards of the profile's current squad and attaches OnFeed to their feed buttons. When
// the profile has no entry for that squad, the map stays empty and the view hides every card.
// RefreshNeededFood must come after the view's SetSquadAliens, because it walks the lists that
// call rebuilds.
void MatchPopupController::SetSquadAliens() {
    MatchPopupView* view = m_matchPopupView.Get();
    const std::shared_ptr<data::ProfileData> profile = Profile();
    if (view == nullptr || !profile) return;
    // A std::map orders the members by slot number, and the view hands out cards in that order.
    std::map<int, std::string> squad;
    if (profile->Squads) {
        if (const auto* members = profile->Squads->FindValue(profile->CurrentSquad)) {
            for (const auto& [slot, name] : *members) squad[slot] = name;
        }
    }
    engine::Ref<MatchPopupController> self(*this);
    view->SetSquadAliens(
        squad,
        [self](collection::AlienController& alien, int needed, const std::string& from) {
            if (MatchPopupController* popup = self.Get()) popup->OnFeed(alien, needed, from);
        },
        "PrefightPopup");
    view->RefreshNeededFood();
    view->SetSquadPower();
}

void MatchPopupController::SetNumberOfStars() {
    MatchPopupView* view = m_matchPopupView.Get();
    const std::shared_ptr<data::ProfileData> profile = Profile();
    if (view == nullptr || !profile) return;
    const battle::MatchSetupData& setup = battle::MatchSetupData::Instance();
    const int stars = data::ProfileQueries::GetNodeStars(*profile, setup.CurrentMission(), setup.CurrentWorld());
    view->ShowStars(stars);
    view->ShowChest(stars);
}

// Feeds one creature, or offers to buy the missing food. The price arrives from the view, which
// fixed it when it wired the button. After an accepted command the levels before and after decide
// the redraw: same level, only the bar and power; new level, the squad too; new stage name, the
// evolution reveal, which redraws the squad through its callback.
void MatchPopupController::OnFeed(collection::AlienController& alien, int neededFood, const std::string&) {
    const std::shared_ptr<data::ProfileData> profile = Profile();
    if (!profile) return;
    if (profile->Food < neededFood) {
        engine::GameObject* made = MakeOverScreen(m_buyFoodPopup);
        auto* popup = made ? made->GetComponent<economy::BuyFoodPopup>() : nullptr;
        if (popup != nullptr) {
            // Only the shortfall is asked for: with 120 food and a price of 150, the popup is
            // opened for 30.
            popup->ShowPopup(neededFood - profile->Food, "prefightpopup.feed." + Lower(alien.SpecieName()), {}, {});
        } else {
            Log().Info("MatchPopupController: " + std::to_string(neededFood - profile->Food) + " food missing");
        }
        return;
    }
    if (auto* press = alien.GetGameObject().GetComponentInChildren<collection::BTN_Feed_Script>(true)) press->OnClick();
    shell::PlayEffectSound(shell::SoundsDictionary::FEED_CREATURE);
    shell::AnalyticsHooks::Action(GetEngine(), "section.prefightpopup.alien.feed." + Lower(alien.Name()),
                                  "button.prefightpopup.feed", "user");
    const std::string specie = alien.SpecieName();
    // Level and stage name are read before the command is sent, since the same lookups afterwards
    // give the new values to compare with.
    const int levelBefore = data::PlayerProgressController::Instance().GetSpecieLevel(specie);
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    std::string stageBefore;
    try {
        stageBefore = tables->Catalogue.GetAlienConfig(specie, levelBefore).Name;
    } catch (const std::exception& error) {
        Log().Error(std::string("MatchPopupController: ") + error.what());
    }
    // The command, the redraw or the reveal may outlast the card, so it is kept as a Ref and
    // looked up again at the end instead of using the alien reference.
    engine::Ref<collection::AlienController> card(alien);
    backend::CommandManager* commands = backend::CommandManager::Instance();
    if (commands == nullptr) return;
    try {
        const data::ProfileResolverResponse answer = commands->ProfileCommand("FeedAlien", specie);
        // Feeding counts only on an explicit OK, whereas Play accepts any result other than KO.
        if (answer.result == data::ProfileResolverResult::OK) {
            const int levelAfter = data::PlayerProgressController::Instance().GetSpecieLevel(specie);
            if (levelAfter != levelBefore) {
                const std::string stageAfter = tables->Catalogue.GetAlienConfig(specie, levelAfter).Name;
                if (stageAfter != stageBefore) {
                    OpenEvolvePopup(specie, stageBefore, levelBefore);
                    shell::AnalyticsHooks::Action(GetEngine(), "section.prefightpopup.alien.evolve." + Lower(stageAfter),
                                                  "alien.evolved", "auto");
                } else {
                    // Besides redrawing, this rewires the feed button with the price of the next
                    // level; the old listener still carries the previous price.
                    SetSquadAliens();
                }
            }
            if (shell::TopBarManager* bar = m_topBar.Get()) bar->RefreshData();
            if (MatchPopupView* view = m_matchPopupView.Get()) view->SetSquadPower();
        }
    } catch (const std::exception& error) {
        Log().Error(std::string("MatchPopupController: FeedAlien: ") + error.what());
    }
    // These last two redraws also run after a refused command or an exception, so the card and the
    // food labels are refreshed whatever the outcome.
    if (collection::AlienController* fed = card.Get()) fed->SetAlienLevelProgress(true);
    if (MatchPopupView* view = m_matchPopupView.Get()) view->RefreshNeededFood();
}

// Shows the reveal for a species that has just changed stage. The phase is the index of the old
// stage in the species' evolutions: if stageBefore is the second entry, phase is 1. It stays 0
// when the species or the name is not found. The badge is updated even when the reveal could not
// be created.
void MatchPopupController::OpenEvolvePopup(const std::string& specie, const std::string& stageBefore, int levelBefore) {
    int phase = 0;
    if (const auto found = data::PropsData::Instance().Tables()->Catalogue.GetSpecie(specie)) {
        for (std::size_t i = 0; i < found->Evolutions.size(); ++i) {
            if (found->Evolutions[i].Name == stageBefore) phase = static_cast<int>(i);
        }
    }
    if (engine::GameObject* made = MakeOverScreen(m_evolvePopup)) {
        if (auto* reveal = made->GetComponent<collection::EvolvePopup>()) {
            if (engine::Camera* camera = engine::Camera::Main(GetEngine())) {
                if (auto* canvas = made->GetComponent<engine::Canvas>()) canvas->SetWorldCamera(camera);
            }
            engine::Ref<MatchPopupController> self(*this);
            reveal->ShowPopup(specie, phase, levelBefore, [self] {
                if (MatchPopupController* popup = self.Get()) popup->SetSquadAliens();
            });
        }
    }
    if (shell::BadgeManager* badges = shell::BadgeManager::Find(GetEngine())) {
        badges->UpdateAlienBadge(shell::BadgeType::Karvodex, specie);
    }
}

// Spends the level's energy through the server command and, unless that fails, requests the battle
// scene. A null command manager, an exception and a KO all count as failure and leave the player
// in the popup.
void MatchPopupController::Play() {
    shell::PlayEffectSound(shell::SoundsDictionary::BOTTOM_BAR_CLICKS);
    MatchPopupView* view = m_matchPopupView.Get();
    if (!canPlay) {
        ShowRefillEnergyPopup();
        if (view != nullptr) view->PlayOutOfLivesAnim();
        return;
    }
    // Disabled before the command goes out, so that another press cannot spend the energy a second
    // time.
    if (engine::Button* play = m_playButton.Get()) play->SetInteractable(false);
    backend::CommandManager* commands = backend::CommandManager::Instance();
    bool played = false;
    if (commands != nullptr) {
        try {
            const data::ProfileResolverResponse answer =
                commands->ProfileCommand("SubstractCurrentLevelLives", std::string());
            played = answer.result != data::ProfileResolverResult::KO;
        } catch (const std::exception& error) {
            Log().Error(std::string("MatchPopupController: ") + error.what());
        }
    }
    if (!played) {
        Log().Error("Error - Some error ocurred substracting the lives to play the current level.");
    } else {
        if (const std::shared_ptr<data::ProfileData> profile = Profile()) {
            analytics::ClientEventsSingleton::MatchStarted(*profile, "button.prefightpopup.play", "user");
        }
        shell::LocalNotificationsManager::TryToScheduleLivesFullNotification();
        if (shell::TopBarManager* bar = m_topBar.Get()) bar->RefreshData();
        // MatchSetupData is brought up to date before the scene change is requested, so the battle
        // scene does not start from the earlier state.
        battle::MatchSetupData::Instance().UpdateNextMatch();
        shell::ManageScenes::RequestChangeScene(shell::ManageScenes::k_gameScene, shell::LoadingType::PVE);
    }
    // The background image keeps the picture it shows; only the handles go.
    if (view != nullptr && view->m_backgrounds) view->m_backgrounds->ReleaseAll(GetEngine().Resources());
}

// Undoes what ShowPopup set up: listeners, previews, visibility and the back action. The caller's
// callback runs last, when the popup is fully closed, so it may open the popup again.
void MatchPopupController::ClosePopup() {
    shell::PlayCommonClick();
    BindButtons(false);
    if (MatchPopupView* view = m_matchPopupView.Get()) view->ResetPopup();
    if (engine::GameObject* parent = m_parent.Get()) parent->SetActive(false);
    if (shell::BackButtonManager* back = shell::BackButtonManager::Instance()) back->RemoveBackAction();
    if (m_onClose) {
        // Called through a copy because the callback may call ShowPopup, which assigns m_onClose;
        // that would otherwise replace the function while it is still running.
        const std::function<void()> onClose = m_onClose;
        onClose();
    }
}

}  // namespace modes
