/*
 * Builds the bottom bar of a menu scene in code and runs its tabs. Build makes the row, the tabs
 * and the hidden reload popup, and marks the tab of its own scene as current. A scene tab's press
 * goes through PressTab, which runs that tab's extra steps around GoToScene and then empties the
 * back stack; Settings adds an overlay scene instead. m_current decides how SetTab draws a tab,
 * and OnOpenSagaMap sets it to null while a stage map is open. Backgrounds are resized once Start
 * has measured a tab and set Loaded.
 */
#include "shell/BottonBarMenu.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>
#include <vector>

#include "backend/KarvoBackend.h"
#include "backend/LoginHandler.h"
#include "backend/PropsChecker.h"
#include "data/GameTables.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/PropsData.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "logging/Logger.h"
#include "shell/AnalyticsHooks.h"
#include "shell/BackButtonManager.h"
#include "shell/BadgeController.h"
#include "shell/BadgeManager.h"
#include "shell/BadgeView.h"
#include "shell/ClickSound.h"
#include "shell/ManageScenes.h"
#include "shell/SceneTable.h"
#include "shell/SoundService.h"
#include "shell/SoundsDictionary.h"
#include "tutorial/TutorialManager.h"

namespace shell {
namespace {

constexpr std::string_view k_worldMapScene = "WorldMap";
constexpr std::string_view k_settingsScene = "Settings";
constexpr std::string_view k_backgroundTag = "BotombarBg";
// Above every screen of a menu scene (bars, overlays, popups), below the
// loading screen that covers a whole switch.
constexpr int k_reloadPopupSortingOrder = 90;
// Each tab's background: its whole share of the bar's width (180 on the 1080
// layout), a little lower than the bar so the current tab's taller one stands out.
constexpr engine::Vector2 k_tabBackgroundSize{180.f, 196.f};
constexpr engine::Color k_lootColor{1.f, 0.86f, 0.3f, 1.f};

logging::Logger& Log() { return logging::Logger::Instance(); }

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return lower;
}

bool IsActiveScene(engine::Engine& engine, std::string_view name) {
    const engine::Scene* active = engine.Scenes().ActiveScene();
    return active != nullptr && active->Name() == name;
}

bool IsLoaded(std::string_view scene) {
    const std::vector<std::string> loaded = ManageScenes::GetLoadedScenes();
    return std::find(loaded.begin(), loaded.end(), scene) != loaded.end();
}

void ResetBadge(engine::Engine& engine, BadgeType type) {
    if (BadgeManager* badges = BadgeManager::Find(engine)) badges->ResetBadge(type);
}

void ClearBackActions() {
    if (BackButtonManager* backButton = BackButtonManager::Instance()) backButton->RemoveAllBackAction();
}

// Without a director (none made yet, or gone after a skip) every tutorial counts as viewed.
bool AllTutorialsViewed() {
    const tutorial::TutorialManager* director = tutorial::TutorialManager::Instance();
    return director == nullptr || director->AllTutorialsViewed();
}

// The PvP lobby's first visit without an avatar or a nickname. Tables or a
// profile that cannot answer start nothing.
bool WantsPvpTutorial() {
    const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
    if (!profile) return false;
    // Reading the tables or checking the unlock may throw; this runs right after a tab switch, so
    // a failure is logged and just means no tutorial.
    try {
        if (!data::ProfileData::isPvpUnlocked(*profile, *data::PropsData::Instance().Tables())) return false;
    } catch (const std::exception& error) {
        Log().Warning(std::string("BottonBarMenu: no PvP tutorial check: ") + error.what());
        return false;
    }
    // One missing piece is enough: an avatar with an absent or empty nickname still gives true.
    return profile->Avatar.value_or("").empty() || profile->Nickname.value_or("").empty();
}

// ---- building -------------------------------------------------------------

engine::GameObject& Child(engine::GameObject& parent, const char* name, engine::Vector2 anchor, engine::Vector2 pivot,
                          engine::Vector2 position, engine::Vector2 size) {
    engine::GameObject& child = parent.CreateChild(name);
    engine::RectTransform& rect = child.UiRect();
    // Both anchors sit on the same point, so the child keeps the given size instead of stretching
    // with its parent.
    rect.anchorMin = anchor;
    rect.anchorMax = anchor;
    rect.pivot = pivot;
    rect.anchoredPosition = position;
    child.SetUiRectSize(size);
    return child;
}

// The sprite carries a name and a size but no texture.
std::shared_ptr<engine::Sprite> NamedSprite(const std::string& name, engine::Vector2 size) {
    return std::make_shared<engine::Sprite>(name, nullptr, engine::Rect{0.f, 0.f, size.x, size.y});
}

engine::Image& AddImage(engine::GameObject& object, std::shared_ptr<engine::Sprite> sprite, bool raycastTarget) {
    engine::Image& image = object.AddComponent<engine::Image>();
    image.SetSprite(std::move(sprite));
    image.SetRaycastTarget(raycastTarget);
    return image;
}

engine::Label& AddLabel(engine::GameObject& object, std::string text, float fontSize) {
    engine::Label& label = object.AddComponent<engine::Label>();
    label.SetText(std::move(text));
    label.SetFontSize(fontSize);
    label.SetAlignment(engine::TextAlignment::Center);
    label.SetWordWrapping(false);
    // Text does not catch taps, so a press on a tab's name reaches the background that serves as
    // the button's target.
    label.SetRaycastTarget(false);
    return label;
}

struct TabSpec {
    const char* object;     // also the scene it opens, but "Hatch" and "Settings"
    const char* textKey;
    const char* icon;
    BadgeType badge;
    void (BottonBarMenu::*press)();
};

// In the bar's order, left to right.
constexpr TabSpec k_tabs[] = {
    {"Settings", "#bottombar_settings", "ICO_Settings", BadgeType::TabNotification, &BottonBarMenu::OnSettingClicked},
    {"SquadScreen", "#bottombar_squad", "ICO_Squad", BadgeType::Squad, &BottonBarMenu::OnCreaturesClicked},
    {"WorldMap", "#bottombar_worldmap", "ICO_WorldMap", BadgeType::World, &BottonBarMenu::OnSagaMapClicked},
    {"Shop", "#bottombar_shop", "ICO_Shop", BadgeType::Shop, &BottonBarMenu::OnShopClicked},
    {"Battle", "#bottombar_battle", "ICO_Battle", BadgeType::Battle, &BottonBarMenu::OnBattleClicked},
    {"Hatch", "#bottombar_hatch", "ICO_Hatch", BadgeType::Hatch, &BottonBarMenu::OnHatchClicked},
};

BottonBarTab& BuildTab(engine::GameObject& row, const TabSpec& spec, const std::shared_ptr<engine::Sprite>& background,
                       engine::Ref<BottonBarMenu> bar) {
    engine::GameObject& object = row.CreateChild(spec.object);
    object.UiRect();
    BottonBarTab& tab = object.AddComponent<BottonBarTab>();

    engine::GameObject& backgroundObject =
        Child(object, "Background", {0.5f, 0.f}, {0.5f, 0.f}, {0.f, 0.f}, k_tabBackgroundSize);
    // Anchors from 0 to 1 with a zero width delta make the background as wide as its tab; of the
    // size passed to Child, the height of 196 remains.
    backgroundObject.UiRect().anchorMin.x = 0.f;
    backgroundObject.UiRect().anchorMax.x = 1.f;
    backgroundObject.UiRect().sizeDelta.x = 0.f;
    tab.m_background = AddImage(backgroundObject, background, true);

    engine::GameObject& icon = Child(object, "Icon", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 16.f}, {112.f, 112.f});
    tab.m_icon = AddImage(icon, NamedSprite(spec.icon, {112.f, 112.f}), false);

