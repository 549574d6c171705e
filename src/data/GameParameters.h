#pragma once

#include "json/Json.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace data {

// A numeric tuning value of the Gameplay table. `Pollo` travels with it and has no reader.
struct GameParameterFloat {
    float Value = 0.0f;
    float Pollo = 0.0f;

    float GetValue() const { return Value; }

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("Value", &GameParameterFloat::Value),
                          json::Member("Pollo", &GameParameterFloat::Pollo)};
    }
    bool operator==(const GameParameterFloat&) const = default;
};

// A text tuning value (the four floating-text colours).
struct GameParameterString {
    std::string Value;
    std::string Pollo;

    const std::string& GetValue() const { return Value; }

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("Value", &GameParameterString::Value),
                          json::Member("Pollo", &GameParameterString::Pollo)};
    }
    bool operator==(const GameParameterString&) const = default;
};

// Every tuning value of the Gameplay table, in declaration order: X(kind, name) with
// kind Float or String. One list drives the members, the lookup by name and the
// JSON declaration.
#define KARVO_GAME_PARAMETERS(X)                     \
    X(Float, k_swapSpeed)                            \
    X(Float, k_fellSpeed)                            \
    X(Float, k_timeToShowSuggestedMatch)             \
    X(Float, k_attackDuration)                       \
    X(Float, k_ultimateIntroAnimationTime)           \
    X(Float, k_ultimateCinematicTime)                \
    X(Float, k_ultimateExitAnimationTime)            \
    X(Float, k_attackOffset)                         \
    X(Float, k_delayBeforeEnemiesChargeAttack)       \
    X(Float, k_showRoundsTextDuration)               \
    X(Float, k_damageIncreasedMultiplierXTurn)       \
    X(Float, k_numTurnToIncreaseDamage)              \
    X(Float, k_delayBetweenUltimateOrbs)             \
    X(Float, k_waitAfterFell)                        \
    X(Float, k_waitAfterSwap)                        \
    X(Float, k_suggestMaxValue)                      \
    X(Float, k_suggestMinValue)                      \
    X(Float, k_suggestDuration)                      \
    X(Float, k_colorBagSize)                         \
    X(Float, k_fanfareAnimationDuration)             \
    X(Float, k_blocksOfFood)                         \
    X(Float, k_AttackStrongTextMaxScale)             \
    X(Float, k_AttackStrongTextMinScale)             \
    X(Float, k_AttackStrongTextDuration)             \
    X(String, k_AttackStrongTextColor)               \
    X(Float, k_AttackStrongYMovement)                \
    X(Float, k_AttackWeakTextMaxScale)               \
    X(Float, k_AttackWeakTextMinScale)               \
    X(Float, k_AttackWeakTextDuration)               \
    X(String, k_AttackWeakTextColor)                 \
    X(Float, k_AttackWeakYMovement)                  \
    X(Float, k_DamageTextMaxScale)                   \
    X(Float, k_DamageTextMinScale)                   \
    X(Float, k_DamageTextDuration)                   \
    X(String, k_DamageTextColor)                     \
    X(Float, k_DamageTextYMovement)                  \
    X(Float, k_AbsortionTextMaxScale)                \
    X(Float, k_AbsortionTextMinScale)                \
    X(Float, k_AbsortionTextDuration)                \
    X(String, k_AbsortionTextColor)                  \
    X(Float, k_AbsortionTextYMovement)               \
    X(Float, k_AbsortionTextOffsetX)                 \
    X(Float, k_absorbedOrbsMinTime)                  \
    X(Float, k_absorbedOrbsMaxTime)                  \
    X(Float, k_ShootPointOffset)                     \
    X(Float, k_ShootPointOffsetX)                    \
    X(Float, k_ShootPointScale)                      \
    X(Float, k_ShootPointOrbsScale)                  \
    X(Float, k_ShootPointMaxScale)                   \
    X(Float, k_ShootPointOrbsToShake)                \
    X(Float, k_projectileScale)                      \
    X(Float, k_BounceNum)                            \
    X(Float, k_BounceForce)                          \
    X(Float, k_TimePressedToStartFeeding)            \
    X(Float, k_TimeBetweenFeedings)                  \
    X(Float, k_orbsGlowTimeOnMatch)                  \
    X(Float, k_explodeVFXspeed)                      \
    X(Float, k_EvolvePopupTimeToFlash)               \
    X(Float, k_TimeBetweenOrbsAbsorbAndAttack)       \
    X(Float, k_TimeBetweenAttacks)                   \
    X(Float, k_alienContainerGame)                   \
    X(Float, k_alienContainerPrefight)               \
    X(Float, k_alienContainerSquad)                  \
    X(Float, k_alienContainerInfo)                   \
    X(Float, k_alienContainerPokedex)                \
    X(Float, k_livesEvery)                           \
    X(Float, k_starsThreshold)                       \
    X(Float, k_timeRewardsOnHatchDuplicated)         \
    X(Float, k_ColorbombExplosionDuration)           \
    X(Float, k_ColorbombAnimationSpeed)              \
    X(Float, k_ColorbombWaitToDestroy)               \
    X(Float, k_ColorbombTrailsDuration)              \
    X(Float, k_CrossBombExplosionDuration)           \
    X(Float, k_CrossBombCellsExplosion)              \
    X(Float, k_CollectElementMuliplier)              \
    X(Float, k_CollectDifferentElementMuliplier)     \
    X(Float, k_orbBounceTime)                        \
    X(Float, k_ShopGemsPriceToShowConfirmationPopup) \
    X(Float, k_MetalChestTimer)                      \
    X(Float, k_MetalChestMaxAccumulation)            \
    X(Float, k_DiamondChestTimer)                    \
    X(Float, k_DiamondChestMaxAccumulation)          \
    X(Float, k_SingleTapDelay)                       \
    X(Float, k_RefillEnergyGemsCost)                 \
    X(Float, k_PVPUnlockedAtLevel)                   \
    X(Float, k_screenShakeNormalDuration)            \
    X(Float, k_screenShakeUltimateDuration)          \
    X(Float, k_screenShakeForce)                     \
    X(Float, k_screenShakeSpeed)                     \
    X(Float, k_secondsPerGem)                        \
    X(Float, k_continueBaseGems)                     \
    X(Float, k_continueMultiplier)                   \
    X(Float, k_titanEnergyEvery)                     \
    X(Float, k_maxTitanEnergy)                       \
    X(Float, k_playTitanGemsCost)                    \
    X(Float, k_pvpBucketSize)                        \
    X(Float, k_pvpTicksBeforeBot)                    \
    X(Float, k_pvpSecondsPerTurn)                    \
    X(Float, k_tutorialPrefightFeedIntents)          \
    X(Float, k_tutorialPrefightLastMission)          \
    X(Float, k_inactivityMaxTime)                    \
    X(Float, k_propsCheckerTime)                     \
    X(Float, k_dailyRewardReadyNotification)         \
    X(Float, k_dailyRewardExpiringNotification)      \
    X(Float, k_PVPdamageMultiplier)                  \
    X(Float, k_PVPhealMultiplier)                    \
    X(Float, k_NumberOfDailyMissions)                \
    X(Float, k_NumberOfWeeklyMissions)               \
    X(Float, k_DailyRewardOrder)                     \
    X(Float, k_MaxAccelerateEggRewardedAdsPerPeriod) \
    X(Float, k_AccelerateEggAmountWithAd)            \
    X(Float, k_RewardedAdsReloadPeriod)

