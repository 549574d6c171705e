/*
 * Shows the result of a match and leads the player on to the next level, a retry, the map or
 * another scene. ShowPopup stores the result, starts the stars and may open the chest;
 * WaitForChestOpen holds the body back until the chest popup has closed, then ShowLoot fills in
 * rewards and experience. The buttons set m_nextWorld and m_nextLevel and, except for the squad
 * and shop shortcuts, end in HandleMultiplePopups, which shows a level-up first and then the
 * prefight popup or OnClose. World backgrounds for that prefight popup are loaded in Start, well
 * before a button needs them.
 */
#include "modes/EndLevel.h"

#include <algorithm>
#include <utility>

#include "backend/CommandCaller.h"
#include "backend/CommandManager.h"
#include "backend/LoginHandler.h"
#include "battle/rules/MatchSetupData.h"
#include "data/GameTables.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/PropsData.h"
#include "economy/CurrencyMaterialPresets.h"
#include "economy/LevelUpPopupManager.h"
#include "economy/LootBoxPopupManager.h"
#include "economy/LootItem.h"
#include "economy/LootMaterialPreset.h"
#include "economy/PopupParts.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "json/OrderedMap.h"
#include "logging/Logger.h"
#include "modes/GameSceneBackgrounds.h"
#include "modes/LevelStartReply.h"
#include "modes/MatchPopupController.h"
#include "modes/MatchPopupView.h"
#include "shell/AnalyticsHooks.h"
#include "shell/BackButtonManager.h"
#include "shell/ClickSound.h"
#include "shell/LocKit.h"
#include "shell/ManageScenes.h"
#include "shell/SceneTable.h"
#include "shell/SoundsDictionary.h"
#include "shell/TopBarManager.h"
#include "shell/UiParts.h"
#include "tutorial/TutorialManager.h"

