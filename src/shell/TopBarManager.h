#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "shell/BaseComponent.h"

namespace data {
class PlayerProgressController;
class ProfileResolver;
struct ProfileData;
}  // namespace data

namespace engine {
class Image;
class Label;
class Slider;
}  // namespace engine

namespace shell {

// The bar at the top of the menu screens and of several popups: level and
// experience, lives with their bar and the countdown to the next life, and the
// two currencies with their shop buttons. It redraws from the current profile
// (or the one it was told to show), recomputes the lives every frame, and runs
// the counting animations other screens use after spending or granting.
// Several bars may exist at once; each keeps its own cached values.
//
// Currency labels show values up to 100,000 in full ("100 000") and larger
// ones in thousands: "100K" after RefreshData, "100k" after RefreshFood,
// RefreshGems and the add animation.
class TopBarManager : public BaseComponent {
public:
    // Builds the bar "TopBar" under a screen-space canvas laid out on the
    // 1080 x 1920 reference: anchored to the top edge across the width, 200
    // units high. The component sits on "TopBar".
    static TopBarManager& Build(engine::GameObject& canvas);

    static constexpr float k_height = 200.f;
    static constexpr float k_addLabelScale = 1.25f;

    // --- set up in the scene ---
    engine::Ref<engine::Slider> m_xpSlider;
    engine::Ref<engine::Label> m_levelText;
    engine::Ref<engine::Label> m_xpText;
    engine::Ref<engine::Image> m_energyImage;
    engine::Ref<engine::GameObject> m_energyParticles;
    engine::Ref<engine::Label> m_energyText;
    engine::Ref<engine::Label> m_timeLeft;
    engine::Ref<engine::Slider> m_energySlider;
    engine::Ref<engine::Image> m_foodImage;
    engine::Ref<engine::Label> m_foodText;
    engine::Ref<engine::GameObject> m_foodParticles;
    engine::Ref<engine::Image> m_gemsImage;
    engine::Ref<engine::Label> m_gemsText;
    engine::Ref<engine::GameObject> m_gemsParticles;
    // Hidden template of the refill-energy popup (an economy::RefillEnergyPopup).
    engine::Ref<engine::GameObject> m_refillEnergyPopup;
    // When set, the bar redraws from the current profile each time it is shown.
    bool m_refreshOnShow = false;
    // Amount limit of the add animation's durations.
    std::int32_t k_threshold = 30;

    // --- state ---
    std::int64_t m_lastNumOfLives = 0;
    std::int64_t m_maxNumOfLives = 0;
    std::shared_ptr<data::ProfileData> m_profileData;
    std::int32_t m_gems = 0;
    // While set the per-frame lives refresh is skipped.
    bool m_updatingEnergy = false;
    // The "+N" labels of running add animations.
    std::vector<engine::Ref<engine::GameObject>> m_texts;

    // Redraws level, experience, food, gems and the lives text from `profile`,
    // else m_profileData, else the current profile; sets m_gems.
    void RefreshData(std::shared_ptr<data::ProfileData> profile = nullptr);
    // The level of a total experience over the game tables' PlayerLevels: the
    // 0-based level, the experience within it and its span (-1 at the last level).
    static void CalculateLevelAndExp(std::int32_t totalExp, std::int32_t& lvl, std::int32_t& currentLevelExp,
                                     std::int32_t& nextLevelExp);
    void SetLivesText(std::int64_t currentLives, const data::ProfileData& profileData);
    // "Max." at full lives, else the time to the next life as whole minutes
    // and seconds ("75:00" for an hour and a quarter).
    void SetTimeToGetALife(std::int64_t currentLives, const data::ProfileData& profileData);
    // One currency label from the current profile (never m_profileData).
    void RefreshFood();
    void RefreshGems();
    // Counts the gem label down by `gems` and lowers m_gems by as much.
    void SubstractGems(std::int32_t gems);

    // Counting routines (0.5 s for gems, 1 s for food and energy). `start` is not used.
    engine::Routine IncrementGems(std::int32_t startValue, std::int32_t finalValue, engine::GameObject* start);
    engine::Routine IncrementCoins(std::int32_t startValue, std::int32_t finalValue, engine::GameObject* start);
    engine::Routine IncrementEnergy(std::int32_t startValue, std::int32_t finalValue);
    // The experience bar climbing from `previousExp` to `currentExp` through
    // the levels between, one equal segment of a second shared per level.
    // Null targets are the bar's own.
    engine::Routine IncrementExp(std::int32_t previousExp, std::int32_t currentExp, engine::Ref<engine::Label> xpText,
                                 engine::Ref<engine::Label> levelText, engine::Ref<engine::Slider> xpSlider);

    void SetProfileData(std::shared_ptr<data::ProfileData> p_profileData) { m_profileData = std::move(p_profileData); }
    // Where reward icons fly to: the holders of the three counters' images.
    engine::GameObject* GetFoodTransform() const;
    engine::GameObject* GetGemsTransform() const;
    engine::GameObject* GetEnergyTransform() const;

    // "+amount" flies into the counter of "Food", "Gems" or "Energy" while it
    // counts up to `totalAmount`; `customTime` -1 lets the amount choose the
    // duration (seconds). Amount 0 and other names do nothing.
    void PlayAddAnimation(const std::string& resource, std::int32_t amount, std::int32_t totalAmount,
                          float customTime = -1.f);
    // The add animation's counting time for an amount (seconds).
    float AddAnimationDuration(std::int32_t amount, float customTime) const;

    // Nothing in "Game"; else shows "Shop" at that pack.
    void GoToShop(const std::string& packName);
    void BuyFoodButton() { GoToShop("Food"); }
    void BuyGemsButton() { GoToShop("Gems"); }
    // Opens a copy of the refill-energy popup.
    void BuyEnergyButton();

    std::unique_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void DeclareAssetFields(AssetFields& fields) override;

private:
    // The profile this bar shows: m_profileData, else the current one (null before any).
    std::shared_ptr<data::ProfileData> ShownProfile() const;
    void RefreshLivesNow();
    void SetCurrency(const engine::Ref<engine::Label>& label, std::int32_t value, const char* suffix);
    engine::Routine AddAnimation(std::string resource, std::int32_t amount, std::int32_t totalAmount, float customTime,
                                 engine::Ref<engine::GameObject> plusLabel);
    void WireButtons();
    const data::ProfileResolver& Resolver() const;
    data::PlayerProgressController& Progress() const;

    data::PlayerProgressController* m_playerProgress = nullptr;
    const data::ProfileResolver* m_profileResolver = nullptr;
    engine::Ref<engine::GameObject> m_buyFoodButton;
    engine::Ref<engine::GameObject> m_buyGemsButton;
    engine::Ref<engine::GameObject> m_buyEnergyButton;
    bool m_reportedFault = false;
    // This bar's own energy add animation holds m_updatingEnergy.
    bool m_energyAnimating = false;
};

}  // namespace shell