    engine::GameObject& name = Child(object, "Name", {0.5f, 0.f}, {0.5f, 0.f}, {0.f, 8.f}, {176.f, 44.f});
    tab.m_tabText = AddLabel(name, spec.textKey, 30.f);

    // Just above the tab, clear of its icon and badge.
    engine::GameObject& loot = Child(object, "Loot", {0.5f, 1.f}, {0.5f, 0.f}, {0.f, 8.f}, {176.f, 48.f});
    engine::Label& lootLabel = AddLabel(loot, "", 40.f);
    lootLabel.SetColor(k_lootColor);
    tab.m_lootText = lootLabel;
    // ShowBotLoot reads an inactive label as free, so the label has to start hidden.
    loot.SetActive(false);

    engine::GameObject& badgeObject = Child(object, "Badge", {1.f, 1.f}, {1.f, 1.f}, {-8.f, -8.f}, {64.f, 64.f});
    BadgeController& badge = badgeObject.AddComponent<BadgeController>();
    // Setting the type after adding the component works because Awake does not read it; Start and
    // UpdateBadge look it up when they run.
    badge.m_badgeType = spec.badge;
    // The view has to share the controller's object, since the controller finds it with
    // GetComponent.
    BadgeView& view = badgeObject.AddComponent<BadgeView>();
    engine::GameObject& bubble = badgeObject.CreateChild("Bubble");
    SceneTable::Stretch(bubble);
    AddImage(bubble, NamedSprite("IMG_Badge_Circle", {64.f, 64.f}), false);
    engine::GameObject& count = bubble.CreateChild("Text");
    SceneTable::Stretch(count);
    view.m_badgeCnt = bubble;
    view.m_badgeTxt = AddLabel(count, "", 34.f);
    bubble.SetActive(false);
    tab.m_badge = badge;