namespace modes {
namespace {

using economy::PopupParts;

logging::Logger& Log() { return logging::Logger::Instance(); }

// Gives null for a key that is not in the map, which callers treat as no such reward.
const int* Find(const json::OrderedMap<std::string, int>& map, const std::string& key) { return map.FindValue(key); }

// New stars and earlier ones are kept apart in the loot and added here: two new and one earlier
// make 3. An absent list counts as zero.
int StarsHeld(const data::Loot& loot) {
    return static_cast<int>(loot.NewStarsUnlocked ? loot.NewStarsUnlocked->size() : 0) + loot.StarsUnlocked;
}

bool AnyNewStar(const data::Loot& loot) { return loot.NewStarsUnlocked && !loot.NewStarsUnlocked->empty(); }

void SetAll(const std::vector<engine::Ref<engine::GameObject>>& objects, bool active) {
    for (const engine::Ref<engine::GameObject>& object : objects) {
        if (engine::GameObject* held = object.Get()) held->SetActive(active);
    }
}

void SetText(const engine::Ref<engine::Label>& label, const std::string& text) {
    if (engine::Label* held = label.Get()) held->SetText(text);
}

std::shared_ptr<engine::ObjectTemplate> LootItemTemplate() {
    std::shared_ptr<economy::CurrencyMaterialPresets> presets = economy::CurrencyMaterialPresets::MakeDefault();
    // The presets are captured as a shared pointer, so every item made from this template uses the
    // same set and the set lives as long as the builder does.
    return std::make_shared<engine::ObjectTemplate>("LootItem", [presets](engine::GameObject& root) {
        root.SetUiRectSize({170.f, 170.f});
        engine::Image& background = root.AddComponent<engine::Image>();
        background.SetColor(PopupParts::k_boxColor);
        background.SetRaycastTarget(false);
        economy::LootItem& item = root.AddComponent<economy::LootItem>();
        engine::Image& icon = PopupParts::Icon(root, "IMG_Loot", {0.f, 22.f}, {110.f, 110.f});
        item.m_Sprite = icon;
        economy::LootMaterialPreset& preset = icon.GetGameObject().AddComponent<economy::LootMaterialPreset>();
        preset.m_currencyMaterialPresets = presets;
        preset.m_image = icon;
        item.m_materialPreset = preset;
        engine::Label& shadow = PopupParts::Text(root, "TXT_AmountShadow", {3.f, -63.f}, {170.f, 50.f}, 40.f);
        shadow.SetColor({0.f, 0.f, 0.f, 0.6f});
        item.m_amountTextShadow = shadow;
        item.m_amountText = PopupParts::Text(root, "TXT_Amount", {0.f, -60.f}, {170.f, 50.f}, 40.f);
        for (const char* name : {"Food", "Gems", "MetalKeys", "DiamondKeys", "FireEssence", "WaterEssence",
                                 "PlantEssence", "LightEssence", "ShadowEssence", "Energy", "Trophies"}) {
            item.m_resourcesSprites.push_back(PopupParts::SpriteNamed(std::string("IMG_Loot_") + name));
        }
    });
}

// The groups are 960 wide. Buttons of 300 at -320, 0 and 320 leave gaps of 20 and end at 470 on
// either side, inside the group.
engine::Button& ScreenButton(engine::GameObject& group, const char* name, float x, engine::Color colour,
                             const char* text) {
    return PopupParts::TextButton(group, name, {x, 0.f}, {300.f, 130.f}, colour, text, 52.f);
}

}  // namespace

// ----------------------------------------------------------------- building

EndLevel& EndLevel::Build(engine::GameObject& canvas) {
    // The holder only sorts and translates; the body below takes the touches.
    engine::GameObject& root = PopupParts::Overlay(canvas, "EndLevel", k_sortingOrder, false);
    EndLevel& screen = root.AddComponent<EndLevel>();

    engine::GameObject& base = root.CreateChild("CNT_EndLevel");
    shell::SceneTable::Stretch(base);
    base.AddComponent<engine::Image>().SetColor(PopupParts::k_shade);
    screen.m_base = base;
    engine::GameObject& panel = PopupParts::Panel(base, {0.f, -90.f}, {1000.f, 1560.f});

    engine::Image& winBanner = PopupParts::Icon(panel, "IMG_WinBanner", {0.f, 700.f}, {860.f, 150.f});
    winBanner.SetColor({0.3f, 0.6f, 0.32f, 1.f});
    engine::Image& loseBanner = PopupParts::Icon(panel, "IMG_LoseBanner", {0.f, 700.f}, {860.f, 150.f});
    loseBanner.SetColor({0.6f, 0.25f, 0.25f, 1.f});
    screen.m_win = {winBanner.GetGameObject()};
    screen.m_lose = {loseBanner.GetGameObject()};
    screen.m_levelText = PopupParts::Text(panel, "TXT_LevelTitle", {0.f, 700.f}, {820.f, 110.f}, 68.f);

    engine::GameObject& stars = shell::UiParts::Child(panel, "CNT_Stars", {0.f, 520.f}, {480.f, 160.f});
    for (int i = 0; i < 3; ++i) {
        // The stars stand at x = -160, 0 and 160, the middle one raised by 20. They start hidden,
        // and ShowStars turns on those that were earned.
        engine::Image& star = PopupParts::Icon(stars, "IMG_Star", {-160.f + 160.f * static_cast<float>(i), i == 1 ? 20.f : 0.f},
                                               {140.f, 140.f});
        star.SetColor(PopupParts::k_starColor);
        star.GetGameObject().SetName("IMG_Star_" + std::to_string(i + 1));
        star.GetGameObject().SetActive(false);
        screen.m_stars.emplace_back(star.GetGameObject());
    }
    engine::Image& open = PopupParts::Icon(panel, "IMG_Chest_Open", {0.f, 340.f}, {200.f, 170.f});
    open.SetColor({0.9f, 0.75f, 0.3f, 1.f});
    engine::Image& locked = PopupParts::Icon(panel, "IMG_Chest_Closed", {0.f, 340.f}, {200.f, 170.f});
    locked.SetColor({0.55f, 0.4f, 0.2f, 1.f});
    screen.m_openChest = {open.GetGameObject()};
    screen.m_lockedChest = {locked.GetGameObject()};

    // AddLoot fills both rows and adds nothing if there are fewer than two.
    screen.m_lootParents = {PopupParts::Row(panel, "CNT_RewardsRow1", {0.f, 150.f}, {900.f, 180.f}),
                            PopupParts::Row(panel, "CNT_RewardsRow2", {0.f, -50.f}, {900.f, 180.f})};
    screen.m_lootItem = LootItemTemplate();

    engine::GameObject& xp = PopupParts::Box(panel, "CNT_Experience", {0.f, -270.f}, {860.f, 200.f});
    engine::Image& badge = PopupParts::Icon(xp, "IMG_LevelBadge", {-340.f, 0.f}, {140.f, 140.f});
    screen.m_xpLevel = PopupParts::Text(badge.GetGameObject(), "TXT_Level", {0.f, 0.f}, {140.f, 100.f}, 64.f);
    engine::GameObject& bar = shell::UiParts::Child(xp, "SLD_Experience", {40.f, 30.f}, {520.f, 50.f});
    bar.AddComponent<engine::Image>().SetColor({0.1f, 0.1f, 0.16f, 1.f});
    engine::GameObject& fill = bar.CreateChild("Fill");
    shell::SceneTable::Stretch(fill);
    fill.AddComponent<engine::Image>().SetColor({0.35f, 0.7f, 0.95f, 1.f});
    engine::Slider& slider = bar.AddComponent<engine::Slider>();
    slider.SetFillRect(&fill);
    slider.SetInteractable(false);
    screen.m_xpSlider = slider;
    screen.m_xpProgressText = PopupParts::Text(xp, "TXT_ExperienceProgress", {40.f, -40.f}, {520.f, 56.f}, 40.f);
    engine::Label& amountShadow = PopupParts::Text(xp, "TXT_ExperienceGainedShadow", {323.f, -3.f}, {220.f, 70.f}, 48.f);
    amountShadow.SetColor({0.f, 0.f, 0.f, 0.6f});
    screen.m_xpAmountShadowText = amountShadow;
    screen.m_xpAmountText = PopupParts::Text(xp, "TXT_ExperienceGained", {320.f, 0.f}, {220.f, 70.f}, 48.f);

    const engine::Ref<EndLevel> self(screen);
    // Each listener holds a Ref to the screen, so a click that arrives after the screen is gone is
    // ignored.
    const auto bind = [self](engine::Button& button, void (EndLevel::*action)()) {
        button.OnClick().AddListener([self, action] {
            if (EndLevel* shown = self.Get()) (shown->*action)();
        });
    };
    engine::GameObject& win = shell::UiParts::Child(panel, "CNT_WinButtons", {0.f, -560.f}, {960.f, 140.f});
    bind(ScreenButton(win, "BTN_Retry", -320.f, shell::SceneTable::k_buttonColor, "#endlevel_retry"),
         &EndLevel::RetryLevel);
    // This must stay the second child of the group: ShowButtons hides the next-level button by its
    // position, Child(1), and not by its name.
    bind(ScreenButton(win, "BTN_NextLevel", 0.f, PopupParts::k_playColor, "#endlevel_next"), &EndLevel::NextLevel);
    bind(ScreenButton(win, "BTN_Map", 320.f, PopupParts::k_closeColor, "#endlevel_map"), &EndLevel::SkipLevel);
    win.SetActive(false);
    screen.m_winButtons = win;
    engine::GameObject& lose = shell::UiParts::Child(panel, "CNT_LoseButtons", {0.f, -560.f}, {960.f, 140.f});
    bind(ScreenButton(lose, "BTN_Retry", -320.f, PopupParts::k_playColor, "#endlevel_retry"), &EndLevel::RetryLevel);
    bind(ScreenButton(lose, "BTN_Map", 320.f, PopupParts::k_closeColor, "#endlevel_map"), &EndLevel::SkipLevel);
    engine::GameObject& shortcuts = shell::UiParts::Child(lose, "CNT_Shortcuts", {0.f, 0.f}, {300.f, 130.f});
    bind(PopupParts::TextButton(shortcuts, "BTN_Squad", {-75.f, 0.f}, {140.f, 130.f}, shell::SceneTable::k_buttonColor,
                                "#bottombar_squad", 36.f),
         &EndLevel::OpenSquadScreen);
    bind(PopupParts::TextButton(shortcuts, "BTN_Shop", {75.f, 0.f}, {140.f, 130.f}, shell::SceneTable::k_buttonColor,
                                "#bottombar_shop", 36.f),
         &EndLevel::OpenEggsShop);
    lose.SetActive(false);
    screen.m_loseButtons = lose;
    // The body stays hidden until WaitForChestOpen shows it. The top bar and the popups are built
    // on the root instead, so the chest popup can be seen while the body is off.
    base.SetActive(false);

    shell::TopBarManager& topBar = shell::TopBarManager::Build(root);
    topBar.GetGameObject().SetActive(false);
    screen.m_topBar = topBar;
    screen.m_lootBoxPopup = economy::LootBoxPopupManager::Build(root);
    screen.m_levelUpPopup = economy::LevelUpPopupManager::Build(root);
    return screen;
}

void EndLevel::DeclareAssetFields(shell::AssetFields& fields) {
    shell::BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_base);
    fields.List(m_win);
    fields.List(m_lose);
    fields.Reference(m_lootItem);
    fields.List(m_lootParents);
    fields.List(m_stars);
    fields.List(m_openChest);
    fields.List(m_lockedChest);
    fields.Reference(m_loseButtons);
    fields.Reference(m_winButtons);
}

