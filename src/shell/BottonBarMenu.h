#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/AsyncOperation.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/Sprite.h"
#include "engine/Vector.h"
#include "shell/BaseComponent.h"
#include "shell/BottonBarTab.h"

namespace engine {
class GameObject;
}

namespace shell {

// The tab bar at the bottom of each menu scene. Its current tab is its own
// scene's; pressing another shows that scene of the loaded menu group, plays
// the tab sound and reports the change. Each tab's background follows its
// badge counter. The settings tab opens the settings overlay additively, the
// world-map tab also closes a stage map open on the world map, the battle tab
// may start the PvP tutorial, and after a change of the game tables on the
// server the first bar shown offers a restart that reloads them.
class BottonBarMenu : public BaseComponent {
public:
    // Tab handlers; each does nothing when its tab is current.
    void OnSettingClicked();
    void OnCreaturesClicked();
    // Also how a stage screen or a tutorial step returns to the world screen.
    void OnSagaMapClicked();
    void OnShopClicked();
    void OnBattleClicked();
    void OnHatchClicked();

    // Shows a loaded menu scene and reports it; a scene that is not loaded is
    // logged and nothing else happens.
    void GoToScene(std::string_view sceneToLoad);
    // A stage map opened over the world map: the map tab stops being current
    // until the player goes back. Nothing when no tab is current.
    void OnOpenSagaMap(std::function<void()> backToWorldAction);
    // The reload popup's button: restarts the game from "Splash", which loads
    // the game tables anew.
    void onCloseBtnToReloadProps();

    // Where rewards fly to: the shop and hatch tabs' icons (null when absent).
    engine::GameObject* GetShopImage() const;
    engine::GameObject* GetHatchImage() const;
    // Shows "+" and `loot` on the tab's loot label for `time` seconds of game
    // time, then empties and hides it. Ends at once for a missing tab or a
    // label already shown. Start it on this bar (StartCoroutine).
    engine::Routine ShowBotLoot(engine::Ref<BottonBarTab> tab, std::string loot, float time);

    // The tab's look from its stored badge counter.
    void SetTab(BottonBarTab& tab);
    // Every tab refreshed; with `action`, each also follows its badge's changes.
    void SetAllTabs(bool action);

    // The bar under `canvas` (a screen-space canvas laid out on 1080 x 1920):
    // "BottomBar" along the bottom edge with its six tabs, and the hidden
    // reload popup above the whole scene. `currentScene` ("WorldMap",
    // "SquadScreen", "Shop", "Battle" or "HatchScreen") names the current tab.
    static BottonBarMenu& Build(engine::GameObject& canvas, std::string_view currentScene);

    static constexpr std::string_view k_reloadLine = "Houston!! Tenemos que recargar props.";
    // Bar height in canvas units of the 1080 x 1920 layout.
    static constexpr float k_barHeight = 220.f;

    engine::Ref<engine::GameObject> m_parent;
    engine::Ref<BottonBarTab> m_settings;
    engine::Ref<BottonBarTab> m_creatures;
    engine::Ref<BottonBarTab> m_sagaMap;
    engine::Ref<BottonBarTab> m_shop;
    engine::Ref<BottonBarTab> m_pvp;
    engine::Ref<BottonBarTab> m_hatch;
    std::shared_ptr<engine::Sprite> m_notSelected;
    std::shared_ptr<engine::Sprite> m_notSelectedWithBadge;
    std::shared_ptr<engine::Sprite> m_selected;
    // None while a stage map is open on the world map.
    engine::Ref<BottonBarTab> m_current;
    engine::Ref<engine::GameObject> reloadPropsPopUp;
    // The current tab's flexible width and background height factor.
    float k_selectedTabWidth = 1.f;
    float k_selectedTabHeight = 1.15f;

    // True once the bar has started.
    bool Loaded = false;

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void DeclareAssetFields(AssetFields& fields) override;

private:
    void SetTab(BottonBarTab& tab, std::int32_t counter);
    // A tab's press: nothing for the current tab or a target that is not loaded
    // (GoToScene logs it); otherwise beforeSwitch, the switch, afterSwitch, and
    // the back-button stack cleared. True when the switch happened.
    bool PressTab(const engine::Ref<BottonBarTab>& tab, std::string_view scene,
                  const std::function<void()>& beforeSwitch = {}, const std::function<void()>& afterSwitch = {});
    void CheckReloadProps();
    bool IsCurrent(const engine::Ref<BottonBarTab>& tab) const;

    std::function<void()> m_backToWorldScreenAction;
    // The world-map tab's background size at start; backgrounds take its height
    // (times the current tab's factor) and their own tab's width.
    engine::Vector2 m_tabSize;
    engine::AsyncOperation m_settingsLoad;
};

}  // namespace shell