    engine::LayoutElement& layout = object.AddComponent<engine::LayoutElement>();
    // Equal weights give equal shares: six tabs on a 1080 wide row get 180 each. SetTab later
    // changes the current tab's weight.
    layout.SetFlexibleWidth(1.f);
    tab.m_layoutElement = layout;

    engine::Button& button = object.AddComponent<engine::Button>();
    button.SetTargetGraphic(tab.m_background.Get());
    // The listener holds a Ref, not a plain pointer, so a press after the bar is gone does
    // nothing. The method pointer is copied out of the spec.
    button.OnClick().AddListener([bar, press = spec.press] {
        if (BottonBarMenu* menu = bar.Get()) (menu->*press)();
    });
    return tab;
}

// Hidden until the tables change on the server; drawn over the whole scene
// and blocking it, since the only way on is the restart.
engine::GameObject& BuildReloadPopup(engine::GameObject& canvas, engine::Ref<BottonBarMenu> bar) {
    engine::GameObject& popup = canvas.CreateChild("ReloadPropsPopUp");
    SceneTable::Stretch(popup);
    engine::Canvas& own = popup.AddComponent<engine::Canvas>();
    own.SetOverrideSorting(true);
    own.SetSortingOrder(k_reloadPopupSortingOrder);
    popup.AddComponent<engine::GraphicRaycaster>();

    engine::GameObject& blocker = popup.CreateChild("Blocker");
    SceneTable::Stretch(blocker);
    // No sprite, just black at 70 percent. As a ray target it catches taps beside the panel.
    AddImage(blocker, nullptr, true).SetColor({0.f, 0.f, 0.f, 0.7f});

    engine::GameObject& panel = Child(popup, "Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {900.f, 620.f});
    AddImage(panel, NamedSprite("IMG_PopupPanel", {900.f, 620.f}), true);
    engine::GameObject& message = Child(panel, "Message", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 90.f}, {800.f, 260.f});
    AddLabel(message, "#reload_props_message", 46.f).SetWordWrapping(true);

    engine::GameObject& buttonObject =
        Child(panel, "ReloadButton", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, -180.f}, {520.f, 150.f});
    AddImage(buttonObject, nullptr, true).SetColor(SceneTable::k_buttonColor);
    engine::Button& button = buttonObject.AddComponent<engine::Button>();
    button.OnClick().AddListener([bar] {
        if (BottonBarMenu* menu = bar.Get()) menu->onCloseBtnToReloadProps();
    });
    engine::GameObject& buttonText = buttonObject.CreateChild("Text");
    SceneTable::Stretch(buttonText);
    AddLabel(buttonText, "#reload_props_button", 52.f);

    // CheckReloadProps is what shows it.
    popup.SetActive(false);
    return popup;
}

}  // namespace

