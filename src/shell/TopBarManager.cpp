/*
 * Builds and runs the bar at the top of the screen that shows level, experience, lives, food and
 * gems. Build creates the widgets on an inactive object and then wakes it; Awake fetches the
 * services, wires the buttons and draws the profile. From then on Update redraws the lives, while
 * the other numbers change when a refresh or a counting routine is asked for. An energy animation
 * sets m_updatingEnergy to keep Update away from the label it counts on, and either its end or
 * OnDisable lifts that again.
 */
#include "shell/TopBarManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "data/GameTables.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileResolver.h"
#include "data/PropsData.h"
#include "economy/RefillEnergyPopup.h"
#include "economy/Shop.h"
#include "engine/CloneMap.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Sprite.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "logging/Logger.h"
#include "shell/ClickSound.h"
#include "shell/ManageScenes.h"
#include "shell/SceneTable.h"
#include "shell/TextIncrementAnimator.h"

namespace shell {
namespace {

constexpr float k_gemsCountTime = 0.5f;
constexpr float k_coinsCountTime = 1.f;
constexpr float k_energyCountTime = 1.f;
constexpr float k_referenceWidth = 1080.f;
constexpr engine::Color k_barBackground{0.09f, 0.1f, 0.17f, 0.96f};
constexpr engine::Color k_trackColor{0.2f, 0.2f, 0.28f, 1.f};

void SetText(const engine::Ref<engine::Label>& label, std::string text) {
    if (engine::Label* target = label.Get()) target->SetText(std::move(text));
}

void SetBar(const engine::Ref<engine::Slider>& bar, float value) {
    if (engine::Slider* target = bar.Get()) target->SetValue(value);
}

void SetScale(const engine::Ref<engine::Label>& label, float scale) {
    if (engine::Label* target = label.Get()) target->GetGameObject().SetLocalScale({scale, scale, scale});
}

void SetActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* target = object.Get()) target->SetActive(active);
}

std::string TwoDigits(std::int64_t value) {
    // Room for any 64-bit value: at most 20 characters with the sign, plus the terminator. Two
    // digits are a minimum, so 125 prints as 125.
    char text[24];
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(value));
    return text;
}

// ----------------------------------------------------------------- layout

std::shared_ptr<engine::Sprite> SpriteNamed(const std::string& name) {
    return std::make_shared<engine::Sprite>(name, nullptr, engine::Rect{0.f, 0.f, 64.f, 64.f});
}

// A child placed from its parent's left edge (x) and vertical middle (y).
engine::GameObject& Place(engine::GameObject& parent, const char* name, float x, float y, float width, float height) {
    engine::GameObject& object = parent.CreateChild(name);
    engine::RectTransform& rect = object.UiRect();
    rect.anchorMin = {0.f, 0.5f};
    rect.anchorMax = {0.f, 0.5f};
    // With the pivot on the left edge, x is where the child begins: XpBar at 118 with a width of
    // 134 ends at 252, the full width of its group.
    rect.pivot = {0.f, 0.5f};
    rect.anchoredPosition = {x, y};
    object.SetUiRectSize({width, height});
    return object;
}

engine::Image& AddImage(engine::GameObject& object, const std::string& sprite) {
    engine::Image& image = object.AddComponent<engine::Image>();
    image.SetSprite(SpriteNamed(sprite));
    // Pictures take no touches, so a press on one falls through to whatever lies behind it.
    image.SetRaycastTarget(false);
    return image;
}

engine::Label& AddLabel(engine::GameObject& object, float fontSize, engine::TextAlignment alignment) {
    engine::Label& label = object.AddComponent<engine::Label>();
    label.SetFontSize(fontSize);
    label.SetAlignment(alignment);
    label.SetWordWrapping(false);
    // This matters for the plus buttons, whose text covers the whole button: the press has to
    // reach the button's own image.
    label.SetRaycastTarget(false);
    return label;
}

engine::Slider& AddBar(engine::GameObject& object, const std::string& fillSprite) {
    object.AddComponent<engine::Image>().SetColor(k_trackColor);
    object.GetComponent<engine::Image>()->SetRaycastTarget(false);
    engine::GameObject& fill = object.CreateChild("Fill");
    SceneTable::Stretch(fill);
    AddImage(fill, fillSprite);
    engine::Slider& slider = object.AddComponent<engine::Slider>();
    // The fill is tied to the slider before the first SetValue, so that the starting value of 0 is
    // applied to it.
    slider.SetFillRect(&fill);
    // A display, not a control.
    slider.SetInteractable(false);
    slider.SetValue(0.f);
    return slider;
}

engine::GameObject& AddPlusButton(engine::GameObject& parent, const char* name, float x) {
    engine::GameObject& object = Place(parent, name, x, 0.f, 60.f, 60.f);
    // Left as a touch target, unlike the pictures from AddImage, because the button is pressed
    // through it. The click itself is connected later, by WireButtons.
    object.AddComponent<engine::Image>().SetColor(SceneTable::k_buttonColor);
    object.AddComponent<engine::Button>();
    engine::GameObject& text = object.CreateChild("Text");
    SceneTable::Stretch(text);
    AddLabel(text, 48.f, engine::TextAlignment::Center).SetText("+");
    return object;
}

