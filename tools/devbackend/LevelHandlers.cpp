/*
 * Starts and settles worldmap levels for two backend commands. StartLevel builds a level from the
 * game tables, draws its loot and stores it in the caller's profile; AddLoots later pays out that
 * stored loot, not amounts sent by the client. Between the two, m_started holds one started level
 * per user, so a report is paid only for a level that was started and not yet settled. That map
 * and the random source share m_mutex. Malformed or untimely calls throw Refused, while a level
 * the player may not start or claim yields an ordinary KO.
 */
#include "devbackend/LevelHandlers.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "data/GameTables.h"
#include "data/LevelRecords.h"
#include "data/LootGrant.h"
#include "data/LootRecords.h"
#include "data/ProfileData.h"
#include "data/ProfileQueries.h"
#include "data/RuleArithmetic.h"
#include "data/RandomSource.h"
#include "devbackend/SeededRandom.h"
#include "json/Json.h"

namespace devbackend {
namespace {

using Refused = CommandEndpoint::CommandRefused;

constexpr std::uint64_t k_lootSeed = 0x6c6f6f74;
// Ceiling for the star count a client reports.
constexpr int k_maxStars = 3;

// World and Node arrive as text and are turned into numbers by StartLevel, which refuses anything
// that is not whole.
struct StartLevelArguments {
    std::string LevelType;
    std::string World;
    std::string Node;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("LevelType", &StartLevelArguments::LevelType),
            json::Member("World", &StartLevelArguments::World),
            json::Member("Node", &StartLevelArguments::Node),
        };
    }
};

// Missing text and text that does not parse both give none, so callers need a single check.
std::optional<int> WholeNumber(const std::optional<std::string>& text) {
    return text ? data::ParseInt32(*text) : std::nullopt;
}

// GetNodeStars takes the node before the world, the reverse of the order used here.
int HeldStars(const data::ProfileData& profile, int world, int node) {
    return data::ProfileQueries::GetNodeStars(profile, node, world);
}

// A node the player may play: the profile's NodesStatus holds it.
bool Reached(const data::ProfileData& profile, int world, int node) {
    if (!profile.NodesStatus) return false;
    const auto worldIt = profile.NodesStatus->find(world);
    return worldIt != profile.NodesStatus->end() && worldIt->second.Nodes.contains(node);
}

std::int64_t SystemUnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Sums into what is already there, so base and bonus loot accumulate: 10 of a name and then 5 more
// give 15.
void AddAll(json::OrderedMap<std::string, int>& into, const json::OrderedMap<std::string, int>& amounts) {
    for (const auto& [name, amount] : amounts) {
        // The tables' "Xp" is the profile's and the client's "XP".
        into[name == "Xp" ? std::string("XP") : name] += amount;
    }
}

}  // namespace

// An empty clock falls back to system time. An empty tables source is accepted, and the handlers
// then answer 503.
LevelHandlers::LevelHandlers(data::ProfileResolver::TablesSource tables, Clock clock)
    : m_tables(std::move(tables)),
      m_clock(clock ? std::move(clock) : Clock(SystemUnixSeconds)),
      m_random(std::make_unique<SeededRandom>(k_lootSeed)) {}

LevelHandlers::~LevelHandlers() = default;

// The registered handlers capture this object, so it must outlive every command run through them.
void LevelHandlers::Register(CommandEndpoint& commands) {
    commands.RegisterHandler("StartLevel", [this](CommandEndpoint::Context& context) { return StartLevel(context); });
    commands.RegisterHandler("AddLoots", [this](CommandEndpoint::Context& context) { return AddLoots(context); });
}

// Null puts back a source freshly made from k_lootSeed. The lock keeps the swap from happening
// while StartLevel is drawing loot.
void LevelHandlers::SetRandom(std::unique_ptr<data::RandomSource> random) {
    std::lock_guard lock(m_mutex);
    m_random = random ? std::move(random) : std::make_unique<SeededRandom>(k_lootSeed);
}