// ---- tabs -------------------------------------------------------------------

bool BottonBarMenu::IsCurrent(const engine::Ref<BottonBarTab>& tab) const {
    // The first test matters when both are null: without it a missing tab would count as current
    // while a stage map is open.
    return tab && m_current.Get() == tab.Get();
}

// Returns true when the switch was requested, false when the tab is already current or its scene
// is not loaded. Either hook may be empty.
bool BottonBarMenu::PressTab(const engine::Ref<BottonBarTab>& tab, std::string_view scene,
                             const std::function<void()>& beforeSwitch, const std::function<void()>& afterSwitch) {
    if (IsCurrent(tab)) return false;
    // A target that is not loaded changes nothing: no badge reset, the back stack kept.
    if (!IsLoaded(scene)) {
        // GoToScene makes the same test and returns without switching; the call is here for its
        // error line.
        GoToScene(scene);
        return false;
    }
    // This hook runs while the old scene is still active, which OnSagaMapClicked relies on to
    // notice an open stage map.
    if (beforeSwitch) beforeSwitch();
    GoToScene(scene);
    if (afterSwitch) afterSwitch();
    // Coming last, this also drops back actions stored during the switch or by the after hook.
    ClearBackActions();
    return true;
}

void BottonBarMenu::OnSettingClicked() {
    if (IsCurrent(m_settings)) return;
    // One overlay at a time, also while the first is still loading.
    if (!m_settingsLoad.IsDone() || IsLoaded(k_settingsScene)) return;
    PlayCommonClick();
    // The kept handle covers the time until the scene is loaded; after that the IsLoaded test
    // above blocks a second overlay.
    m_settingsLoad = ManageScenes::AddSceneToCurrentScene(k_settingsScene);
}

void BottonBarMenu::OnCreaturesClicked() { PressTab(m_creatures, "SquadScreen"); }

void BottonBarMenu::OnSagaMapClicked() {
    PressTab(m_sagaMap, k_worldMapScene, [this] {
        // A stage map is open on the world map: back to the world screen.
        if (IsActiveScene(GetEngine(), k_worldMapScene)) {
            // Set before GoToScene runs. Were m_current still null there, GoToScene would take its
            // own stage-map branch and run the back action a second time.
            m_current = m_sagaMap;
            if (m_sagaMap) SetTab(*m_sagaMap);
            if (m_backToWorldScreenAction) m_backToWorldScreenAction();
        }
        ResetBadge(GetEngine(), BadgeType::World);
    });
}

void BottonBarMenu::OnShopClicked() { PressTab(m_shop, "Shop"); }

void BottonBarMenu::OnBattleClicked() {
    // The badge is cleared before the switch and the tutorial is considered after it, so the
    // tutorial starts once the switch to Battle has been requested. Without a director, the
    // tutorial is recorded through WriteNotTriggered instead.
    PressTab(
        m_pvp, "Battle", [this] { ResetBadge(GetEngine(), BadgeType::Battle); },
        [] {
            if (!WantsPvpTutorial()) return;
            if (tutorial::TutorialManager* director = tutorial::TutorialManager::Instance()) {
                director->StartTriggeredTutorial(tutorial::TutorialName::Tutorial_PVP);
            } else {
                tutorial::TutorialManager::WriteNotTriggered(tutorial::TutorialName::Tutorial_PVP);
            }
        });
}

void BottonBarMenu::OnHatchClicked() { PressTab(m_hatch, "HatchScreen"); }

