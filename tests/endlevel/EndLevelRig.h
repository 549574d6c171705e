/*
 * Sets up a finished match and its result screen so that a test needs only to call Show and look
 * at the outcome. The constructor builds the world map rig, diverts the console, fills the shared
 * match setup and then builds the screen on the canvas that holds the world screen. Scene changes
 * and closes are recorded in members instead of being carried out. Show then runs frames so that
 * the popup has settled before the test reads it.
 */
#pragma once

// The battle scene's result screen beside a prefight popup, on game tables whose
// worlds have the node counts a test asks for, after a match at one world and node.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle/rules/MatchSetupData.h"
#include "data/ConsoleLines.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "economy/LootBoxPopupManager.h"
#include "engine/GameObject.h"
#include "logging/Console.h"
#include "modes/EndLevel.h"
#include "modes/MatchPopupController.h"
#include "modes/WorldScreen.h"
#include "worldmap/WorldMapRig.h"

namespace modes::testing {

class EndLevelRig {
public:
    // Each entry of `nodeCounts` is one world's node count, and `world` and `node` count from 1:
    // {12, 5} with 2 and 5 is the last node of the last world.
    EndLevelRig(const std::vector<int>& nodeCounts, int world, int node,
                const std::vector<std::pair<std::string, double>>& gameplay = {})
        : rig(nodeCounts, ProfileAt(nodeCounts, world, node), gameplay) {
        // The console's writer is shared by the whole process, so the old one is kept and put back
        // by the destructor. `rig` is already built here, so text written during its construction
        // is not captured.
        m_previousOut = logging::Console::SetOut(console);
        battle::MatchSetupData::Instance().SetNextMatch(battle::GameMode::PVE, std::nullopt, node, world, {}, nullptr);
        battle::MatchSetupData::Instance().LevelLives = 5;
        engine::GameObject& canvas = *rig.screen->GetGameObject().Parent();
        screen = &EndLevel::Build(canvas);
        // Records the scene name, a space and the loading type's number instead of switching
        // scenes.
        screen->m_changeScene = [this](std::string_view scene, shell::LoadingType look) {
            sceneChanges.push_back(std::string(scene) + " " + std::to_string(static_cast<int>(look)));
        };
        screen->OnClose.Add([this] { ++closed; });
        rig.harness.RunFrames(2);
    }
    ~EndLevelRig() { logging::Console::SetOut(m_previousOut); }
    // The callbacks given to the screen hold `this`, so a copied rig would leave them pointing at
    // the first one.
    EndLevelRig(const EndLevelRig&) = delete;
    EndLevelRig& operator=(const EndLevelRig&) = delete;

    // The profile taken when the battle ended: `xp` experience, 100 food and 50 gems.
    static std::shared_ptr<data::ProfileData> Before(int xp = 0) {
        auto profile = std::make_shared<data::ProfileData>();
        profile->XP = xp;
        profile->Food = 100;
        profile->Gems = 50;
        return profile;
    }

    void Show(bool win, const data::Loot& loot, bool leveledUp = false, int xpBefore = 0,
              const std::string& levelText = "") {
        screen->ShowPopup(win, loot, Before(xpBefore), leveledUp, levelText);
        rig.harness.RunFrames(2);
    }

    MatchPopupController& prefight() { return *rig.screen->m_matchPopup; }
    bool BodyShown() const { return screen->m_base->ActiveSelf(); }
    // The screen's pointer becomes null once the chest popup has gone, so null counts as closed.
    bool ChestPopupOpen() const {
        const economy::LootBoxPopupManager* chest = screen->ThreeStarsPopUp();
        return chest != nullptr && chest->GetGameObject().ActiveInHierarchy();
    }
    // Matches within a single line; text spread over two lines is not found.
    bool Wrote(std::string_view text) const {
        for (const std::string& line : console->lines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    std::shared_ptr<data::testing::ConsoleLines> console = std::make_shared<data::testing::ConsoleLines>();
    std::shared_ptr<logging::TextWriter> m_previousOut;
    WorldMapRig rig;
    EndLevel* screen = nullptr;
    std::vector<std::string> sceneChanges;
    int closed = 0;
};

// An amount of 0 is still entered in the map, which lets a test tell a zero entry from a missing
// one. If a name is given twice, the later amount wins.
inline data::Loot LootOf(std::vector<std::pair<std::string, int>> currencies,
                         std::vector<std::pair<std::string, int>> essences = {}, int starsHeld = 0,
                         std::vector<int> newStars = {}) {
    data::Loot loot;
    for (const auto& [name, amount] : currencies) loot.Currencies[name] = amount;
    for (const auto& [name, amount] : essences) loot.Essences[name] = amount;
    loot.StarsUnlocked = starsHeld;
    loot.NewStarsUnlocked = std::move(newStars);
    return loot;
}

}  // namespace modes::testing
