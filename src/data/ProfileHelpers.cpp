#include "data/ProfileHelpers.h"

#include "data/GameParameters.h"
#include "data/RandomSource.h"
#include "data/TablesError.h"

#include <charconv>
#include <cmath>
#include <cstdint>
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

std::optional<int> WholeNumber(std::string_view part) {
    const std::string_view trimmed = Trim(part);
    int value = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (trimmed.empty() || error != std::errc{} || end != trimmed.data() + trimmed.size()) return std::nullopt;
    return value;
}

[[noreturn]] void ThrowBadRule(std::string_view helper, std::string_view text, std::string_view form) {
    throw TablesError(std::string(helper) + ": \"" + std::string(text) + "\" is not " + std::string(form));
}

} // namespace

int ProfileHelpers::ResolveRandom(std::string_view text, RandomSource& random) {
    const std::size_t plus = text.find('+');
    const std::optional<int> base = WholeNumber(text.substr(0, plus));
    const std::optional<int> range = plus == std::string_view::npos ? std::optional<int>(0) : WholeNumber(text.substr(plus + 1));
    if (!base || !range) ThrowBadRule("ResolveRandom", text, "a whole number or \"A+B\" of whole numbers");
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

} // namespace data