// ----------------------------------------------------------------- tables

int EndLevel::WorldCount() {
    // Missing tables count as zero worlds. World numbers are compared with this count, so they
    // have to run from 1 without gaps for the last-world checks to hold.
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    return tables && tables->Worlds.Has() ? static_cast<int>(tables->Worlds->size()) : 0;
}

// An unknown world is logged and counts as zero nodes, so for callers any following mission lies
// past its end.
int EndLevel::NodeCount(int world) {
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    const data::WorldInfo* info = tables && tables->Worlds.Has() ? tables->Worlds->FindValue(world) : nullptr;
    if (info == nullptr) {
        Log().Error("EndLevel: no world " + std::to_string(world) + " in the game tables");
        return 0;
    }
    return static_cast<int>(info->Nodes.size());
}

// ----------------------------------------------------------------- backgrounds

void EndLevel::Start() { FindPrefight(); }

// Takes a popup from this screen's own scene whose object name contains "Match"; if several fit,
// the last one found is kept. Without one, no background is loaded.
void EndLevel::FindPrefight() {
    for (MatchPopupController* popup : GetEngine().FindObjectsOfType<MatchPopupController>(true)) {
        if (&popup->GetGameObject().GetScene() == &GetGameObject().GetScene() &&
            popup->GetGameObject().Name().find("Match") != std::string::npos) {
            m_matchPopup = *popup;
        }
    }
    if (!m_matchPopup) return;
    const int world = battle::MatchSetupData::Instance().CurrentWorld();
    // Worlds count from 1 and the background list from 0. In world 3 this loads index 2 for the
    // current world and, if a world 4 exists, index 3 for the next.
    LoadBackground(world - 1, prefightCurrentLevelHandle);
    if (world + 1 <= WorldCount()) LoadBackground(world, prefightNextLevelHandle);
}

