/*
 * Turns the difference between two sets of currency amounts into earned and spent events. The
 * caller takes GetCurrencies before a command changes the profile and passes the result to
 * AppendCurrenciesEvents afterwards, which reads the profile again and compares. A set taken after
 * the change would show no difference and give no events.
 */
#include "analytics/schema/EconomyEventRules.h"

namespace analytics {

namespace {

// Profile essences are kept by element name; the events name them by orb colour.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> k_essenceCurrencies = {{
    {"RedEssence", "Fire"},
    {"BlueEssence", "Water"},
    {"GreenEssence", "Plant"},
    {"YellowEssence", "Light"},
    {"PurpleEssence", "Shadow"},
}};

// FindValue gives a null pointer for a missing currency, which becomes 0 here.
std::int64_t AmountOrZero(const CurrencyAmounts& amounts, std::string_view currency) {
    const std::int64_t* amount = amounts.FindValue(std::string(currency));
    return amount ? *amount : 0;
}

// Wrapping, so that absurd amounts give a deterministic answer instead of overflowing.
std::int64_t Difference(std::int64_t now, std::int64_t before) {
    // Unsigned subtraction wraps by definition, whereas signed overflow would be undefined.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(before));
}

// Event can be a type with Resource and Reason members; its deprecated Type stays empty.
template <class Event>
StringifiedEvent CurrencyEvent(std::string_view command, std::string_view currency, std::int64_t amount) {
    Event event;
    event.Resource = events::core::Resource{amount, std::string(currency)};
    event.Reason = command;
    return StringifyEvent(event);
}

}  // namespace

CurrencyAmounts GetCurrencies(const data::ProfileData& profile) {
    CurrencyAmounts amounts;
    amounts.insert_or_assign("Food", profile.Food);
    amounts.insert_or_assign("Gems", profile.Gems);
    amounts.insert_or_assign("XP", profile.XP);
    if (profile.Energy) amounts.insert_or_assign("Energy", profile.Energy->value);
    if (profile.EssenceCollected) {
        for (const auto& [currency, element] : k_essenceCurrencies) {
            // An element missing from the map adds no entry, and the int found widens to 64 bits.
            if (const int* essence = profile.EssenceCollected->FindValue(std::string(element))) {
                amounts.insert_or_assign(std::string(currency), *essence);
            }
        }
    }
    return amounts;
}

void AppendCurrenciesEvents(std::string_view command, std::vector<StringifiedEvent>& eventList,
                            const data::ProfileData& profile, const CurrencyAmounts& previous) {
    const CurrencyAmounts now = GetCurrencies(profile);
    for (const std::string_view currency : k_currencies) {
        // Gems going from 50 to 30 give -20, so a spent event of 20; an unchanged amount gives
        // none.
        const std::int64_t change = Difference(AmountOrZero(now, currency), AmountOrZero(previous, currency));
        if (change > 0) {
            eventList.push_back(CurrencyEvent<events::economy::VirtualCurrencyEarnedEvent>(command, currency, change));
        } else if (change < 0) {
            // Subtracting from 0 flips the sign without the overflow that negating the lowest
            // value would cause.
            eventList.push_back(
                CurrencyEvent<events::economy::VirtualCurrencySpentEvent>(command, currency, Difference(0, change)));
        }
    }
}

}  // namespace analytics