// The profile is written only at the end, after every check and the loot draw, so a refusal or a
// KO leaves it as it was.
CommandEndpoint::Outcome LevelHandlers::StartLevel(CommandEndpoint::Context& context) {
    StartLevelArguments arguments;
    if (!json::Read(context.arguments, arguments)) throw Refused(400, "StartLevel: the argument is no level record");
    const std::optional<int> world = WholeNumber(arguments.World);
    const std::optional<int> node = WholeNumber(arguments.Node);
    if (arguments.LevelType != "worldmap" || !world || !node) {
        throw Refused(400, "StartLevel: expected a worldmap level with whole World and Node");
    }
    if (!context.profileStored) throw Refused(409, "StartLevel: the account has no profile yet");
    // Holding this pointer keeps one set of tables alive to the end of the call; worldInfo,
    // nodeInfo and configured point into it.
    const std::shared_ptr<const data::GameTables> tables = m_tables ? m_tables() : nullptr;
    if (!tables || !tables->Worlds.Has() || !tables->Levels.Has()) throw Refused(503, "StartLevel: no game tables");

    const data::WorldInfo* worldInfo = tables->Worlds->FindValue(*world);
    const data::NodeInfo* nodeInfo = worldInfo ? worldInfo->Nodes.FindValue(*node) : nullptr;
    // Levels are keyed by text: a node whose Level is 12 is looked up as "12".
    const std::string number = nodeInfo ? std::to_string(nodeInfo->Level) : std::string();
    const data::SimpleLevelData* configured = nodeInfo ? tables->Levels->FindValue(number) : nullptr;
    CommandEndpoint::Outcome outcome;
    // A null configured covers an unknown world, an unknown node and a level without an entry
    // alike.
    if (configured == nullptr || !Reached(context.profile, *world, *node)) {
        outcome.result = data::ProfileResolverResult::KO;
        return outcome;
    }

    data::RichLevelData level;
    level.level = configured->level.Unpacked();
    level.colors.emplace();
    level.colorBag.emplace();
    // Each colour is kept twice: its count as text, and the colour repeated in the bag. Counts of
    // red 2 and blue 1 give "2" and "1", and a bag of two reds and one blue.
    for (const auto& [colour, count] : configured->Colors) {
        (*level.colors)[colour] = std::to_string(count);
        for (int i = 0; i < count; ++i) level.colorBag->push_back(colour);
    }
    level.loots.emplace();
    {
        std::lock_guard lock(m_mutex);
        try {
            for (const auto& [stars, loot] : configured->Loots) {
                data::RichStarredLootBaseExtra resolved;
                // Base is drawn before Bonus from the one shared source, so changing the order
                // changes which draws each receives.
                resolved.Base = data::RichStarredLoot(*m_random, loot.Base);
                resolved.Bonus = data::RichStarredLoot(*m_random, loot.Bonus);
                (*level.loots)[stars] = std::move(resolved);
            }
        } catch (const std::exception& error) {
            throw Refused(500, std::string("StartLevel: the level's loot: ") + error.what());
        }
    }
    level.questLoot = configured->questLoot.ToOptional();
    level.board = configured->Board;
    level.lifes = configured->Lifes;
    level.number = number;
    level.world = std::to_string(*world);
    level.node = std::to_string(*node);
    level.chest_tier = configured->chest_tier;
    level.continues = 0;
    // Copied out before level is moved into the profile, as its texts cannot be relied on after
    // the move.
    StartedLevel started{*level.world, *level.node, *level.number, 0};
    context.profile.CurrentLevel = std::move(level);
    context.profile.StartMatch = m_clock();
    // HasStartedLevel and AddLoots see the new start only once this callback has run. It replaces
    // any earlier start of the same user.
    context.AfterCommit([this, userId = context.userId, started = std::move(started)] {
        std::lock_guard lock(m_mutex);
        m_started[userId] = started;
    });
    outcome.result = data::ProfileResolverResult::OK;
    return outcome;
}

bool LevelHandlers::HasStartedLevel(const std::string& userId) const {
    std::lock_guard lock(m_mutex);
    return m_started.contains(userId);
}