// An icon inside a holder, the holder being where reward icons fly to.
engine::Image& AddIcon(engine::GameObject& bar, const char* holderName, const std::string& sprite, float x,
                       float size) {
    engine::GameObject& holder = Place(bar, holderName, x, 0.f, size, size);
    // The icon has to stay a direct child of its holder: Build and methods such as
    // GetFoodTransform reach the holder through the icon's parent. Punching the icon's scale
    // leaves the holder as it is.
    engine::GameObject& icon = holder.CreateChild("Icon");
    SceneTable::Stretch(icon);
    return AddImage(icon, sprite);
}

// A group of the bar, placed at `left` of the 1080-unit reference width and
// anchored at the same share of the bar's width, so that a wider screen
// spreads the groups out instead of packing them to the left.
engine::GameObject& AddGroup(engine::GameObject& bar, const char* name, float left, float width) {
    engine::GameObject& group = bar.CreateChild(name);
    // The share of the group's centre. LevelGroup, at 16 with a width of 252, has its centre at
    // 142 / 1080 = 0.131; on a bar 1080 wide its left edge is at 16, on one 2160 wide the centre
    // moves to 284 and the left edge to 158.
    const float share = (left + width * 0.5f) / k_referenceWidth;
    engine::RectTransform& rect = group.UiRect();
    rect.anchorMin = {share, 0.5f};
    rect.anchorMax = {share, 0.5f};
    rect.pivot = {0.5f, 0.5f};
    rect.anchoredPosition = {0.f, 0.f};
    group.SetUiRectSize({width, 160.f});
    return group;
}

engine::GameObject& AddParticles(engine::GameObject& holder, const char* name) {
    engine::GameObject& particles = holder.CreateChild(name);
    SceneTable::Stretch(particles);
    // Off until AddAnimation switches it on for the length of a count.
    particles.SetActive(false);
    return particles;
}

}  // namespace

// ----------------------------------------------------------------- building

TopBarManager& TopBarManager::Build(engine::GameObject& canvas) {
    engine::GameObject& bar = canvas.CreateChild("TopBar");
    // Built inactive so the bar first wakes with every reference in place.
    bar.SetActive(false);
    engine::RectTransform& rect = bar.UiRect();
    // Anchored along the whole top edge: a width delta of 0 means as wide as the canvas, and the
    // pivot at the top lets the bar hang down from the edge by k_height.
    rect.anchorMin = {0.f, 1.f};
    rect.anchorMax = {1.f, 1.f};
    rect.pivot = {0.5f, 1.f};
    rect.anchoredPosition = {0.f, 0.f};
    rect.sizeDelta = {0.f, k_height};
    // The bar's own background takes the touches that miss its buttons.
    bar.AddComponent<engine::Image>().SetColor(k_barBackground);

    // Added while the bar is inactive, so Awake waits for SetActive(true) at the end. By then the
    // button references that WireButtons reads are filled in.
    TopBarManager& manager = bar.AddComponent<TopBarManager>();

    // Level and experience.
    engine::GameObject& level = AddGroup(bar, "LevelGroup", 16.f, 252.f);
    engine::GameObject& badge = Place(level, "LevelBadge", 0.f, 0.f, 110.f, 110.f);
    AddImage(badge, "IMG_LevelBadge");
    engine::GameObject& levelText = badge.CreateChild("LevelText");
    SceneTable::Stretch(levelText);
    manager.m_levelText = AddLabel(levelText, 56.f, engine::TextAlignment::Center);
    manager.m_xpSlider = AddBar(Place(level, "XpBar", 118.f, 26.f, 134.f, 34.f), "IMG_XpBarFill");
    manager.m_xpText = AddLabel(Place(level, "XpText", 118.f, -24.f, 134.f, 44.f), 28.f, engine::TextAlignment::Center);

    // Lives.
    engine::GameObject& lives = AddGroup(bar, "LivesGroup", 280.f, 276.f);
    manager.m_energyImage = AddIcon(lives, "EnergyHolder", "IMG_Energy", 0.f, 72.f);
    manager.m_energyParticles = AddParticles(*manager.m_energyImage->GetGameObject().Parent(), "EnergyParticles");
    manager.m_energySlider = AddBar(Place(lives, "EnergyBar", 80.f, 34.f, 130.f, 30.f), "IMG_EnergyBarFill");
    manager.m_energyText =
        AddLabel(Place(lives, "EnergyText", 80.f, -8.f, 130.f, 40.f), 30.f, engine::TextAlignment::Center);
    manager.m_timeLeft =
        AddLabel(Place(lives, "TimeLeft", 80.f, -50.f, 130.f, 36.f), 26.f, engine::TextAlignment::Center);
    manager.m_buyEnergyButton = AddPlusButton(lives, "BTN_BuyEnergy", 216.f);

    // Food.
    engine::GameObject& food = AddGroup(bar, "FoodGroup", 566.f, 254.f);
    manager.m_foodImage = AddIcon(food, "FoodHolder", "IMG_Food", 0.f, 60.f);
    manager.m_foodParticles = AddParticles(*manager.m_foodImage->GetGameObject().Parent(), "FoodParticles");
    manager.m_foodText = AddLabel(Place(food, "FoodText", 66.f, 0.f, 124.f, 56.f), 28.f, engine::TextAlignment::Left);
    manager.m_buyFoodButton = AddPlusButton(food, "BTN_BuyFood", 194.f);

    // Gems.
    engine::GameObject& gems = AddGroup(bar, "GemsGroup", 830.f, 246.f);
    manager.m_gemsImage = AddIcon(gems, "GemsHolder", "IMG_Gems", 0.f, 56.f);
    manager.m_gemsParticles = AddParticles(*manager.m_gemsImage->GetGameObject().Parent(), "GemsParticles");
    manager.m_gemsText = AddLabel(Place(gems, "GemsText", 62.f, 0.f, 120.f, 56.f), 28.f, engine::TextAlignment::Left);
    manager.m_buyGemsButton = AddPlusButton(gems, "BTN_BuyGems", 186.f);

    // This popup is a pattern, not one that gets opened: it is switched off before the bar wakes,
    // and BuyEnergyButton makes a copy of it for each opening.
    engine::GameObject& popup = economy::RefillEnergyPopup::Build(bar).GetGameObject();
    popup.SetActive(false);
    manager.m_refillEnergyPopup = popup;

    bar.SetActive(true);
    return manager;
}

