#pragma once

#include <string_view>

namespace data {

struct GameParameters;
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
};

} // namespace data
