/*
 * Opens league chests for the command route. OpenPvpChest checks the request against the profile,
 * follows the tables from league and milestone to a loot box, and draws the box's amounts into a
 * local loot. Only then does it change the profile, so each refusal, sent as KO through Refused,
 * leaves it as it was. The mutex guards just the random source, which all openings share.
 */
#include "devbackend/PvpLobbyHandlers.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "data/GameTables.h"
#include "data/LootGrant.h"
#include "data/LootRecords.h"
#include "data/ProfileData.h"
#include "data/ProfileHelpers.h"
#include "data/RandomSource.h"
#include "json/Json.h"
#include "logging/Logger.h"

namespace devbackend {
namespace {

constexpr std::uint64_t k_chestSeed = 0x636865737473;

class SeededChestRandom final : public data::RandomSource {
public:
    explicit SeededChestRandom(std::uint64_t seed) : m_engine(seed) {}
    // The distribution is made anew for each draw and carries nothing over, so the sequence
    // depends on the seed and the number of draws alone.
    double NextDouble() override { return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine); }

private:
    std::mt19937_64 m_engine;
};

// Both members are optional so that the handler can tell an absent one and refuse it.
struct ChestArgument {
    std::optional<std::string> Key;
    std::optional<int> Value;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("Key", &ChestArgument::Key), json::Member("Value", &ChestArgument::Value)};
    }
};

// A refusal is an ordinary KO answer, not an exception; the reason goes to the log and not into
// the reply.
CommandEndpoint::Outcome Refused(const std::string& why) {
    logging::Logger::Instance().Info("devbackend: OpenPvpChest refused: " + why);
    CommandEndpoint::Outcome outcome;
    outcome.result = data::ProfileResolverResult::KO;
    return outcome;
}

// The element of the "Random" essences, drawn by the box's weights (whole numbers as
// text; an unreadable or missing weight counts 0); none when no weight is positive.
std::optional<std::string> DrawElement(const data::LootBox& box, data::RandomSource& random) {
    if (!box.RandomEssencesDistribution || !box.RandomEssencesDistribution->Weights) return std::nullopt;
    std::vector<std::pair<std::string, int>> weights;
    int total = 0;
    for (const auto& [element, text] : *box.RandomEssencesDistribution->Weights) {
        int weight = 0;
        try {
            // stoi throws for text without a leading number and for one beyond int; both end as
            // weight 0 and are left out below.
            weight = std::stoi(text);
        } catch (const std::exception&) {
            weight = 0;
        }
        if (weight <= 0) continue;
        weights.emplace_back(element, weight);
        total += weight;
    }
    if (total <= 0) return std::nullopt;
    int pick = static_cast<int>(data::DrawIndex(random, static_cast<std::size_t>(total)));
    // Walks the weights until the pick falls inside one. With weights 3 and 2 the total is 5: a
    // pick of 1 takes the first element, a pick of 4 becomes 4 - 3 = 1 and takes the second.
    for (const auto& [element, weight] : weights) {
        if (pick < weight) return element;
        pick -= weight;
    }
    return weights.back().first;
}

// Amounts add up, so a "Random" draw of 3 that lands on an element already given 5 makes 8. Zero
// and negative amounts leave no entry.
void AddAmount(json::OrderedMap<std::string, int>& amounts, const std::string& name, int amount) {
    if (amount <= 0) return;
    amounts[name] += amount;
}

// Throws TablesError for an amount rule that is not in its form.
data::Loot ResolveBox(const data::LootBox& box, data::RandomSource& random) {
    data::Loot loot;
    if (box.Currencies) {
        for (const auto& [name, number] : *box.Currencies) {
            if (number.Number) AddAmount(loot.Currencies, name, data::ProfileHelpers::ResolveRandom(*number.Number, random));
        }
    }
    if (box.Essences) {
        for (const auto& [name, number] : *box.Essences) {
            if (!number.Number) continue;
            // The amount is drawn before the element. Draws come in table order, currencies first,
            // so reordering them changes what a fixed seed yields.
            const int amount = data::ProfileHelpers::ResolveRandom(*number.Number, random);
            if (name != "Random") {
                AddAmount(loot.Essences, name, amount);
            } else if (const std::optional<std::string> element = DrawElement(box, random)) {
                AddAmount(loot.Essences, *element, amount);
            }
        }
    }
    return loot;
}

}  // namespace