// ----------------------------------------------------------------- lifecycle

std::unique_ptr<engine::Component> TopBarManager::Clone() const {
    // The copy constructor takes everything along, including state that belongs to the source's
    // running animations. Keeping m_texts would let the copy's OnDisable destroy the source's
    // labels, and a copied m_updatingEnergy would freeze the lives, as the copy has no animation
    // of its own to clear it.
    auto copy = std::make_unique<TopBarManager>(*this);
    copy->m_texts.clear();
    copy->m_updatingEnergy = false;
    copy->m_energyAnimating = false;
    copy->m_reportedFault = false;
    return copy;
}

// Exchanges the widget references so that a cloned bar draws on its own widgets and not on those
// of its source. A new widget reference has to be added here as well, or the clone keeps pointing
// at the source's object.
void TopBarManager::RemapReferences(const engine::CloneMap& map) {
    m_xpSlider = map.Remap(m_xpSlider);
    m_levelText = map.Remap(m_levelText);
    m_xpText = map.Remap(m_xpText);
    m_energyImage = map.Remap(m_energyImage);
    m_energyParticles = map.Remap(m_energyParticles);
    m_energyText = map.Remap(m_energyText);
    m_timeLeft = map.Remap(m_timeLeft);
    m_energySlider = map.Remap(m_energySlider);
    m_foodImage = map.Remap(m_foodImage);
    m_foodText = map.Remap(m_foodText);
    m_foodParticles = map.Remap(m_foodParticles);
    m_gemsImage = map.Remap(m_gemsImage);
    m_gemsText = map.Remap(m_gemsText);
    m_gemsParticles = map.Remap(m_gemsParticles);
    m_refillEnergyPopup = map.Remap(m_refillEnergyPopup);
    m_buyFoodButton = map.Remap(m_buyFoodButton);
    m_buyGemsButton = map.Remap(m_buyGemsButton);
    m_buyEnergyButton = map.Remap(m_buyEnergyButton);
}

void TopBarManager::DeclareAssetFields(AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.Reference(m_energyImage);
    fields.Reference(m_energyParticles);
    fields.Reference(m_foodImage);
    fields.Reference(m_foodParticles);
    fields.Reference(m_gemsImage);
    fields.Reference(m_gemsParticles);
    fields.Reference(m_refillEnergyPopup);
}

void TopBarManager::WireButtons() {
    // The listeners hold the bar weakly, so a click that comes after its destruction does nothing.
    // Awake calls this once; a second call would add a second listener and make one click act
    // twice.
    const engine::Ref<TopBarManager> self(*this);
    const auto wire = [&](const engine::Ref<engine::GameObject>& object, void (TopBarManager::*action)()) {
        engine::GameObject* target = object.Get();
        engine::Button* button = target != nullptr ? target->GetComponent<engine::Button>() : nullptr;
        if (button == nullptr) return;
        button->OnClick().AddListener([self, action] {
            if (TopBarManager* bar = self.Get()) (bar->*action)();
        });
    };
    wire(m_buyFoodButton, &TopBarManager::BuyFoodButton);
    wire(m_buyGemsButton, &TopBarManager::BuyGemsButton);
    wire(m_buyEnergyButton, &TopBarManager::BuyEnergyButton);
}