void EndLevel::LoadBackground(int index, BackgroundLoad& load) {
    MatchPopupView* view = m_matchPopup ? m_matchPopup->m_matchPopupView.Get() : nullptr;
    if (view == nullptr || !view->m_backgrounds) return;
    std::vector<BackgroundReference>& list = view->m_backgrounds->GetBackgrounds();
    const int count = static_cast<int>(list.size());
    // An index outside the list is only logged and leaves the load record untouched. The show and
    // release steps skip a record whose index is negative.
    if (index < 0 || index >= count) {
        Log().Info(std::to_string(count) + " available, asked for " + std::to_string(index));
        return;
    }
    load.index = index;
    load.handle = list[static_cast<std::size_t>(index)].LoadAssetAsync(GetEngine().Resources());
}

// Puts the background on the prefight view once its load has finished, at once if it already has.
// The caller does not wait.
void EndLevel::ShowWorldBackground(const BackgroundLoad& load) {
    MatchPopupView* view = m_matchPopup ? m_matchPopup->m_matchPopupView.Get() : nullptr;
    if (view == nullptr || load.index < 0) return;
    const engine::Ref<MatchPopupView> target(*view);
    // The handle and the view are passed as parameters and not captured. Parameters are copied
    // into the coroutine's frame, while captures would live in the temporary lambda, which is gone
    // after this statement even though the coroutine goes on.
    StartCoroutine([](engine::ResourceRequest handle, engine::Ref<MatchPopupView> shown) -> engine::Routine {
        while (!handle.IsDone()) co_await engine::NextFrame{};
        if (MatchPopupView* held = shown.Get()) held->SetWorldBGSprite(handle.Get<engine::Sprite>());
    }(load.handle, target));
}

// Releases through the list entry that began the load, then resets the record, also when there was
// nothing to release.
void EndLevel::ReleaseBackground(BackgroundLoad& load) {
    MatchPopupView* view = m_matchPopup ? m_matchPopup->m_matchPopupView.Get() : nullptr;
    if (view != nullptr && view->m_backgrounds && load.index >= 0) {
        std::vector<BackgroundReference>& list = view->m_backgrounds->GetBackgrounds();
        if (static_cast<std::size_t>(load.index) < list.size()) {
            list[static_cast<std::size_t>(load.index)].ReleaseAsset(GetEngine().Resources());
        }
    }
    load = BackgroundLoad{};
}

// ----------------------------------------------------------------- showing

void EndLevel::ShowPopup(bool win, const data::Loot& loot, std::shared_ptr<data::ProfileData> profileBeforeMatch,
                         bool leveledUp, const std::string& levelText) {
    // A missing profile is replaced by a default one, because the steps below and the coroutines
    // read it without a test.
    if (!profileBeforeMatch) profileBeforeMatch = std::make_shared<data::ProfileData>();
    // The back button stays blocked while the screen waits for a choice; each of the five button
    // handlers lifts the block through UnblockBackButton.
    if (shell::BackButtonManager* back = shell::BackButtonManager::Instance()) back->m_blockedBackButton = true;
    m_levelWin = win;
    m_loot = loot;
    m_leveledUp = leveledUp;
    if (shell::TopBarManager* bar = m_topBar.Get()) {
        bar->RefreshData(profileBeforeMatch);
        bar->SetProfileData(profileBeforeMatch);
    }
    // A separate copy keeps the figures from before the match for the top bar of the chest popup,
    // whatever happens later to the object passed in.
    m_profileBeforeLootBox = std::make_shared<data::ProfileData>();
    m_profileBeforeLootBox->CopyProfileData(*profileBeforeMatch);

    const int mission = battle::MatchSetupData::Instance().CurrentMission();
    std::string title = levelText;
    // On a win the given text is used if there is one. Otherwise mission 7 gives the "completed"
    // text with "7" filled in, and mission -1 leaves the title empty. A loss replaces the title in
    // every case.
    if (levelText.empty() && mission != -1) {
        title = shell::LocKit::Instance().Get("#endlevel_completed", {std::to_string(mission)});
    }
    if (!win) title = shell::LocKit::Instance().Get("#endlevel_level_failed");
    SetText(m_levelText, title);
    // The root goes active before the waiting starts. WaitForChestOpen asks whether the chest
    // popup is active in the hierarchy, and under an inactive root that would be false even for an
    // open popup.
    GetGameObject().SetActive(true);

    StartCoroutine(ShowStars(loot), "ShowStars");
    // Runs before OpenChest sets m_looted, so that three stars still show the open chest picture.
    // After it, the closed one would be chosen.
    ShowButtons();
    const int stars = StarsHeld(loot);
    // The chest needs three stars with at least one of them new: one earlier and two new open it,
    // three earlier ones do not. With two stars or fewer the replay tutorial is triggered instead.
    // Three earlier stars cause neither.
    if (stars == 3 && AnyNewStar(loot)) {
        if (!m_looted) OpenChest();
    } else if (stars <= 2) {
        if (tutorial::TutorialManager* director = tutorial::TutorialManager::Instance()) {
            director->StartTriggeredTutorial(tutorial::TutorialName::Tutorial_ReplayLevel);
        } else {
            tutorial::TutorialManager::WriteNotTriggered(tutorial::TutorialName::Tutorial_ReplayLevel);
        }
    }
    // Started after OpenChest, so the first check already finds the popup open. Without a chest
    // popup the body appears straight away.
    StartCoroutine(WaitForChestOpen(loot, profileBeforeMatch, win, leveledUp), "WaitForChestOpen");
}

