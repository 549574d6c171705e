#pragma once

#include "analytics/schema/EconomyEventRules.h"
#include "analytics/schema/StringifiedEvent.h"
#include "data/ChestKinds.h"

#include <string_view>
#include <vector>

namespace data {

struct GameParameters;
struct GameTables;
struct ProfileData;
class RandomSource;

// Class-wide helpers of the profile rules and of the screens that share them.
class ProfileHelpers {
public:
    // An amount rule "A" or "A+B": A plus the whole part of B times one draw from
    // `random` (one draw also without "+B", so every rule advances the source alike).
    // Throws TablesError, naming the text, when A or B is not a whole number (blank
    // around them is allowed) or the text holds more than one "+"; nothing is drawn then.
    static int ResolveRandom(std::string_view text, RandomSource& random);

    // A chance rule "P%": 1 when a draw times 100 is below the whole number P, else 0.
    // Any other text is a whole number, answered as it is without a draw. Throws
    // TablesError, naming the text, for anything else.
    static int ResolvePercentage(std::string_view text, RandomSource& random);

    // The number of rewarded adverts of a kind a new allowance holds: the Gameplay value
    // k_MaxAccelerateEggRewardedAdsPerPeriod for "accelerateEgg", 0 for any other kind.
    // Throws TablesError when that value is missing.
    static float GetMaxAdsPerType(std::string_view advertKind, const GameParameters& gameplay);

    // "Food", "Gems", "XP", "Energy" and the five essences, in the order the currency
    // events visit them.
    static constexpr const auto& Currencies = analytics::k_currencies;

    // An analytics event as the rules collect it: the message's full type name and its text.
    template <analytics::SchemaMessage M>
    static analytics::StringifiedEvent StringifyEvent(const M& message) {
        return analytics::StringifyEvent(message);
    }
    // The amounts of Currencies; empty for no profile.
    static analytics::CurrencyAmounts GetCurrencies(const ProfileData* profile);
    // One earned or spent event per currency that changed since `previous`.
    static void AppendCurrenciesEvents(std::string_view command, std::vector<analytics::StringifiedEvent>& eventList,
                                       const ProfileData& profile, const analytics::CurrencyAmounts& previous);

    // The chest tier of the furthest level reached: with W the number of worlds in the
    // profile's progress and N the number of nodes recorded for world W (the current world
    // and node while numbers start at 1 without gaps), the chest_tier of the level that
    // node plays. Throws ProfileError / TablesError when an entry is missing or the tier
    // is not a number.
    static float GetMaxLevelChestTier(const ProfileData& profile, const GameTables& tables);
    // 1 without a current level; otherwise its chest_tier read as a JSON number. Throws
    // ProfileError when that text is absent or not a number.
    static float GetCurrentLevelChestTier(const ProfileData& profile);

    // A food reward scaled by a chest tier (shop food packs, daily rewards): the tier times
    // `foodAmount` times `percentage`, plus `bonus` percent of that, both truncated in
    // 32-bit float arithmetic; above 10000 rounded to the nearest thousand, halves up.
    // Results beyond the 32-bit range saturate. Throws as the chest-tier helpers do.
    static int CalculateFoodTier(const ProfileData& profile, float foodAmount, float bonus, ChestTier tier,
                                 float percentage, const GameTables& tables);

    // i rounded to the nearest multiple of `nearest`, halves up; i unchanged when below
    // `nearest`, or `nearest` is below 1 or not a multiple of 10. Wraps like 32-bit integers.
    static int Round(int i, int nearest);

    // The power shown for a creature: floor(energy / 10 + attack * 1.25) in exact decimal
    // arithmetic, after raising energy and attack (truncated) by the DadudErivi bonus
    // percentages of `bonusCoins` when that is above 0. Throws TablesError for a coin count
    // without a row or a bonus outside the decimal range. Saturates at the 32-bit range.
    static int CalculateAlienPower(int energy, int attack, int bonusCoins, const GameTables& tables);
};

} // namespace data