// A bar refreshed before it ever woke (a hidden screen's bar filled while it opens) reads
// the process's services directly instead of its own handles, which Awake sets.
const data::ProfileResolver& TopBarManager::Resolver() const {
    return m_profileResolver != nullptr ? *m_profileResolver : data::ProfileResolver::Instance();
}

data::PlayerProgressController& TopBarManager::Progress() const {
    return m_playerProgress != nullptr ? *m_playerProgress : data::PlayerProgressController::Instance();
}

void TopBarManager::Awake() {
    m_playerProgress = &data::PlayerProgressController::Instance();
    m_profileResolver = &data::ProfileResolver::Instance();
    // Done ahead of the profile check, so the buttons are connected even when there is no profile
    // to draw.
    WireButtons();
    const std::shared_ptr<data::ProfileData> profile = ShownProfile();
    if (!profile) return;
    try {
        // Read before RefreshData, which prints m_lastNumOfLives as it stands and does not work it
        // out itself.
        if (profile->Energy) {
            m_lastNumOfLives =
                m_profileResolver->RefreshLives(*profile, m_playerProgress->GetNormalizedTimestamp()).value;
        }
        m_maxNumOfLives = m_profileResolver->MaxLives(*profile);
        RefreshData();
    } catch (const std::exception& error) {
        logging::Logger::Instance().Error(std::string("TopBarManager: cannot show the profile: ") + error.what());
        // Shared with RefreshLivesNow, so a fault logged here is not followed by another report
        // from Update.
        m_reportedFault = true;
    }
}

void TopBarManager::OnEnable() {
    // The null check covers a bar whose Awake has not set the handles yet.
    if (!m_refreshOnShow || m_playerProgress == nullptr) return;
    try {
        // Passing the controller's profile puts it ahead of m_profileData; if it is null,
        // RefreshData falls back to ShownProfile.
        RefreshData(m_playerProgress->ProfileData());
    } catch (const std::exception& error) {
        logging::Logger::Instance().Error(std::string("TopBarManager: cannot show the profile: ") + error.what());
    }
}

void TopBarManager::OnDisable() {
    // These are the "+N" labels of animations still under way. Their routines stop with the bar
    // and would not reach the code that destroys them.
    for (const engine::Ref<engine::GameObject>& text : m_texts) {
        if (engine::GameObject* object = text.Get()) GetEngine().Destroy(object);
    }
    m_texts.clear();
    SetActive(m_foodParticles, false);
    SetActive(m_gemsParticles, false);
    SetActive(m_energyParticles, false);
    // AddAnimation scales the label for the count and sets it back afterwards, a step that a
    // stopped routine does not reach.
    SetScale(m_foodText, 1.f);
    SetScale(m_gemsText, 1.f);
    SetScale(m_energyText, 1.f);
    // The routines stop with the bar: an energy animation cut short would
    // otherwise leave the lives frozen for good.
    if (m_energyAnimating) {
        m_energyAnimating = false;
        m_updatingEnergy = false;
        // The label was left mid-count: the next refresh redraws it.
        m_lastNumOfLives = -1;
        if (engine::Label* timeLeft = m_timeLeft.Get()) timeLeft->GetGameObject().SetActive(true);
    }
}

void TopBarManager::Update() {
    // While an energy animation counts on the label and the slider, a redraw here would overwrite
    // its numbers in every frame.
    if (m_updatingEnergy) return;
    RefreshLivesNow();
}

// ----------------------------------------------------------------- drawing

std::shared_ptr<data::ProfileData> TopBarManager::ShownProfile() const {
    // A profile set on this bar wins over the controller's current one.
    if (m_profileData) return m_profileData;
    return m_playerProgress != nullptr ? m_playerProgress->ProfileData()
                                       : data::PlayerProgressController::Instance().ProfileData();
}

void TopBarManager::SetCurrency(const engine::Ref<engine::Label>& label, std::int32_t value, const char* suffix) {
    SetText(label, TextIncrementAnimator::ThousandsFormat(value, suffix));
}

// Walks the level table from key 0 for as long as the total covers a level's XP, so the keys must
// run on from 0 without a gap and the XP values must not fall. With levels at 0, 100 and 250, a
// total of 130 gives level 1, 30 into a span of 150; 300 gives level 2, 50 into it, and -1 for no
// next level. Levels count from 0 here, and the display adds 1.
void TopBarManager::CalculateLevelAndExp(std::int32_t totalExp, std::int32_t& lvl, std::int32_t& currentLevelExp,
                                         std::int32_t& nextLevelExp) {
    lvl = 0;
    currentLevelExp = 0;
    nextLevelExp = -1;
    // Held for the whole walk, because `levels` refers into these tables.
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    const auto& levels = *tables->PlayerLevels;
    const auto count = static_cast<std::int32_t>(levels.size());
    for (std::int32_t i = 0; i < count; ++i) {
        const data::PlayerLevelInfo* level = levels.FindValue(i);
        // A total below the first level's XP stops here at once and leaves the values set above.
        if (level == nullptr || totalExp < level->XP) break;
        lvl = i;
        currentLevelExp = totalExp - level->XP;
        const data::PlayerLevelInfo* next = i + 1 < count ? levels.FindValue(i + 1) : nullptr;
        nextLevelExp = next != nullptr ? next->XP - level->XP : -1;
    }
}