economy::LootBoxPopupManager* EndLevel::ThreeStarsPopUp() const { return m_lootBoxPopup.Get(); }

// Takes the loot by value, because the coroutine goes on after the caller's reference may have
// ended. New stars are listed by index from 0 and settle one after another. With one earlier star
// and new stars {1, 2}, star 0 appears at once, then 1 and 2 take half a second each.
engine::Routine EndLevel::ShowStars(data::Loot loot) {
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());
    const std::vector<int> fresh = loot.NewStarsUnlocked.value_or(std::vector<int>{});
    for (std::size_t i = 0; i < m_stars.size(); ++i) {
        engine::GameObject* star = m_stars[i].Get();
        if (star == nullptr) continue;
        if (std::find(fresh.begin(), fresh.end(), static_cast<int>(i)) != fresh.end()) {
            star->SetActive(true);
            // The star is first doubled in size and then eased down to scale 1. Waiting for the
            // tween keeps the next star from starting early.
            star->SetLocalScale(star->LocalScale() * 2.f);
            engine::Tween settle = tweens.Scale(*star, 1.f, 0.5f).SetEase(engine::Ease::OutExpo);
            co_await settle.WaitForCompletion();
        } else if (static_cast<int>(i) < loot.StarsUnlocked) {
            star->SetActive(true);
        }
    }
}

// Picks the chest picture and one of the two button groups from the stored result. Both groups are
// hidden first, so a group left over from an earlier showing cannot remain.
void EndLevel::ShowButtons() {
    const bool openable = StarsHeld(m_loot) == 3 && !m_looted;
    SetAll(m_openChest, openable);
    SetAll(m_lockedChest, !openable);
    engine::GameObject* winGroup = m_winButtons.Get();
    engine::GameObject* loseGroup = m_loseButtons.Get();
    if (winGroup != nullptr) winGroup->SetActive(false);
    if (loseGroup != nullptr) loseGroup->SetActive(false);
    if (!m_levelWin) {
        if (loseGroup != nullptr) loseGroup->SetActive(true);
        return;
    }
    if (winGroup == nullptr) return;
    winGroup->SetActive(true);
    const battle::MatchSetupData& setup = battle::MatchSetupData::Instance();
    // Both conditions must hold, so the button goes only after the last node of the last world.
    // With 3 worlds and 20 nodes in the third, mission 20 there hides it, while mission 20 of a
    // 20-node world 2 keeps it because world 3 follows.
    if (setup.CurrentWorld() + 1 > WorldCount() && setup.CurrentMission() + 1 > NodeCount(setup.CurrentWorld())) {
        if (engine::GameObject* next = winGroup->Child(1)) next->SetActive(false);
    }
}

void EndLevel::OpenChest() {
    // Set before the popup opens, so a later ShowPopup on this screen neither opens the chest
    // again nor draws it as openable.
    m_looted = true;
    if (economy::LootBoxPopupManager* popup = m_lootBoxPopup.Get()) {
        popup->SetCustomTopBar(m_profileBeforeLootBox);
        const engine::Ref<EndLevel> self(*this);
        // The callback brings the screen's own top bar up to date. It holds a Ref because the
        // screen may be gone by the time the popup calls it.
        popup->ShowPopup(m_loot, [self] {
            if (EndLevel* screen = self.Get()) screen->RefreshTopBar();
        });
    }
    SetAll(m_lootParents, true);
    shell::PlayEffectSound(shell::SoundsDictionary::OPEN_CHEST_BUTTON);
}

// Reads the profile the controller holds now, not the copy from before the match, so changes made
// to it in the meantime show up.
void EndLevel::RefreshTopBar() {
    if (shell::TopBarManager* bar = m_topBar.Get()) bar->RefreshData(data::PlayerProgressController::Instance().ProfileData());
}