// From the client's report only the level's identity, WonMatch and StarsWon are used; the amounts
// come from the profile's CurrentLevel.
CommandEndpoint::Outcome LevelHandlers::AddLoots(CommandEndpoint::Context& context) {
    data::MatchResult result;
    if (!json::Read(context.arguments, result)) throw Refused(400, "AddLoots: the argument is no match result");
    if (!context.profileStored) throw Refused(409, "AddLoots: the account has no profile yet");
    const std::shared_ptr<const data::GameTables> tables = m_tables ? m_tables() : nullptr;
    if (!tables || !tables->Worlds.Has() || !tables->PlayerLevels.Has()) throw Refused(503, "AddLoots: no game tables");

    CommandEndpoint::Outcome outcome;
    const std::optional<data::RichLevelData>& current = context.profile.CurrentLevel;
    const std::optional<int> world = current ? WholeNumber(current->world) : std::nullopt;
    const std::optional<int> node = current ? WholeNumber(current->node) : std::nullopt;
    // Requiring both numbers here is what allows *world and *node to be dereferenced further down.
    const bool sameLevel = current && result.CurrentLevel && world && node &&
                           result.CurrentLevel->number == current->number &&
                           result.CurrentLevel->world == current->world && result.CurrentLevel->node == current->node;
    {
        std::lock_guard lock(m_mutex);
        const auto started = m_started.find(context.userId);
        // The report, the profile and m_started must all name the same level. The end() test comes
        // before any use of the iterator.
        const bool startedThis = sameLevel && started != m_started.end() && started->second.world == current->world &&
                                 started->second.node == current->node && started->second.number == current->number;
        // Batches run one at a time: a claim by this batch is a second report in it.
        if (!startedThis || (context.batch != 0 && started->second.claimedBy == context.batch)) {
            outcome.result = data::ProfileResolverResult::KO;
            return outcome;
        }
        // With batch 7, the first report sets the claim and a second one in that batch gets KO.
        // The entry stays until the callback below, so a claim whose callback never runs does not
        // block a later batch.
        started->second.claimedBy = context.batch;
    }
    context.AfterCommit([this, userId = context.userId, batch = context.batch] {
        std::lock_guard lock(m_mutex);
        const auto started = m_started.find(userId);
        // An entry that a newer start has replaced no longer carries this batch's number and is
        // kept.
        if (started != m_started.end() && started->second.claimedBy == batch) m_started.erase(started);
    });

    data::ProfileData& profile = context.profile;
    // The level and the held stars must be read before the loot and the new stars are written, or
    // there would be no difference to report.
    const int levelBefore = data::ProfileQueries::GetPlayerLevel(profile, *tables);
    const int held = HeldStars(profile, *world, *node);
    // A report of 5 stars counts as 3, a negative one as 0, and a lost match as 0 whatever it
    // claims.
    const int won = result.WonMatch ? std::clamp(result.StarsWon, 0, k_maxStars) : 0;

    data::Loot loot;
    loot.StarsUnlocked = held;
    loot.NewStarsUnlocked.emplace();
    // New stars are listed by zero-based index: held 1 and won 3 gives 1 and 2. Winning no more
    // than is held lists none.
    for (int star = held; star < won; ++star) loot.NewStarsUnlocked->push_back(star);
    if (result.WonMatch && won > 0) {
        if (current->loots) {
            // Only the entry for the exact count is paid: 2 stars pay "2", not "1" as well. Stars
            // already held do not reduce it.
            if (const data::RichStarredLootBaseExtra* earned = current->loots->FindValue(std::to_string(won))) {
                for (const std::optional<data::RichStarredLoot>* part : {&earned->Base, &earned->Bonus}) {
                    if (!*part) continue;
                    AddAll(loot.Currencies, (*part)->Currencies);
                    AddAll(loot.Essences, (*part)->Essences);
                }
            }
        }
        if (!profile.NodesStatus) profile.NodesStatus.emplace();
        data::NodeData& stars = (*profile.NodesStatus)[*world].Nodes[*node];
        // A weaker replay never lowers the record: 3 held and 1 won stays 3.
        stars.Stars = std::max(stars.Stars, won);
        // The next node opens with 0 stars; one reached already keeps its own.
        int nextWorld = *world;
        int nextNode = *node + 1;
        // After world 1, node 4, the next is world 1, node 5, or world 2, node 1 when newWorld
        // says so.
        if (data::ProfileQueries::newWorld(*world, *node, *tables)) {
            nextWorld = *world + 1;
            nextNode = 1;
        }
        // Past the last world the tables have no entry, so nothing is opened.
        if (tables->Worlds->contains(nextWorld)) (*profile.NodesStatus)[nextWorld].Nodes.try_emplace(nextNode, 0);
    }
    data::LootGrant::AddTo(profile, loot);
    outcome.meta = json::Write(loot);
    // Compares against the level read before the payout, so it has to follow AddTo.
    outcome.result = data::ProfileQueries::GetPlayerLevel(profile, *tables) > levelBefore
                         ? data::ProfileResolverResult::LEVELUP
                         : data::ProfileResolverResult::OK;
    return outcome;
}

}  // namespace devbackend