void TopBarManager::RefreshData(std::shared_ptr<data::ProfileData> profile) {
    // Null means the bar's usual profile; if that is missing too, the labels keep what they show.
    const std::shared_ptr<data::ProfileData> shown = profile ? std::move(profile) : ShownProfile();
    if (!shown) return;
    std::int32_t lvl = 0;
    std::int32_t currentLevelExp = 0;
    std::int32_t nextLevelExp = -1;
    CalculateLevelAndExp(shown->XP, lvl, currentLevelExp, nextLevelExp);
    SetText(m_levelText, std::to_string(lvl + 1));
    if (nextLevelExp == -1) {
        SetText(m_xpText, "MAX");
        // No next level to climb to: the bar stays full.
        SetBar(m_xpSlider, 1.f);
    } else {
        SetText(m_xpText, std::to_string(currentLevelExp) + "/" + std::to_string(nextLevelExp));
        // Two levels with the same XP give a span of 0, which shows as a full bar instead of being
        // divided by.
        SetBar(m_xpSlider,
               nextLevelExp > 0 ? static_cast<float>(currentLevelExp) / static_cast<float>(nextLevelExp) : 1.f);
    }
    SetCurrency(m_foodText, shown->Food, "K");
    SetCurrency(m_gemsText, shown->Gems, "K");
    // Remembered as the starting point for SubstractGems, which counts from this number without
    // asking the profile.
    m_gems = shown->Gems;
    // Uses the number of lives from the last refresh; the lives bar and the countdown are left to
    // RefreshLivesNow.
    SetLivesText(m_lastNumOfLives, *shown);
}

void TopBarManager::RefreshFood() {
    // Does nothing before Awake has set the handle, and reads the controller's profile even when
    // the bar has one of its own.
    if (const auto profile = m_playerProgress ? m_playerProgress->ProfileData() : nullptr) {
        SetCurrency(m_foodText, profile->Food, "k");
    }
}

void TopBarManager::RefreshGems() {
    if (const auto profile = m_playerProgress ? m_playerProgress->ProfileData() : nullptr) {
        SetCurrency(m_gemsText, profile->Gems, "k");
    }
}

void TopBarManager::SetLivesText(std::int64_t currentLives, const data::ProfileData& profileData) {
    SetText(m_energyText,
            std::to_string(currentLives) + "/" + std::to_string(Resolver().MaxLives(profileData)));
}

void TopBarManager::SetTimeToGetALife(std::int64_t currentLives, const data::ProfileData& profileData) {
    // A count above the maximum is treated like a full one: there is nothing to wait for.
    if (currentLives >= Resolver().MaxLives(profileData)) {
        SetText(m_timeLeft, "Max.");
        return;
    }
    const data::GameParameters& gameplay = data::PropsData::Instance().Tables()->Gameplay;
    // Minutes turned into seconds, widened to 64 bits before the multiplication so that it cannot
    // overflow. A missing parameter becomes 0 and ends in the branch below.
    const std::int64_t period = gameplay.Has("k_livesEvery") ? std::int64_t{gameplay.GetInt("k_livesEvery")} * 60 : 0;
    if (period <= 0 || !profileData.Energy) {
        // No whole minute per life: nothing sensible to count down.
        SetText(m_timeLeft, "00:00");
        return;
    }
    // The distance between the two times, whichever of them is later.
    const std::int64_t since = std::llabs(profileData.Energy->ts - Progress().GetNormalizedTimestamp());
    // The part of the current period already gone, in 1..period (a whole period at a boundary).
    const std::int64_t gone = since == 0 ? 0 : (since - 1) % period + 1;
    // With a period of 1800 s, 100 s gone leave 1700, shown as 28:20. Exactly 1800 leave 0, shown
    // as 00:00, and one second later 1799 starts the next round at 29:59. A distance of 0 shows
    // the whole 30:00.
    const std::int64_t remaining = period - gone;
    // Whole minutes, beyond 59 for a period of an hour or more.
    SetText(m_timeLeft, TwoDigits(remaining / 60) + ":" + TwoDigits(remaining % 60));
}