engine::Routine EndLevel::WaitForChestOpen(data::Loot loot, std::shared_ptr<data::ProfileData> profileBeforeMatch,
                                           bool win, bool) {
    // Looks once per frame and fetches the popup again each time, so a popup that is destroyed
    // ends the wait just as a closed one does.
    while (true) {
        const economy::LootBoxPopupManager* popup = m_lootBoxPopup.Get();
        if (popup == nullptr || !popup->GetGameObject().ActiveInHierarchy()) break;
        co_await engine::NextFrame{};
    }
    if (engine::GameObject* base = m_base.Get()) base->SetActive(true);
    if (shell::TopBarManager* bar = m_topBar.Get()) bar->GetGameObject().SetActive(true);
    // The two flags let a win on a world's last node move on to the next world and switch off the
    // flying loot animation at the end of ShowLoot.
    StartCoroutine(ShowLoot(std::move(loot), std::move(profileBeforeMatch), win, false, true, false), "ShowLoot");
    SetAll(m_lootParents, true);
}

// ----------------------------------------------------------------- loot and experience

int EndLevel::GetNumOfLoots(const data::Loot& loot) {
    // The total serves only to split the entries over the two rows in AddLoot. Food and gems count
    // when their amount is above zero, and essences count by their number of entries.
    m_total = 0;
    for (const char* name : {"Food", "Gems"}) {
        if (const int* amount = Find(loot.Currencies, name); amount != nullptr && *amount > 0) ++m_total;
    }
    m_total += static_cast<int>(loot.Essences.size());
    return m_total;
}

void EndLevel::AddLoot(const std::string& name, std::int32_t amount) {
    // A zero amount gets no entry and does not advance m_num, so it takes no place in the rows.
    if (amount == 0 || !m_lootItem || m_lootParents.size() < 2) return;
    // The first m_total / 2 entries go into the upper row and the rest into the lower. With a
    // total of 5 the division gives 2, so entries 0 and 1 go up and 2 to 4 go down; a single entry
    // goes down because 0 <= 0.
    engine::GameObject* row = (m_total / 2 <= m_num ? m_lootParents[1] : m_lootParents[0]).Get();
    if (row == nullptr) return;
    engine::GameObject& entry = GetEngine().Instantiate(*m_lootItem, row);
    if (economy::LootItem* item = entry.GetComponent<economy::LootItem>()) item->Init(name, amount, true);
    ++m_num;
}

// Shows the experience as it stood before the match, with the gain beside it. PlayXPAnimation then
// climbs from this state, so it has to run afterwards. Loot without "XP" reads "+0 EXP".
void EndLevel::ShowXP(const data::Loot& loot, const data::ProfileData& previousProfile) {
    const int* gained = Find(loot.Currencies, "XP");
    const std::string amount = "+" + std::to_string(gained != nullptr ? *gained : 0) + " EXP";
    SetText(m_xpAmountText, amount);
    SetText(m_xpAmountShadowText, amount);
    std::int32_t level = 0;
    std::int32_t within = 0;
    std::int32_t needed = -1;
    shell::TopBarManager::CalculateLevelAndExp(previousProfile.XP, level, within, needed);
    // The computed level counts from 0 and is shown from 1.
    SetText(m_xpLevel, std::to_string(level + 1));
    engine::Slider* bar = m_xpSlider.Get();
    // The value -1 means that there is no next level to fill the bar towards.
    if (needed == -1) {
        SetText(m_xpProgressText, "MAX");
        // No next level: the bar stays full.
        if (bar != nullptr) bar->SetValue(1.f);
        return;
    }
    SetText(m_xpProgressText, std::to_string(within) + "/" + std::to_string(needed));
    // 150 of 600 points fill a quarter of the bar. A needed amount of zero would divide by zero,
    // so it shows a full bar instead.
    if (bar != nullptr) bar->SetValue(needed > 0 ? static_cast<float>(within) / static_cast<float>(needed) : 1.f);
}

engine::Routine EndLevel::ShowLoot(data::Loot loot, std::shared_ptr<data::ProfileData> profileBeforeMatch, bool win,
                                   bool, bool setNext, bool playAnim) {
    if (!profileBeforeMatch) profileBeforeMatch = std::make_shared<data::ProfileData>();
    if (shell::TopBarManager* bar = m_topBar.Get()) {
        bar->RefreshData(profileBeforeMatch);
        bar->SetProfileData(nullptr);
        bar->RefreshGems();
        bar->RefreshFood();
    }
    // The position is reset and the total counted before the first AddLoot, which picks the row
    // from both.
    m_num = 0;
    GetNumOfLoots(loot);
    ShowXP(loot, *profileBeforeMatch);
    for (const char* name : {"Food", "Gems", "MetalKeys", "DiamondKeys"}) {
        if (const int* amount = Find(loot.Currencies, name)) AddLoot(name, *amount);
    }
    // The name is put together from the element, so "Fire" becomes "FireEssence", in the same form
    // as the essence names in the item template.
    for (const auto& [element, amount] : loot.Essences) AddLoot(element + "Essence", amount);

    const battle::MatchSetupData& setup = battle::MatchSetupData::Instance();
    // A loss keeps the current level as the next one. A win moves on by one, and past the last
    // node it goes to the next world if setNext is true: mission 20 of 20 in world 2 leads to
    // world 3, node 1. Without setNext the world stays the same.
    m_nextLevel = setup.CurrentMission();
    m_nextWorld = setup.CurrentWorld();
    SetAll(m_win, win);
    SetAll(m_lose, !win);
    if (win) {
        shell::PlayEffectClip(shell::ClipType::Win);
        m_nextLevel = setup.CurrentMission() + 1;
        if (setNext && setup.CurrentMission() + 1 > NodeCount(m_nextWorld)) {
            m_nextWorld += 1;
            m_nextLevel = 1;
        }
    } else {
        shell::PlayEffectClip(shell::ClipType::Lose);
    }
    // The experience climb is awaited, so a loot animation can start only once it has finished.
    co_await PlayXPAnimation(loot, profileBeforeMatch);
    // Left out when new stars completed the set of three, the case in which ShowPopup opens the
    // chest for the rewards.
    if (playAnim && (!AnyNewStar(loot) || StarsHeld(loot) != 3)) ShowLootAnimation(loot, *profileBeforeMatch);
}