void BottonBarMenu::GoToScene(std::string_view sceneToLoad) {
    if (!IsLoaded(sceneToLoad)) {
        // An empty name is ignored quietly; another name that is not loaded is logged as an error.
        if (!sceneToLoad.empty()) Log().Error("Scene " + std::string(sceneToLoad) + " should be loaded :/");
        return;
    }
    // Covers leaving an open stage map through another tab, say Shop: m_current is null and the
    // world map is active. The bar first goes back to its world screen state, so the world tab is
    // current again when the player returns.
    if (!m_current && IsActiveScene(GetEngine(), k_worldMapScene)) {
        m_current = m_sagaMap;
        if (m_backToWorldScreenAction) m_backToWorldScreenAction();
        if (m_sagaMap) SetTab(*m_sagaMap);
    }
    // Every tab reports the same ".squad" trigger ending, whichever it is.
    const std::string scene = Lower(sceneToLoad);
    AnalyticsHooks::Action(GetEngine(), "section." + scene + ".open", "button." + scene + ".squad", "user");
    ManageScenes::ChangeActiveMenuScene(sceneToLoad);
    PlayEffectSound(SoundsDictionary::BOTTOM_BAR_CLICKS);
}

void BottonBarMenu::OnOpenSagaMap(std::function<void()> backToWorldAction) {
    // A null m_current means a stage map is already open or the bar has no tab of its own; the
    // call is then ignored and an action stored earlier is kept.
    if (!m_current) return;
    m_backToWorldScreenAction = std::move(backToWorldAction);
    // With no current tab, the world tab passes PressTab's first check and can be pressed to go
    // back. The redraw comes after this, since SetTab compares against m_current.
    m_current = nullptr;
    if (m_sagaMap) SetTab(*m_sagaMap);
}

// Loads the first scene on its own, which is the restart the popup offers.
void BottonBarMenu::onCloseBtnToReloadProps() { ManageScenes::LoadSceneSingle("Splash"); }

engine::GameObject* BottonBarMenu::GetShopImage() const {
    engine::Image* icon = m_shop ? m_shop->Icon() : nullptr;
    return icon ? &icon->GetGameObject() : nullptr;
}

engine::GameObject* BottonBarMenu::GetHatchImage() const {
    engine::Image* icon = m_hatch ? m_hatch->Icon() : nullptr;
    return icon ? &icon->GetGameObject() : nullptr;
}

// A coroutine that outlives its caller's statement, so the tab and the text are taken by value; a
// reference could dangle across the wait.
engine::Routine BottonBarMenu::ShowBotLoot(engine::Ref<BottonBarTab> tab, std::string loot, float time) {
    engine::Ref<engine::Label> label(tab ? tab->LootText() : nullptr);
    // An active label still shows an earlier amount, and the new one is dropped, not queued.
    // OnDisable hides the label for the same reason: a routine cut short would otherwise block
    // later amounts.
    if (!label || label->GetGameObject().ActiveSelf()) co_return;
    label->SetText("+" + loot);
    label->GetGameObject().SetActive(true);
    co_await engine::WaitForSeconds{time};
    // The label may have been destroyed during the wait, so the Ref is tested again.
    if (label) {
        label->SetText("");
        label->GetGameObject().SetActive(false);
    }
}

// ---- tab refresh ------------------------------------------------------------

void BottonBarMenu::SetTab(BottonBarTab& tab) {
    const BadgeController* badge = tab.Badge();
    // Reads the stored counter, which is still the old one while a change is being announced;
    // listeners must call the overload that takes the value.
    SetTab(tab, badge ? badge->GetBadgeValue() : 0);
}

void BottonBarMenu::SetTab(BottonBarTab& tab, std::int32_t counter) {
    const bool current = m_current.Get() == &tab;
    if (engine::Label* name = tab.TabText()) name->GetGameObject().SetActive(current);
    float width = 1.f;
    float height = 1.f;
    if (current) {
        // The current tab's own badge stays hidden; its background still tells.
        if (BadgeController* badge = tab.Badge()) badge->GetGameObject().SetActive(false);
        // A waiting badge wins over the selected look: a current tab with a counter of 2 gets the
        // alert sprite but keeps the selected size.
        tab.SetBackground(counter > 0 ? m_notSelectedWithBadge : m_selected);
        width = k_selectedTabWidth;
        height = k_selectedTabHeight;
    } else {
        tab.SetBackground(counter > 0 ? m_notSelectedWithBadge : m_notSelected);
    }
    // Sized once the bar has taken its tab size at start. The width follows the
    // tab's share of the row, which a canvas wider or narrower than the 1080
    // layout changes: a width fixed at start would overlap or part the tabs.
    if (engine::Image* background = tab.Background(); background && Loaded) {
        engine::RectTransform& rect = background->GetGameObject().UiRect();
        rect.anchorMin.x = 0.f;
        rect.anchorMax.x = 1.f;
        // The zero x delta keeps the width at the tab's share. The height is a multiple of the one
        // measured in Start, so repeated refreshes do not compound it.
        rect.sizeDelta = {0.f, height * m_tabSize.y};
    }
    // Not tied to Loaded: this is a weight among the row's tabs, not a measured size.
    if (engine::LayoutElement* layout = tab.LayoutElement()) layout->SetFlexibleWidth(width);
}

