/*
 * Turns the text rules and table rows of the game data into numbers: random amounts, chances,
 * chest tiers, food rewards and creature power. The text helpers share one strict number parser,
 * and a rule it refuses becomes a TablesError before the random source is touched. The chest tier
 * helpers feed the food reward, which works in 32-bit float, while creature power is worked out in
 * 128-bit integers so that binary rounding cannot move a result across a whole number. Nothing is
 * remembered between calls, but a RandomSource is advanced, so the number of draws belongs to a
 * rule's behaviour.
 */
#include "data/ProfileHelpers.h"

#include "data/GameParameters.h"
#include "data/GameTables.h"
#include "data/ProfileData.h"
#include "data/ProfileError.h"
#include "data/RandomSource.h"
#include "data/RuleArithmetic.h"
#include "data/TablesError.h"
#include "json/Echo.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

namespace data {
namespace {

std::string_view Trim(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The whole trimmed text must be the number. from_chars stops at the first foreign character, so
// the end check is what refuses "12x" and "3.5"; a value beyond int comes back as an error. " -7 "
// gives -7, while "+7" gives nothing because from_chars takes no plus sign.
std::optional<int> WholeNumber(std::string_view part) {
    const std::string_view trimmed = Trim(part);
    int value = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (trimmed.empty() || error != std::errc{} || end != trimmed.data() + trimmed.size()) return std::nullopt;
    return value;
}

// Being noreturn, it lets callers read their optionals straight after the check.
[[noreturn]] void ThrowBadRule(std::string_view helper, std::string_view text, std::string_view form) {
    throw TablesError(std::string(helper) + ": " + json::Echo(text, "a text") + " is not " + std::string(form));
}

// A chest tier text as a number: the server reads it as a JSON number.
std::optional<float> ReadTier(std::string_view text) {
    float tier = 0.0f;
    if (!json::Read(text, tier)) return std::nullopt;
    return tier;
}

// An exact decimal num / 10^scale, as the server's decimal type holds a bonus percentage.
struct ExactDecimal {
    // Carries the sign. 12.5 is held as 125 with scale 1.
    __int128 num = 0;
    int scale = 0; // 0 to k_maxScale
};

// Together with k_maxExponent this keeps RaiseByPercent inside 128 bits: a 32-bit value times 100
// times 10^24 is about 2.1e35, and the type holds about 1.7e38.
constexpr int k_maxScale = 24;
// A seven-digit mantissa times 10^20 stays below 10^27, so its product with a 32-bit value stays
// near 2e36.
constexpr int k_maxExponent = 20;

__int128 PowerOfTen(int exponent) {
    __int128 value = 1;
    for (int i = 0; i < exponent; ++i) value *= 10;
    return value;
}

// A float converted to decimal as the server converts it: rounded to 7 significant digits.
ExactDecimal DecimalOfFloat(float value, std::string_view what) {
    // Infinity and NaN print without digits or an exponent, which the parsing below depends on.
    if (!std::isfinite(value)) throw TablesError(std::string(what) + " is not a number");
    if (value == 0.0f) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.6e", static_cast<double>(value)); // "-d.dddddde+xx"
    const std::string_view view(text);
    const bool negative = view.front() == '-';
    const std::string_view body = negative ? view.substr(1) : view;
    __int128 mantissa = 0;
    // Eight characters are the leading digit, the point and six decimals. 12.5 prints as
    // 1.250000e+01, so the mantissa becomes 1250000.
    for (const char c : body.substr(0, 8)) {
        if (c != '.') mantissa = mantissa * 10 + (c - '0');
    }
    int exponent = 0;
    const std::string_view exponentText = body.substr(body.find('e') + 1);
    // from_chars reads a minus sign but refuses a plus, so the plus is stepped over.
    std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0),
                    exponentText.data() + exponentText.size(), exponent);
    exponent -= 6; // value = mantissa * 10^exponent
    // Dropping trailing zeros keeps the scale small: 1250000 with exponent -5 ends as 125 with
    // exponent -1.
    while (exponent < 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        ++exponent;
    }
    if (exponent > k_maxExponent) throw TablesError(std::string(what) + " is outside the decimal range");
    ExactDecimal decimal;
    if (exponent >= 0) {
        decimal.num = mantissa * PowerOfTen(exponent);
    } else if (-exponent <= k_maxScale) {
        decimal.num = mantissa;
        decimal.scale = -exponent;
    } // else: below 10^-24, too small to move a whole stat
    if (negative) decimal.num = -decimal.num;
    return decimal;
}

// value + value * percent / 100, truncated toward zero, exactly.
__int128 RaiseByPercent(__int128 value, const ExactDecimal& percent) {
    // One common denominator leaves a single division, so nothing is rounded on the way. 333
    // raised by 12.5 percent is (333 * 1000 + 333 * 125) / 1000 = 374.625, which gives 374.
    const __int128 denominator = 100 * PowerOfTen(percent.scale);
    return (value * denominator + value * percent.num) / denominator; // division truncates toward zero
}

// C++ division truncates toward zero, so an inexact quotient of operands with different signs is
// one too high for a floor: -45 / 40 gives -1 and is corrected to -2.
__int128 FloorDivide(__int128 a, __int128 b) {
    const __int128 quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

} // namespace

int ProfileHelpers::ResolveRandom(std::string_view text, RandomSource& random) {
    const std::size_t plus = text.find('+');
    const std::optional<int> base = WholeNumber(text.substr(0, plus));
    // The split is at the first "+", so a second one stays in this tail and WholeNumber refuses
    // it.
    const std::optional<int> range = plus == std::string_view::npos ? std::optional<int>(0) : WholeNumber(text.substr(plus + 1));
    if (!base || !range) ThrowBadRule("ResolveRandom", text, "a whole number or \"A+B\" of whole numbers");
    // With a draw of 0.37, "5+10" gives 5 + 3 = 8. The floor goes down for a negative range too:
    // "5+-10" gives 5 - 4 = 1.
    const double draw = random.NextDouble();
    // |range * draw| < |range|, so the whole part always fits an int.
    const auto extra = static_cast<std::int64_t>(std::floor(static_cast<double>(*range) * draw));
    // The sum wraps like the server's 32-bit arithmetic instead of overflowing.
    return static_cast<int>(static_cast<std::uint32_t>(*base) + static_cast<std::uint32_t>(extra));
}

int ProfileHelpers::ResolvePercentage(std::string_view text, RandomSource& random) {
    const std::string_view trimmed = Trim(text);
    if (!trimmed.empty() && trimmed.back() == '%') {
        const std::optional<int> percent = WholeNumber(trimmed.substr(0, trimmed.size() - 1));
        if (!percent) ThrowBadRule("ResolvePercentage", text, "a whole number or \"P%\" with a whole number P");
        // The comparison is strict: a draw of 0.25 answers 0 for "25%" and 1 for "26%".
        return random.NextDouble() * 100.0 < static_cast<double>(*percent) ? 1 : 0;
    }
    const std::optional<int> value = WholeNumber(trimmed);
    if (!value) ThrowBadRule("ResolvePercentage", text, "a whole number or \"P%\" with a whole number P");
    return *value;
}

float ProfileHelpers::GetMaxAdsPerType(std::string_view advertKind, const GameParameters& gameplay) {
    if (advertKind == "accelerateEgg") return gameplay.GetFloat("k_MaxAccelerateEggRewardedAdsPerPeriod");
    return 0.0f;
}

analytics::CurrencyAmounts ProfileHelpers::GetCurrencies(const ProfileData* profile) {
    return profile ? analytics::GetCurrencies(*profile) : analytics::CurrencyAmounts{};
}

void ProfileHelpers::AppendCurrenciesEvents(std::string_view command, std::vector<analytics::StringifiedEvent>& eventList,
                                            const ProfileData& profile, const analytics::CurrencyAmounts& previous) {
    analytics::AppendCurrenciesEvents(command, eventList, profile, previous);
}

float ProfileHelpers::GetMaxLevelChestTier(const ProfileData& profile, const GameTables& tables) {
    if (!profile.NodesStatus) throw ProfileError("the profile has no world progress");
    const int world = static_cast<int>(profile.NodesStatus->size());
    const auto progress = profile.NodesStatus->find(world);
    if (progress == profile.NodesStatus->end()) {
        throw ProfileError("the profile has no progress in world " + std::to_string(world));
    }
    const int node = static_cast<int>(progress->second.Nodes.size());
    const WorldInfo* worldInfo = tables.Worlds->FindValue(world);
    const NodeInfo* nodeInfo = worldInfo ? worldInfo->Nodes.FindValue(node) : nullptr;
    if (nodeInfo == nullptr) {
        throw TablesError("the Worlds table has no node " + std::to_string(node) + " in world " + std::to_string(world));
    }
    // Levels is keyed by text, unlike Worlds and its nodes, so the number is written out for the
    // lookup.
    const SimpleLevelData* level = tables.Levels->FindValue(std::to_string(nodeInfo->Level));
    if (level == nullptr) throw TablesError("the Levels table has no level " + std::to_string(nodeInfo->Level));
    const std::optional<float> tier = ReadTier(level->chest_tier);
    if (!tier) throw TablesError("the chest tier of level " + std::to_string(nodeInfo->Level) + " is not a number");
    return *tier;
}

float ProfileHelpers::GetCurrentLevelChestTier(const ProfileData& profile) {
    if (!profile.CurrentLevel) return 1.0f;
    const std::optional<float> tier =
        profile.CurrentLevel->chest_tier ? ReadTier(*profile.CurrentLevel->chest_tier) : std::nullopt;
    if (!tier) throw ProfileError("the chest tier of the current level is not a number");
    return *tier;
}

int ProfileHelpers::CalculateFoodTier(const ProfileData& profile, float foodAmount, float bonus, ChestTier tier,
                                      float percentage, const GameTables& tables) {
    float factor = 1.0f;
    if (tier == ChestTier::Max) factor = GetMaxLevelChestTier(profile, tables);
    if (tier == ChestTier::Current) factor = GetCurrentLevelChestTier(profile);
    // The base is cut to a whole number before the bonus is taken from it. A tier of 2.5 with 1001
    // food and a percentage of 1 gives 2502, and a bonus of 10 then gives 2752.
    const int base = TruncateSaturated(factor * foodAmount * percentage);
    const auto baseAsFloat = static_cast<float>(base);
    const int withBonus = TruncateSaturated(baseAsFloat * bonus / 100.0f + baseAsFloat);
    if (withBonus <= 10000) return withBonus;
    // 12499 becomes 12000 and 12500 becomes 13000. The sum is 64-bit because adding 500 near the
    // top of the int range would overflow, and rounding up there can pass the range again.
    return Saturate32((static_cast<std::int64_t>(withBonus) + 500) / 1000 * 1000);
}

int ProfileHelpers::Round(int i, int nearest) {
    // Past this guard both numbers are positive and `nearest` is at least 10, so the divisions
    // below have no zero divisor.
    if (i < nearest || nearest % 10 != 0 || nearest < 1) return i;
    const int half = Div32(Mul32(nearest, 5), 10);
    // With a nearest of 50 the half is 25: 124 gives 149 / 50 = 2 and so 100, while 125 gives 150
    // / 50 = 3 and so 150.
    return Mul32(Div32(Add32(i, half), nearest), nearest);
}

// Each raised stat is cut to a whole number before the two are joined in one division. Without a
// bonus, energy 1000 and attack 101 give (4000 + 5050) / 40 = 226.25, shown as 226.
int ProfileHelpers::CalculateAlienPower(int energy, int attack, int bonusCoins, const GameTables& tables) {
    __int128 exactEnergy = energy;
    __int128 exactAttack = attack;
    if (bonusCoins > 0) {
        const DadudEriviStats* bonus = tables.DadudErivi->FindValue(std::to_string(bonusCoins));
        if (bonus == nullptr) throw TablesError("the DadudErivi table has no row " + std::to_string(bonusCoins));
        exactEnergy = RaiseByPercent(exactEnergy, DecimalOfFloat(bonus->Energy, "a DadudErivi energy bonus"));
        exactAttack = RaiseByPercent(exactAttack, DecimalOfFloat(bonus->Attack, "a DadudErivi attack bonus"));
    }
    // energy * 500 / 5000 + attack * 500 / 400 == (4 * energy + 50 * attack) / 40
    const __int128 power = FloorDivide(4 * exactEnergy + 50 * exactAttack, 40);
    if (power > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (power < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(power);
}

} // namespace data