PvpLobbyHandlers::PvpLobbyHandlers(data::ProfileResolver::TablesSource tables)
    : m_tables(std::move(tables)), m_random(std::make_unique<SeededChestRandom>(k_chestSeed)) {}

PvpLobbyHandlers::~PvpLobbyHandlers() = default;

void PvpLobbyHandlers::Register(CommandEndpoint& commands) {
    commands.RegisterHandler(std::string(k_openChest),
                             [this](CommandEndpoint::Context& context) { return OpenPvpChest(context); });
}

void PvpLobbyHandlers::SetRandom(std::unique_ptr<data::RandomSource> random) {
    std::lock_guard lock(m_mutex);
    // Must not be null: OpenPvpChest uses the source without a check.
    m_random = std::move(random);
}

CommandEndpoint::Outcome PvpLobbyHandlers::OpenPvpChest(CommandEndpoint::Context& context) {
    ChestArgument argument;
    if (!json::Read(context.arguments, argument) || !argument.Key || !argument.Value) {
        return Refused("no league and milestone in " + context.arguments);
    }
    const std::string& league = *argument.Key;
    const int milestone = *argument.Value;
    data::ProfileData& profile = context.profile;
    // Points at the flag inside the profile itself, so setting it at the end marks the milestone.
    // It stays null when the league or the milestone is not in ClaimedRewards.
    bool* claimed = nullptr;
    if (profile.ClaimedRewards) {
        if (auto* milestones = profile.ClaimedRewards->FindValue(league)) claimed = milestones->FindValue(milestone);
    }
    const std::string which = league + " " + std::to_string(milestone);
    if (claimed == nullptr) return Refused(which + " is no milestone of the profile");
    if (*claimed) return Refused(which + " was claimed already");
    // Equality is enough: milestone 200 opens at exactly 200 trophies.
    if (milestone > profile.Trophies) return Refused(which + " is not reached");

    // Held to the end of the method, because info, reward, tiers and box all point into these
    // tables.
    const std::shared_ptr<const data::GameTables> tables = m_tables ? m_tables() : nullptr;
    if (!tables || !tables->Leagues.Has() || !tables->Chests.Has()) return Refused("no game tables");
    const data::LeaguesInfo* info = tables->Leagues->FindValue(league);
    const std::string* reward = info != nullptr ? info->Rewards.FindValue(milestone) : nullptr;
    if (reward == nullptr) return Refused(which + " has no reward in the tables");
    // "a/b" gives kind "a" and tier "b". Without a slash the whole text is the kind and the tier
    // is empty.
    const std::size_t slash = reward->find('/');
    const std::string kind = reward->substr(0, slash);
    const std::string tier = slash == std::string::npos ? std::string() : reward->substr(slash + 1);
    const auto* tiers = tables->Chests->FindValue(kind);
    const data::LootBox* box = tiers != nullptr ? tiers->FindValue(tier) : nullptr;
    if (box == nullptr) return Refused(which + ": no chest '" + *reward + "' in the tables");

    data::Loot loot;
    {
        std::lock_guard lock(m_mutex);
        try {
            // The whole box is resolved before the profile is touched, so a bad amount rule
            // halfway through grants nothing.
            loot = ResolveBox(*box, *m_random);
        } catch (const std::exception& error) {
            return Refused(which + ": the chest's amounts: " + error.what());
        }
    }
    data::LootGrant::AddTo(profile, loot);
    *claimed = true;
    CommandEndpoint::Outcome outcome;
    outcome.meta = json::Write(loot);
    return outcome;
}

}  // namespace devbackend