// action also subscribes to each badge. Start passes true and OnEnable false, so enabling the bar
// again does not stack up listeners.
void BottonBarMenu::SetAllTabs(bool action) {
    if (!m_parent) return;
    for (engine::GameObject* child : m_parent->Children()) {
        BottonBarTab* tab = child->GetComponent<BottonBarTab>();
        if (tab == nullptr) continue;
        SetTab(*tab);
        if (BadgeController* badge = tab->Badge(); action && badge) {
            // The manager stores a change after announcing it: the refresh takes the announced value.
            badge->OnBadgeValueChange.Add(
                [self = engine::Ref<BottonBarMenu>(this), held = engine::Ref<BottonBarTab>(tab)](std::int32_t value) {
                    // Both ends are held as Refs, so an announcement after the bar or the tab is
                    // gone does nothing.
                    if (self && held) self->SetTab(*held, value);
                });
        }
    }
}

// ---- lifecycle --------------------------------------------------------------

void BottonBarMenu::OnEnable() {
    // Before Start has run there is no measured size and no subscription, so the first refresh is
    // left to Start; later enables redraw from the stored counters.
    if (Loaded) SetAllTabs(false);
    CheckReloadProps();
}

void BottonBarMenu::Start() {
    if (engine::Image* background = m_sagaMap ? m_sagaMap->Background() : nullptr) {
        // The world tab stands for all of them, as BuildTab gives each background the same size.
        // It is measured before a refresh can enlarge it.
        m_tabSize = background->GetGameObject().UiRectSize();
    }
    // Has to come before SetAllTabs, or SetTab would skip sizing the backgrounds on this first
    // pass.
    Loaded = true;
    SetAllTabs(true);
}

void BottonBarMenu::OnDisable() {
    // The bar's loot routines stop with it: no label is left showing an old amount.
    for (const engine::Ref<BottonBarTab>* tab : {&m_settings, &m_creatures, &m_sagaMap, &m_shop, &m_pvp, &m_hatch}) {
        if (engine::Label* loot = *tab ? (*tab)->LootText() : nullptr) {
            loot->SetText("");
            loot->GetGameObject().SetActive(false);
        }
    }
}

void BottonBarMenu::CheckReloadProps() {
    // Leaving here keeps the refresh flag set, so a bar enabled later, after loading or once the
    // tutorials are done, can still offer the restart.
    if (IsActiveScene(GetEngine(), ManageScenes::k_loadingScene) || !AllTutorialsViewed()) return;
    backend::PropsChecker* checker = backend::KarvoBackend::propsChecker();
    if (checker == nullptr || !checker->NeedRefresh()) return;
    Log().Info(std::string(k_reloadLine));
    // Cleared here, so only this bar, the first shown since the change, offers the restart.
    checker->SetNeedRefresh(false);
    if (reloadPropsPopUp) reloadPropsPopUp->SetActive(true);
}

// What is really nulled follows the AssetFields rules: a tab reference goes only if
// engine::Component is a direct base of BottonBarTab, and is kept if the class derives from
// BaseComponent.
void BottonBarMenu::DeclareAssetFields(AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_parent);
    fields.Reference(m_settings);
    fields.Reference(m_creatures);
    fields.Reference(m_sagaMap);
    fields.Reference(m_shop);
    fields.Reference(m_pvp);
    fields.Reference(m_hatch);
    fields.Reference(m_notSelected);
    fields.Reference(m_notSelectedWithBadge);
    fields.Reference(m_selected);
    fields.Reference(m_current);
    fields.Reference(reloadPropsPopUp);
}