void TopBarManager::RefreshLivesNow() {
    const std::shared_ptr<data::ProfileData> profile = ShownProfile();
    // Awake sets both service handles together, so testing the resolver also covers
    // m_playerProgress, which is used below without a check.
    if (!profile || !profile->Energy || m_profileResolver == nullptr) return;
    try {
        const std::int64_t lives =
            m_profileResolver->RefreshLives(*profile, m_playerProgress->GetNormalizedTimestamp()).value;
        const std::int64_t maximum = m_profileResolver->MaxLives(*profile);
        SetBar(m_energySlider,
               maximum > 0 ? std::min(1.f, static_cast<float>(lives) / static_cast<float>(maximum)) : 1.f);
        // The bar and the countdown are redrawn on every call, but the text is rebuilt only when
        // one of its two numbers has changed. OnDisable relies on this when it sets the remembered
        // lives to -1 to force a redraw.
        if (lives != m_lastNumOfLives || maximum != m_maxNumOfLives) {
            SetLivesText(lives, *profile);
            m_lastNumOfLives = lives;
            m_maxNumOfLives = maximum;
        }
        SetTimeToGetALife(lives, *profile);
    } catch (const std::exception& error) {
        // Once per bar: the same fault comes back every frame.
        if (!m_reportedFault) {
            logging::Logger::Instance().Error(std::string("TopBarManager: cannot refresh the lives: ") + error.what());
            m_reportedFault = true;
        }
    }
}

// Gives the holder around the icon and not the icon itself, so the result keeps its scale while
// the icon is punched; null when the icon is gone. The gems and energy versions work the same way.
engine::GameObject* TopBarManager::GetFoodTransform() const {
    return m_foodImage ? m_foodImage->GetGameObject().Parent() : nullptr;
}

engine::GameObject* TopBarManager::GetGemsTransform() const {
    return m_gemsImage ? m_gemsImage->GetGameObject().Parent() : nullptr;
}

engine::GameObject* TopBarManager::GetEnergyTransform() const {
    return m_energyImage ? m_energyImage->GetGameObject().Parent() : nullptr;
}

// ----------------------------------------------------------------- counting

void TopBarManager::SubstractGems(std::int32_t gems) {
    // Changes the display only: the profile is not touched here.
    const std::int32_t target = m_gems - gems;
    if (IsActiveAndEnabled()) {
        StartCoroutine(IncrementGems(m_gems, target, nullptr), "IncrementGems");
    } else {
        // A hidden bar runs no routine: it shows the result at once.
        SetCurrency(m_gemsText, target, "K");
    }
    // Set at once and not at the end of the count, so a second call during the animation starts
    // from the right number: 100 less 30 sets 70, and a further 20 counts from 70 to 50.
    m_gems = target;
}

// The object passed last is ignored. The count runs in either direction and punches the gems icon
// on the way.
engine::Routine TopBarManager::IncrementGems(std::int32_t startValue, std::int32_t finalValue, engine::GameObject*) {
    engine::Routine counting = TextIncrementAnimator::IncTextWithImageAnim(startValue, finalValue, m_gemsText,
                                                                           m_gemsImage, k_gemsCountTime, "");
    co_await std::move(counting);
}

// Counts on the food label and punches the food icon; the object passed last is ignored.
engine::Routine TopBarManager::IncrementCoins(std::int32_t startValue, std::int32_t finalValue, engine::GameObject*) {
    engine::Routine counting = TextIncrementAnimator::IncTextWithImageAnim(startValue, finalValue, m_foodText,
                                                                           m_foodImage, k_coinsCountTime, "");
    co_await std::move(counting);
}

engine::Routine TopBarManager::IncrementEnergy(std::int32_t startValue, std::int32_t finalValue) {
    engine::Routine counting = TextIncrementAnimator::IncTextWithImageAnim(startValue, finalValue, m_energyText,
                                                                           m_energyImage, k_energyCountTime, "");
    co_await std::move(counting);
}

// Plays the climb as one bar run per level: a level that is passed fills to its end, and the one
// reached counts to the experience held there. With levels at 0, 100 and 250, going from 80 to 130
// shows level 1 counting 80 to 100 of 100, then level 2 counting 0 to 30 of 150, with half a
// second asked for each. If the current level is lower than the starting one, the loop does not
// run and nothing is drawn.
engine::Routine TopBarManager::IncrementExp(std::int32_t previousExp, std::int32_t currentExp,
                                            engine::Ref<engine::Label> xpText, engine::Ref<engine::Label> levelText,
                                            engine::Ref<engine::Slider> xpSlider) {
    // Empty references stand for the bar's own widgets; a caller can pass others to play the climb
    // elsewhere.
    if (!xpText) xpText = m_xpText;
    if (!levelText) levelText = m_levelText;
    if (!xpSlider) xpSlider = m_xpSlider;
    std::int32_t startLevel = 0;
    std::int32_t startExp = 0;
    std::int32_t startSpan = 0;
    CalculateLevelAndExp(previousExp, startLevel, startExp, startSpan);
    std::int32_t lvl = 0;
    std::int32_t currentLevelExp = 0;
    std::int32_t nextLevelExp = 0;
    CalculateLevelAndExp(currentExp, lvl, currentLevelExp, nextLevelExp);
    const std::int32_t lastLevel =
        static_cast<std::int32_t>(data::PropsData::Instance().Tables()->PlayerLevels->size()) - 1;
    // A climb down (a lower current experience) has no segments.
    const float segment = 1.f / static_cast<float>(std::max(1, lvl - startLevel + 1));
    // The experience already held within the starting level. It becomes 0 once a level has been
    // passed, since the level reached then counts from its beginning.
    std::int32_t value = startExp;
    for (std::int32_t level = startLevel; level <= lvl; ++level) {
        SetText(levelText, std::to_string(level + 1));
        // Tested before the level reached, because the last level has a span of -1, which the
        // progress routine would print as the maximum.
        if (level == lastLevel) {
            SetText(xpText, "MAX");
            SetBar(xpSlider, 1.f);
            continue;
        }
        if (level == lvl) {
            engine::Routine counting = TextIncrementAnimator::IncTextProgressBar(value, currentLevelExp, nextLevelExp,
                                                                                 xpText, xpSlider, segment);
            co_await std::move(counting);
            co_return;
        }
        std::int32_t passedLevel = 0;
        std::int32_t withinLevel = 0;
        std::int32_t span = 0;
        CalculateLevelAndExp(previousExp, passedLevel, withinLevel, span);
        engine::Routine counting =
            TextIncrementAnimator::IncTextProgressBar(withinLevel, span, span, xpText, xpSlider, segment);
        co_await std::move(counting);
        value = 0;
        // By the span, not to the next level's start: kept as the game has it.
        previousExp += span;
    }
}