// Ends at once if no experience was gained or there is no top bar, since the bar does the
// counting. The profile must not be null; ShowLoot puts a default one in place of a missing one.
engine::Routine EndLevel::PlayXPAnimation(data::Loot loot, std::shared_ptr<data::ProfileData> previousProfile) {
    const int* gained = Find(loot.Currencies, "XP");
    shell::TopBarManager* bar = m_topBar.Get();
    if (gained == nullptr || *gained == 0 || bar == nullptr) co_return;
    const std::int32_t from = previousProfile->XP;
    const std::int32_t to = from + *gained;
    // Two climbs run side by side over the same range, for example from 900 to 1050 for a gain of
    // 150. This one belongs to the bar and is not awaited; it is started only while the bar is
    // active. The one below drives this screen's own labels and slider and decides when the method
    // ends.
    if (bar->IsActiveAndEnabled()) bar->StartCoroutine(bar->IncrementExp(from, to, {}, {}, {}), "IncrementExp");
    engine::Routine climb = bar->IncrementExp(from, to, m_xpProgressText, m_xpLevel, m_xpSlider);
    co_await std::move(climb);
}

// The last argument is the total after the gain: 200 food before the match and 50 won give 250.
// The profile passed in therefore has to be the one from before the match, or the gain would count
// twice.
void EndLevel::ShowLootAnimation(const data::Loot& loot, const data::ProfileData& profile) {
    shell::TopBarManager* bar = m_topBar.Get();
    if (bar == nullptr) return;
    if (const int* food = Find(loot.Currencies, "Food")) bar->PlayAddAnimation("Food", *food, profile.Food + *food);
    if (const int* gems = Find(loot.Currencies, "Gems")) bar->PlayAddAnimation("Gems", *gems, profile.Gems + *gems);
}

// ----------------------------------------------------------------- buttons

void EndLevel::UnblockBackButton() {
    if (shell::BackButtonManager* back = shell::BackButtonManager::Instance()) back->m_blockedBackButton = false;
}

// Works out the following level, prepares its background and asks the backend to start it. The
// screen stays up until a good reply arrives, so a failed request leaves the buttons in place.
void EndLevel::NextLevel() {
    shell::PlayCommonClick();
    const battle::MatchSetupData& setup = battle::MatchSetupData::Instance();
    const int mission = setup.CurrentMission();
    const int world = setup.CurrentWorld();
    m_nextWorld = world;
    m_nextLevel = mission + 1;
    if (mission + 1 > NodeCount(world)) {
        m_nextWorld = world + 1;
        m_nextLevel = 1;
        // Crossing into an existing world drops the old background and shows the next one; staying
        // in the world does the reverse. Past the last world neither load is touched.
        if (world + 1 <= WorldCount()) {
            ReleaseBackground(prefightCurrentLevelHandle);
            ShowWorldBackground(prefightNextLevelHandle);
        }
    } else {
        ReleaseBackground(prefightNextLevelHandle);
        ShowWorldBackground(prefightCurrentLevelHandle);
    }
    UnblockBackButton();
    const backend::LoginData* record = backend::LoginHandler::LoginData();
    // Without a login token nothing is sent; the error is logged and the body stays visible.
    if (record == nullptr || !record->Token || record->Token->empty()) {
        Log().Error(std::string(backend::CommandManager::k_noToken));
        return;
    }
    backend::CommandManager* commands = backend::CommandManager::Instance();
    if (commands == nullptr) {
        Log().Error("EndLevel: no command queue");
        return;
    }
    // All arguments travel as strings, so world 3, node 1 is sent as "3" and "1".
    json::OrderedMap<std::string, std::string> arguments;
    arguments["LevelType"] = "worldmap";
    arguments["World"] = std::to_string(m_nextWorld);
    arguments["Node"] = std::to_string(m_nextLevel);
    const engine::Ref<EndLevel> self(*this);
    commands->ProfileBackendCommand(
        "StartLevel", arguments, "",
        [self](bool error, std::string reply, std::int64_t) {
            if (EndLevel* screen = self.Get()) screen->OnStartLevelReply(error, reply);
        },
        backend::CommandCaller(*this));
}

