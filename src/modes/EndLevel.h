#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/LootRecords.h"
#include "engine/Event.h"
#include "engine/ObjectTemplate.h"
#include "engine/Ref.h"
#include "engine/ResourceRegistry.h"
#include "engine/Routine.h"
#include "shell/BaseComponent.h"
#include "shell/LoadingType.h"

namespace data {
struct ProfileData;
}

namespace economy {
class LevelUpPopupManager;
class LootBoxPopupManager;
}  // namespace economy

namespace engine {
class GameObject;
class Label;
class Slider;
}  // namespace engine

namespace shell {
class TopBarManager;
}

namespace modes {

class MatchPopupController;

// The result screen of a world-map level, hidden in the battle scene. It presents the
// "AddLoots" reply's loot against the profile taken when the battle ended: the title,
// the node's stars with the new ones animated in, the three-star chest, the loot
// entries, the experience gained, and the level-up popup on leaving. It decides no
// reward: the reply's profile is already the current one.
class EndLevel : public shell::BaseComponent {
public:
    // How the screen leaves the battle scene for a menu screen; the scene switcher by
    // default, a fake in tests.
    using SceneChange = std::function<void(std::string_view scene, shell::LoadingType look)>;

    // Below the battle scene's prefight popup, which opens over it.
    static constexpr int k_sortingOrder = 15;

    // Builds the screen under the battle scene's 1080 x 1920 reference canvas, with
    // its top bar, chest popup and level-up popup; the body stays hidden until shown.
    static EndLevel& Build(engine::GameObject& canvas);

    // `win`: the player won; `loot`: the reply's loot; `profileBeforeMatch`: the copy
    // taken when the battle ended; `leveledUp`: the reply said LEVELUP; `levelText`:
    // the title of a win ("" lets the screen build it).
    void ShowPopup(bool win, const data::Loot& loot, std::shared_ptr<data::ProfileData> profileBeforeMatch,
                   bool leveledUp, const std::string& levelText);
    economy::LootBoxPopupManager* ThreeStarsPopUp() const;

    void NextLevel();
    void RetryLevel();
    void SkipLevel();
    void OpenSquadScreen();
    void OpenEggsShop();

    // Fills the loot rows and runs the experience count-up; `leveledUp` is not read.
    engine::Routine ShowLoot(data::Loot loot, std::shared_ptr<data::ProfileData> profileBeforeMatch, bool win,
                             bool leveledUp, bool setNext, bool playAnim);
    void OpenChest();
    void RefreshTopBar();
    // Counted entries: "Food" and "Gems" above 0, and every essence; kept in m_total.
    int GetNumOfLoots(const data::Loot& loot);
    void AddLoot(const std::string& name, std::int32_t amount);
    void ShowXP(const data::Loot& loot, const data::ProfileData& previousProfile);

    int NextWorld() const { return m_nextWorld; }
    int NextNode() const { return m_nextLevel; }
    bool Looted() const { return m_looted; }

    engine::Ref<engine::GameObject> m_base;
    std::vector<engine::Ref<engine::GameObject>> m_win, m_lose;
    engine::Ref<engine::Label> m_levelText;
    // A loot entry (an economy::LootItem).
    std::shared_ptr<engine::ObjectTemplate> m_lootItem;
    std::vector<engine::Ref<engine::GameObject>> m_lootParents;
    std::vector<engine::Ref<engine::GameObject>> m_stars;
    std::vector<engine::Ref<engine::GameObject>> m_openChest, m_lockedChest;
    engine::Ref<engine::Slider> m_xpSlider;
    engine::Ref<engine::Label> m_xpProgressText, m_xpAmountText, m_xpAmountShadowText, m_xpLevel;
    engine::Ref<engine::GameObject> m_loseButtons, m_winButtons;
    engine::Ref<shell::TopBarManager> m_topBar;
    engine::Ref<economy::LevelUpPopupManager> m_levelUpPopup;
    engine::Ref<economy::LootBoxPopupManager> m_lootBoxPopup;
    engine::Event<> OnClose;
    SceneChange m_changeScene;

protected:
    void Start() override;
    void DeclareAssetFields(shell::AssetFields& fields) override;

private:
    static int WorldCount();
    static int NodeCount(int world);
    void FindPrefight();
    // A background load of the prefight view's list: its index and handle (none
    // while the index is -1).
    struct BackgroundLoad {
        int index = -1;
        engine::ResourceRequest handle;
    };
    void LoadBackground(int index, BackgroundLoad& load);
    void ShowWorldBackground(const BackgroundLoad& load);
    void ReleaseBackground(BackgroundLoad& load);
    void UnblockBackButton();
    void ShowButtons();
    void OnStartLevelReply(bool error, const std::string& reply);
    engine::Routine ShowStars(data::Loot loot);
    engine::Routine WaitForChestOpen(data::Loot loot, std::shared_ptr<data::ProfileData> profileBeforeMatch, bool win,
                                     bool leveledUp);
    engine::Routine PlayXPAnimation(data::Loot loot, std::shared_ptr<data::ProfileData> previousProfile);
    engine::Routine HandleMultiplePopups(bool showPrefight);
    void ShowLootAnimation(const data::Loot& loot, const data::ProfileData& profile);
    void ChangeScene(std::string_view scene);

    int m_num = 0;
    int m_total = 0;
    int m_nextWorld = 0;
    int m_nextLevel = 0;
    data::Loot m_loot;
    bool m_looted = false;
    bool m_levelWin = false;
    bool m_leveledUp = false;
    std::shared_ptr<data::ProfileData> m_profileBeforeLootBox;
    engine::Ref<MatchPopupController> m_matchPopup;
    BackgroundLoad prefightCurrentLevelHandle, prefightNextLevelHandle;
};

}  // namespace modes