float TopBarManager::AddAnimationDuration(std::int32_t amount, float customTime) const {
    // A value of -1 stands for no custom time. The exact comparison works because -1 has an exact
    // float form; any other number, 0 included, is taken as given.
    if (customTime != -1.f) return customTime;
    // Smaller amounts get shorter counts. An amount equal to one of the two borders falls into the
    // longer group.
    if (amount < k_threshold / 2) return 0.125f;
    if (amount < k_threshold) return 0.25f;
    return 0.5f;
}

// Checks the request and prepares the widgets at once, then leaves the timed part to AddAnimation.
// `totalAmount` is the total after the gain, so the label counts from totalAmount - amount. An
// amount of 0, an unknown resource name or a missing label ends the call without an animation.
void TopBarManager::PlayAddAnimation(const std::string& resource, std::int32_t amount, std::int32_t totalAmount,
                                     float customTime) {
    if (amount == 0) return;
    engine::Ref<engine::Label> label;
    if (resource == "Food") {
        label = m_foodText;
    } else if (resource == "Gems") {
        label = m_gemsText;
        // Taken over before the checks below, so SubstractGems goes on from the new total even
        // when no animation is shown.
        m_gems = totalAmount;
    } else if (resource == "Energy") {
        label = m_energyText;
    } else {
        return;
    }
    engine::Label* target = label.Get();
    if (target == nullptr) return;
    if (!IsActiveAndEnabled()) {
        // A hidden bar runs no routine: it shows the total at once.
        if (resource != "Energy") {
            SetCurrency(label, totalAmount, "k");
        } else if (const auto profile = ShownProfile()) {
            SetText(label, std::to_string(totalAmount) + "/" + std::to_string(Resolver().MaxLives(*profile)));
        }
        return;
    }
    if (resource == "Energy") {
        // The first flag stops Update from redrawing the lives; the second tells OnDisable that an
        // animation is behind the stop and has to be undone. The time label makes room for the
        // "+N" copy: EnergyText at y -8, moved down by its height of 40, lands at -48, and
        // TimeLeft sits at -50.
        m_updatingEnergy = true;
        m_energyAnimating = true;
        if (engine::Label* timeLeft = m_timeLeft.Get()) timeLeft->GetGameObject().SetActive(false);
    }
    engine::GameObject& labelObject = target->GetGameObject();
    // Copying the label's own object gives the "+N" the same look and the same parent, so that it
    // needs no more than a new scale, position and text.
    engine::GameObject* plus = GetEngine().Instantiate(labelObject, labelObject.Parent());
    if (plus == nullptr) return;
    plus->SetLocalEulerAngles({});
    plus->SetLocalScale({k_addLabelScale, k_addLabelScale, 0.f});
    plus->UiRect().anchoredPosition.y -= labelObject.UiRectSize().y;
    // Used without a null check, as the copied object is the one that carries the label found
    // above.
    plus->GetComponent<engine::Label>()->SetText("+" + std::to_string(amount));
    // Recorded before the routine starts, so that OnDisable can destroy the copy if the bar is
    // hidden midway.
    m_texts.emplace_back(*plus);
    StartCoroutine(AddAnimation(resource, amount, totalAmount, customTime, engine::Ref<engine::GameObject>(*plus)),
                   "PlayAddAnimation");
}

