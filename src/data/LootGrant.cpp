/*
 * Adds a reward's currencies and essences to a profile. Currency names are looked up in a table of
 * member pointers, so the granting loop needs no case per currency, and a name without an entry
 * goes back to the caller instead of stopping the grant.
 */
#include "data/LootGrant.h"

#include <string_view>
#include <utility>

#include "data/LootRecords.h"
#include "data/ProfileData.h"
#include "data/RuleArithmetic.h"

namespace data {
namespace {

constexpr std::pair<std::string_view, int ProfileData::*> k_currencies[] = {
    {"Gems", &ProfileData::Gems},           {"Food", &ProfileData::Food},
    {"MetalKeys", &ProfileData::MetalKeys}, {"DiamondKeys", &ProfileData::DiamondKeys},
    {"XP", &ProfileData::XP},               {"Coins", &ProfileData::Coins},
    {"Keys", &ProfileData::Keys},
};

int ProfileData::*CurrencyMember(std::string_view name) {
    for (const auto& [currency, member] : k_currencies) {
        if (currency == name) return member;
    }
    return nullptr;
}

// Widening the balance first makes the sum 64-bit: 2147483647 + 1 reaches Saturate32 as 2147483648
// instead of overflowing int.
int SaturatingAdd(int balance, int amount) { return Saturate32(static_cast<std::int64_t>(balance) + amount); }

} // namespace

std::vector<std::string> LootGrant::AddTo(ProfileData& profile, const Loot& loot) {
    std::vector<std::string> ignored;
    for (const auto& [name, amount] : loot.Currencies) {
        int ProfileData::*member = CurrencyMember(name);
        if (member == nullptr) {
            ignored.push_back(name);
            continue;
        }
        profile.*member = SaturatingAdd(profile.*member, amount);
    }
    for (const auto& [element, amount] : loot.Essences) {
        // Created only when there is an essence to add, so a loot without essences leaves a null
        // record null.
        if (!profile.EssenceCollected) profile.EssenceCollected.emplace();
        int& essence = (*profile.EssenceCollected)[element];
        essence = SaturatingAdd(essence, amount);
    }
    return ignored;
}

} // namespace data