// The named tuning values of the Gameplay table. A value the server did not send
// stays absent, and reading it is an error (TablesError naming the value), never a
// silent 0.
struct GameParameters {
#define KARVO_GAME_PARAMETER_MEMBER(kind, name) std::optional<GameParameter##kind> name;
    KARVO_GAME_PARAMETERS(KARVO_GAME_PARAMETER_MEMBER)
#undef KARVO_GAME_PARAMETER_MEMBER

    // Number of declared values (112).
    static std::size_t Count();
    // The declared names, in declaration order.
    static std::span<const std::string_view> Names();
    // Whether `name` is declared as a text value.
    static bool IsText(std::string_view name);

    // True when the value is declared and was sent.
    bool Has(std::string_view name) const;
    // The value of a numeric parameter. Throws TablesError when the name is not a
    // numeric parameter or the value is absent.
    float GetFloat(std::string_view name) const;
    // The value truncated toward zero, as readers that need a whole number take it.
    // Throws TablesError as GetFloat does, and when the value has no int form.
    int GetInt(std::string_view name) const;
    // The value of a text parameter. Throws TablesError like GetFloat.
    const std::string& GetString(std::string_view name) const;
    // Sets a numeric value (creating it when absent), keeping its Pollo. Throws
    // TablesError when the name is not a numeric parameter.
    void SetFloat(std::string_view name, float value);

    static constexpr auto JsonMembers() {
#define KARVO_GAME_PARAMETER_JSON(kind, name) json::Member(#name, &GameParameters::name),
        return std::tuple{KARVO_GAME_PARAMETERS(KARVO_GAME_PARAMETER_JSON)};
#undef KARVO_GAME_PARAMETER_JSON
    }

    bool operator==(const GameParameters&) const = default;
};

} // namespace data