// ---- building -----------------------------------------------------------------

BottonBarMenu& BottonBarMenu::Build(engine::GameObject& canvas, std::string_view currentScene) {
    engine::GameObject& barObject = canvas.CreateChild("BottomBar");
    engine::RectTransform& rect = barObject.UiRect();
    // Anchored along the canvas's bottom edge: the width follows the canvas and the height stays
    // k_barHeight.
    rect.anchorMin = {0.f, 0.f};
    rect.anchorMax = {1.f, 0.f};
    rect.pivot = {0.5f, 0.f};
    rect.anchoredPosition = {0.f, 0.f};
    rect.sizeDelta = {0.f, k_barHeight};

    engine::GameObject& background = barObject.CreateChild("BottomBarBg");
    SceneTable::Stretch(background);
    background.SetTag(std::string(k_backgroundTag));
    // A ray target, so a tap between two tabs stops at the bar.
    AddImage(background, NamedSprite("IMG_BottomBar_Bg", {1080.f, k_barHeight}), true);

    engine::GameObject& row = barObject.CreateChild("Tabs");
    SceneTable::Stretch(row);
    engine::HorizontalLayoutGroup& layout = row.AddComponent<engine::HorizontalLayoutGroup>();
    layout.SetChildControlWidth(true);
    layout.SetChildControlHeight(true);
    // The tabs' layout elements share the width; the current tab may take more.
    layout.SetChildForceExpandWidth(false);
    layout.SetChildForceExpandHeight(true);

    BottonBarMenu& bar = barObject.AddComponent<BottonBarMenu>();
    // Taken before the tabs and the popup are built, because their button listeners capture it.
    const engine::Ref<BottonBarMenu> self(&bar);
    bar.m_parent = row;
    bar.m_notSelected = NamedSprite("IMG_Tab_Off", k_tabBackgroundSize);
    bar.m_notSelectedWithBadge = NamedSprite("IMG_Tab_Alert", k_tabBackgroundSize);
    bar.m_selected = NamedSprite("IMG_Tab_On", k_tabBackgroundSize);

    // Paired with k_tabs by index, so both orders must match: entry 4, "Battle", fills m_pvp. A
    // tab added to k_tabs needs a slot here too, or the loop would read past the end.
    engine::Ref<BottonBarTab>* const slots[] = {&bar.m_settings, &bar.m_creatures, &bar.m_sagaMap,
                                                &bar.m_shop,     &bar.m_pvp,       &bar.m_hatch};
    for (std::size_t i = 0; i < std::size(k_tabs); ++i) {
        *slots[i] = BuildTab(row, k_tabs[i], bar.m_notSelected, self);
    }

    // Maps scene names to tabs separately from k_tabs, since the "Hatch" tab opens "HatchScreen"
    // and Settings is never a bar's own scene. The Refs are copied, so this must follow the loop
    // that fills them.
    const std::pair<std::string_view, engine::Ref<BottonBarTab>> ownTabs[] = {
        {"WorldMap", bar.m_sagaMap}, {"SquadScreen", bar.m_creatures}, {"Shop", bar.m_shop},
        {"Battle", bar.m_pvp},       {"HatchScreen", bar.m_hatch},
    };
    for (const auto& [scene, tab] : ownTabs) {
        // Decided before Start, so its first refresh already draws this tab as selected.
        if (scene == currentScene) bar.m_current = tab;
    }
    if (!bar.m_current) Log().Warning("BottonBarMenu: \"" + std::string(currentScene) + "\" has no tab; none is current");

    // Built under the canvas instead of the bar, so the popup covers the whole screen and not just
    // the bar's strip.
    bar.reloadPropsPopUp = BuildReloadPopup(canvas, self);
    return bar;
}

}  // namespace shell