// Runs through 0.1 s of pause, 0.2 s of scaling, the count itself and 0.1 s of fading. The
// arguments are values or weak references, because the routine outlives the call that started it
// and the labels may be destroyed in between.
engine::Routine TopBarManager::AddAnimation(std::string resource, std::int32_t amount, std::int32_t totalAmount,
                                            float customTime, engine::Ref<engine::GameObject> plusLabel) {
    const bool energy = resource == "Energy";
    // PlayAddAnimation lets three names through, so whatever is neither Energy nor Gems is Food.
    const engine::Ref<engine::Label> label = energy ? m_energyText : resource == "Gems" ? m_gemsText : m_foodText;
    const engine::Ref<engine::GameObject> particles = energy               ? m_energyParticles
                                                      : resource == "Gems" ? m_gemsParticles
                                                                           : m_foodParticles;
    engine::TweenManager& tweens = engine::TweenManager::Of(GetEngine());

    co_await engine::WaitForSeconds{0.1f};
    if (engine::Label* target = label.Get()) tweens.Scale(target->GetGameObject(), k_addLabelScale, 0.2f);
    co_await engine::WaitForSeconds{0.2f};

    const float duration = AddAnimationDuration(amount, customTime);
    SetActive(particles, true);
    std::int32_t maximum = 0;
    if (energy) {
        if (const auto profile = ShownProfile()) maximum = Resolver().MaxLives(*profile);
        // Started but not awaited: the total climbs side by side with the "+N" countdown below.
        // Both cover the same amount in the same duration and so take the same steps. For a gain
        // of 20 to a total of 120, the label goes from 100 to 120 while the copy goes from +20 to
        // +0.
        StartCoroutine(TextIncrementAnimator::IncrementEnergy(totalAmount - amount, totalAmount, maximum, label,
                                                              m_energySlider, duration));
    } else {
        StartCoroutine(TextIncrementAnimator::IncrementText(totalAmount - amount, totalAmount, label, duration, ""));
    }
    // Resolved after the waits, as the copy may be gone by now. With an empty reference
    // DecrementText still counts out its time, and the rest of the sequence follows on schedule.
    engine::GameObject* plus = plusLabel.Get();
    const engine::Ref<engine::Label> plusText = plus != nullptr ? plus->GetComponent<engine::Label>() : nullptr;
    engine::Routine countdown = TextIncrementAnimator::DecrementText(amount, plusText, duration, "+");
    co_await std::move(countdown);

    SetActive(particles, false);
    SetScale(label, 1.f);
    // The fade and the wait after it both take 0.1 s, so the copy has faded out by the time it is
    // destroyed.
    if (engine::Label* text = plusText.Get()) tweens.Fade(*text, 0.f, 0.1f);
    co_await engine::WaitForSeconds{0.1f};

    if (energy) {
        // Hands the lives back to Update, which redraws them from here on.
        m_updatingEnergy = false;
        m_energyAnimating = false;
        if (engine::Label* timeLeft = m_timeLeft.Get()) timeLeft->GetGameObject().SetActive(true);
        // Written out once more, so the label ends on the total even if the count started
        // alongside has not shown its last step yet.
        SetText(label, std::to_string(totalAmount) + "/" + std::to_string(maximum));
    } else {
        SetCurrency(label, totalAmount, "k");
    }
    if (engine::GameObject* done = plusLabel.Get()) GetEngine().Destroy(done);
    // Forgets the finished copy, so the list keeps just the labels that OnDisable would still have
    // to destroy.
    std::erase(m_texts, plusLabel);
}

// ----------------------------------------------------------------- buttons

void TopBarManager::GoToShop(const std::string& packName) {
    const engine::Scene* active = GetEngine().Scenes().ActiveScene();
    const std::string activeName = active != nullptr ? active->Name() : std::string();
    // In the game scene the request is dropped before anything is stored.
    if (activeName == ManageScenes::k_gameScene) return;
    // Stored before either way on, since neither the scene change nor MoveToItem takes the pack
    // name as an argument.
    ManageScenes::HandOver().MoveToPack = packName;
    if (activeName != "Shop") {
        ManageScenes::ChangeActiveMenuScene("Shop");
    } else if (economy::Shop* shop = GetEngine().FindObjectOfType<economy::Shop>()) {
        shop->MoveToItem();
    }
}

void TopBarManager::BuyEnergyButton() {
    PlayCommonClick();
    const engine::GameObject* source = m_refillEnergyPopup.Get();
    // The click sound has been asked for by now, so it does not depend on whether there is a popup
    // to copy.
    if (source == nullptr) return;
    // Over the whole screen: a child of the bar's canvas, drawn last.
    engine::Canvas* canvas = GetGameObject().GetComponentInParent<engine::Canvas>();
    // Without a canvas above the bar, the copy goes next to it, under the bar's own parent.
    engine::GameObject* parent = canvas != nullptr ? &canvas->GetGameObject() : GetGameObject().Parent();
    engine::GameObject* copy = GetEngine().Instantiate(*source, parent);
    if (copy == nullptr) return;
    copy->SetAsLastSibling();
    // The copy comes from an inactive pattern, so it is switched on before OpenPopup is called.
    copy->SetActive(true);
    if (auto* popup = copy->GetComponent<economy::RefillEnergyPopup>()) popup->OpenPopup({});
}

}  // namespace shell