// Uses the m_nextWorld and m_nextLevel that NextLevel left behind, so they must still name the
// requested level when the reply comes. An error, an unreadable level or a failed match setup
// stops here, before the body is hidden.
void EndLevel::OnStartLevelReply(bool error, const std::string& reply) {
    if (error) return;
    const std::optional<LevelStartReply::Level> level = LevelStartReply::Apply(reply, "EndLevel");
    if (!level || !LevelStartReply::PrepareMatch(m_nextWorld, m_nextLevel, level->lives, "EndLevel")) return;
    StartCoroutine(HandleMultiplePopups(true), "HandleMultiplePopups");
}

// Repeats the level of the current match setup without a StartLevel request. The world does not
// change, so the background of the next world can be released.
void EndLevel::RetryLevel() {
    shell::PlayCommonClick();
    ReleaseBackground(prefightNextLevelHandle);
    ShowWorldBackground(prefightCurrentLevelHandle);
    const battle::MatchSetupData& setup = battle::MatchSetupData::Instance();
    m_nextLevel = setup.CurrentMission();
    m_nextWorld = setup.CurrentWorld();
    UnblockBackButton();
    StartCoroutine(HandleMultiplePopups(true), "HandleMultiplePopups");
}

// Leaves for the map: no prefight popup is asked for, so HandleMultiplePopups ends by raising
// OnClose, after the level-up popup if one is due.
void EndLevel::SkipLevel() {
    shell::PlayCommonClick();
    m_nextLevel = -1;
    m_nextWorld = battle::MatchSetupData::Instance().CurrentWorld();
    UnblockBackButton();
    StartCoroutine(HandleMultiplePopups(false), "HandleMultiplePopups");
}

// Goes straight to the scene change and bypasses HandleMultiplePopups, so neither a level-up popup
// nor OnClose comes from this path. The shop shortcut works the same way.
void EndLevel::OpenSquadScreen() {
    shell::PlayCommonClick();
    if (engine::GameObject* base = m_base.Get()) base->SetActive(false);
    UnblockBackButton();
    ChangeScene("SquadScreen");
}

void EndLevel::OpenEggsShop() {
    shell::PlayCommonClick();
    if (engine::GameObject* base = m_base.Get()) base->SetActive(false);
    UnblockBackButton();
    ChangeScene("Shop");
}

void EndLevel::ChangeScene(std::string_view scene) {
    // A handler placed in m_changeScene takes over the request; without one it goes to
    // ManageScenes. Both get the same scene and loading type.
    if (m_changeScene) {
        m_changeScene(scene, shell::LoadingType::Worldmap);
    } else {
        shell::ManageScenes::RequestChangeScene(scene, shell::LoadingType::Worldmap);
    }
}

// Runs the closing steps in a fixed order: hide the body and the bar, show a level-up and wait for
// it, then open the prefight popup or raise OnClose. Waiting keeps the two popups from lying on
// top of each other.
engine::Routine EndLevel::HandleMultiplePopups(bool showPrefight) {
    if (engine::GameObject* base = m_base.Get()) base->SetActive(false);
    // The bar leaves with the body: the prefight popup brings its own.
    if (shell::TopBarManager* bar = m_topBar.Get()) bar->GetGameObject().SetActive(false);
    if (m_leveledUp) {
        if (economy::LevelUpPopupManager* popup = m_levelUpPopup.Get()) {
            popup->ShowPopup();
            while (m_levelUpPopup && m_levelUpPopup->GetGameObject().ActiveSelf()) co_await engine::NextFrame{};
        }
    }
    // Looked up only after the wait above, because a pointer taken before it could refer to a
    // popup destroyed in the meantime.
    MatchPopupController* prefight = m_matchPopup.Get();
    MatchPopupView* view = prefight != nullptr ? prefight->m_matchPopupView.Get() : nullptr;
    if (view != nullptr && view->m_backgrounds) view->m_backgrounds->ReleaseAll(GetEngine().Resources());
    tutorial::TutorialManager* director = tutorial::TutorialManager::Instance();
    // A missing tutorial manager counts as all tutorials viewed.
    const bool tutorialsDone = director == nullptr || director->AllTutorialsViewed();
    // While tutorials remain, even a retry or a next level skips the prefight popup and goes to
    // OnClose.
    if (showPrefight && tutorialsDone) {
        shell::AnalyticsHooks::Action(GetEngine(), "section.prefightpopup.open",
                                      "button.endLevelPopup.world." + std::to_string(m_nextWorld) + ".node." +
                                          std::to_string(m_nextLevel),
                                      "user");
        if (prefight != nullptr) {
            const engine::Ref<EndLevel> self(*this);
            // OnClose is not raised here but left to the callback handed to the popup, so
            // listeners do not hear of the closing while the popup is only being opened.
            prefight->ShowPopup(battle::MatchSetupData::Instance().LevelLives, [self] {
                if (EndLevel* screen = self.Get()) screen->OnClose.Invoke();
            });
        }
    } else {
        OnClose.Invoke();
    }
}

}  // namespace modes
