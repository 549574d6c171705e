/*
 * Carries out player actions on a profile: a rule reads its argument text, checks what the action
 * needs, changes the profile it was given and answers with a result, the profile and any events to
 * report. ApplyRule is the way in by name. It finds the rule in k_rules, runs it on a working copy
 * and publishes the copy once the rule and the checksum have succeeded. Prices and limits come
 * from Tables(), and time comes in as `now`, except that ReloadRewardedAds asks the device clock.
 * The Refresh methods for energy, titan life and chests return a new counter and leave storing it
 * to the caller.
 */
#include "data/ProfileResolver.h"

#include "analytics/schema/ApplicationEventRules.h"
#include "analytics/schema/GameEventRules.h"
#include "analytics/schema/KarvofightersEventRules.h"
#include "data/GameTables.h"
#include "data/MissionRules.h"
#include "data/MissionTriggers.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileChecksum.h"
#include "data/ProfileData.h"
#include "data/ProfileError.h"
#include "data/ProfileHelpers.h"
#include "data/ProfileQueries.h"
#include "data/PropsData.h"
#include "data/RandomSource.h"
#include "data/RuleArithmetic.h"
#include "data/TablesError.h"
#include "json/Echo.h"
#include "logging/Console.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <utility>

namespace data {
namespace {

using Events = std::vector<analytics::StringifiedEvent>;
using Result = ProfileResolverResult;

// Fixed in the rule library, not tuning values.
constexpr std::int64_t k_timeToHatchSeconds = 3 * 60 * 60;
// Minutes AccelerateHatchTimer takes off the end of a hatch timer.
constexpr int k_hatchAccelerateByMinutes = 5;
constexpr std::int64_t k_accelerateEveryMinutes = 60;
// Food bought by one gem: 300 food costs 3 gems.
constexpr int k_coinsPerGem = 100;
constexpr std::int64_t k_oneDayInSeconds = 86400;
// Two days. A gap of exactly this length already counts as a lost streak.
constexpr std::uint64_t k_timeToLoseStreakInSeconds = 172800;
constexpr std::string_view k_accelerateEggAdvert = "accelerateEgg";

// Takes the profile as it stands at the call, so a rule answers last; a change made after this
// would be absent from the response.
ProfileResolverResponse Answer(const ProfileData& profile, Result result, Events es = {},
                               std::optional<std::string> meta = std::nullopt) {
    ProfileResolverResponse response;
    response.result = result;
    response.profile = profile;
    response.meta = std::move(meta);
    response.es = std::move(es);
    return response;
}

// Text that cannot be read as T throws std::invalid_argument, which keeps a bad request apart from
// a bad profile (ProfileError) and from bad tables (TablesError).
template <class T>
T ReadArgument(std::string_view text, std::string_view rule) {
    T value{};
    const json::Result result = json::Read(text, value);
    if (!result) throw std::invalid_argument(std::string(rule) + ": bad argument " + std::string(text) + ": " + result.Message());
    return value;
}

int NumberArgument(std::string_view text, std::string_view rule) {
    const std::optional<int> value = ParseInt32(text);
    if (!value) throw std::invalid_argument(std::string(rule) + ": the argument " + std::string(text) + " is not a whole number");
    return *value;
}

// The reference points into the optional itself, so a change through it changes the profile. It
// must not be used after the member is reset.
template <class T>
T& Require(std::optional<T>& member, std::string_view what) {
    if (!member) throw ProfileError("the profile has no " + std::string(what));
    return *member;
}

template <class T>
const T& Require(const std::optional<T>& member, std::string_view what) {
    if (!member) throw ProfileError("the profile has no " + std::string(what));
    return *member;
}

// An absent map and an absent key end in the same error. The reference points into the map, so
// look the entry up again after a step that may change the map.
template <class Map>
typename Map::mapped_type& RequireEntry(std::optional<Map>& map, const typename Map::key_type& key, std::string_view what) {
    auto* value = map ? map->FindValue(key) : nullptr;
    if (value == nullptr) throw ProfileError("the profile has no " + std::string(what));
    return *value;
}

// The gap is the same in both directions: 40 to 100 and 100 to 40 both give 60. It is unsigned
// because two signed 64-bit times can lie further apart than a signed 64-bit number can hold.
std::uint64_t Distance(std::int64_t a, std::int64_t b) {
    return a > b ? static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b)
                 : static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
}

// Adding as unsigned makes an overflow wrap instead of being undefined. Callers subtract by
// passing a negated second operand.
std::int64_t Wrap64(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

std::string MetaObject(std::string_view key, json::Value value) {
    return json::Write(json::Value::MakeObject({{std::string(key), std::move(value)}}));
}

// An element text as the server parses it: a name or a number of the enumeration, Count included.
std::optional<board::ElementType> ParseElement(std::string_view text) {
    if (text == "Count") return board::ElementType::Count;
    return PropsData::ParseElementKey(text);
}

// The regeneration of a counter: one unit per `every` whole minutes since its stamp (a
// stamp in the future counts the same), up to the cap.
enum class CapExit {
    AtCapOrIdle, // energy: nothing moves without a whole interval or at the cap
    Idle,        // titan life: nothing moves without a whole interval
    Never,       // free chests: a counter above the cap falls to it at once
};

// With an interval of 30 minutes, a cap of 5, a value of 2 and 4000 seconds gone by, 66 whole
// minutes make 2 units: the value becomes 4 and the stamp moves 3600 seconds, leaving 400 toward
// the next unit. From a value of 4 the sum passes the cap, so the value becomes 5 and the stamp
// becomes now.
GameProperty Regenerate(const GameProperty& counter, std::int64_t every, std::int64_t cap, std::int64_t now,
                        CapExit exit, std::optional<float> stampMinutesPerUnit = std::nullopt) {
    GameProperty regenerated = counter;
    const auto minutes = static_cast<std::int64_t>(Distance(counter.ts, now) / 60);
    // An interval of 0 means no regeneration, and it must not reach the division.
    const std::int64_t units = every == 0 ? 0 : minutes / every;
    // With Never the code runs on with 0 units, so that a counter above the cap can be lowered;
    // one within the cap gets its own value and stamp back.
    if (exit != CapExit::Never && units == 0) return regenerated;
    // Keeps energy above the cap, which RefillEnergy can produce. Without this exit the next test
    // would cut it down to the cap.
    if (exit == CapExit::AtCapOrIdle && counter.value >= cap) return regenerated;
    // Landing exactly on the cap is not over it, so the stamp then moves by whole intervals and
    // keeps the remainder. The sum is 128-bit because a distant stamp can yield a very large
    // number of units.
    if (static_cast<__int128>(counter.value) + units > cap) {
        regenerated.value = cap;
        regenerated.ts = now;
        return regenerated;
    }
    regenerated.value = static_cast<std::int64_t>(static_cast<__int128>(counter.value) + units);
    // Without a float interval the stamp moves by whole minutes; with one it takes the longer way
    // below.
    if (!stampMinutesPerUnit) {
        // The remainder of the interval carries over.
        const std::uint64_t step = static_cast<std::uint64_t>(every) * static_cast<std::uint64_t>(units) * 60u;
        regenerated.ts = Wrap64(counter.ts, static_cast<std::int64_t>(step));
        return regenerated;
    }
    // The stamp moves on the calendar by the float number of minutes, kept to the nearest
    // millisecond, and is read back in whole seconds.
    const float stepMinutes = static_cast<float>(units) * *stampMinutesPerUnit;
    const double milliseconds = static_cast<double>(stepMinutes) * 60000.0;
    // Adding or taking away a half before the cast rounds to the nearest millisecond. Three units
    // of 2.5 minutes are 7.5 minutes, or 450000 milliseconds.
    const __int128 rounded = static_cast<__int128>(milliseconds + (milliseconds >= 0.0 ? 0.5 : -0.5));
    const __int128 stamp = static_cast<__int128>(counter.ts) * 1000 + rounded;
    // Rounds down for stamps before 1970 as well: -1500 milliseconds divides to -1 with a
    // remainder of -500, and the correction makes it -2 seconds.
    const __int128 seconds = stamp / 1000 - (stamp % 1000 < 0 ? 1 : 0);
    regenerated.ts = static_cast<std::int64_t>(seconds);
    return regenerated;
}

// The argument of UpdateNewness: Item1 picks the area and Item2 holds the flags to store there.
struct NewnessArgument {
    MissionAssigner::EventType Item1 = MissionAssigner::EventType::None;
    MissionAssigner::EventFrequency Item2 = MissionAssigner::EventFrequency::None;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("Item1", &NewnessArgument::Item1), json::Member("Item2", &NewnessArgument::Item2)};
    }
};

struct NamedRule {
    std::string_view name;
    ProfileResolver::Rule rule;
};

// The names FindRule knows; a rule left out of this list cannot be reached through ApplyRule.
// BuyCoinsWithGems has two overloads, and the cast selects the one with the signature of a rule.
constexpr std::array k_rules = {
    NamedRule{"HatchEgg", &ProfileResolver::HatchEgg},
    NamedRule{"SpeedUpEgg", &ProfileResolver::SpeedUpEgg},
    NamedRule{"AccelerateEggWithAd", &ProfileResolver::AccelerateEggWithAd},
    NamedRule{"FeedAlien", &ProfileResolver::FeedAlien},
    NamedRule{"LevelUpAlien", &ProfileResolver::LevelUpAlien},
    NamedRule{"UnlockSpecie", &ProfileResolver::UnlockSpecie},
    NamedRule{"AddDNA", &ProfileResolver::AddDNA},
    NamedRule{"AccelerateHatchTimer", &ProfileResolver::AccelerateHatchTimer},
    NamedRule{"SetCurrentSquad", &ProfileResolver::SetCurrentSquad},
    NamedRule{"SetSquadAliens", &ProfileResolver::SetSquadAliens},
    NamedRule{"SetSpecificSquadAliens", &ProfileResolver::SetSpecificSquadAliens},
    NamedRule{"SubstractCurrentLevelLives", &ProfileResolver::SubstractCurrentLevelLives},
    NamedRule{"RefillEnergy", &ProfileResolver::RefillEnergy},
    NamedRule{"BuyCoinsWithGems", static_cast<ProfileResolver::Rule>(&ProfileResolver::BuyCoinsWithGems)},
    NamedRule{"ManagePurchase", &ProfileResolver::ManagePurchase},
    NamedRule{"Continue", &ProfileResolver::Continue},
    NamedRule{"ContinueDailyStreak", &ProfileResolver::ContinueDailyStreak},
    NamedRule{"ReloadRewardedAds", &ProfileResolver::ReloadRewardedAds},
    NamedRule{"FinishTutorial", &ProfileResolver::FinishTutorial},
    NamedRule{"FinishRepeatableTutorial", &ProfileResolver::FinishRepeatableTutorial},
    NamedRule{"FinishAllTutorials", &ProfileResolver::FinishAllTutorials},
    NamedRule{"UpdateNewness", &ProfileResolver::UpdateNewness},
    NamedRule{"DebugMessage", &ProfileResolver::DebugMessage},
};

} // namespace

// Either function may be empty. That shows up when a rule first asks for tables or the device
// time, so a resolver without a clock still serves the rules that need none.
ProfileResolver::ProfileResolver(TablesSource tables, DeviceClock deviceUtcNow)
    : m_tables(std::move(tables)), m_deviceUtcNow(std::move(deviceUtcNow)) {}

// Built once, on first use. The lambdas look up the tables and the controller at each request
// rather than now, so later requests follow whatever those objects then hold.
const ProfileResolver& ProfileResolver::Instance() {
    static const ProfileResolver instance([] { return PropsData::Instance().Tables(); },
                                          [] { return PlayerProgressController::Instance().DeviceUtcNow(); });
    return instance;
}

// A missing source and a source that returns null end in the same error, so callers may use the
// result without a null check.
std::shared_ptr<const GameTables> ProfileResolver::Tables() const {
    std::shared_ptr<const GameTables> tables = m_tables ? m_tables() : nullptr;
    if (!tables) throw TablesError("the profile rules have no game tables");
    return tables;
}

json::DateTime ProfileResolver::DeviceUtcNow() const {
    if (!m_deviceUtcNow) throw std::logic_error("the profile rules have no device clock");
    return m_deviceUtcNow();
}

// The match is exact, including case. An unknown name gives nullptr, which ApplyRule turns into an
// exception.
ProfileResolver::Rule ProfileResolver::FindRule(std::string_view name) {
    for (const NamedRule& entry : k_rules) {
        if (entry.name == name) return entry.rule;
    }
    return nullptr;
}

ProfileResolverResponse ProfileResolver::ApplyRule(std::string_view name, ProfileData& live, std::string_view argument,
                                                   std::int64_t now, std::string_view event,
                                                   const Enqueue& enqueue) const {
    const Rule rule = FindRule(name);
    if (rule == nullptr) throw std::invalid_argument("no profile rule named " + std::string(name));
    // On a copy: a rule that fails half-way must not leave half its change behind.
    ProfileData working = live;
    ProfileResolverResponse response = (this->*rule)(working, argument, now, event);
    // The checksum must be taken before the move below, which leaves `working` without its
    // content.
    std::string hash = GenerateMD5(working);
    // Reached for a KO result too, so a change made by a refusing rule is kept.
    // SubstractCurrentLevelLives relies on this for its energy stamp.
    live = std::move(working);
    // Queued after the live profile has been replaced and whatever the result was, with the
    // checksum of the new state. An empty function skips the step.
    if (enqueue) enqueue({std::string(name), std::string(argument), now, std::string(event), std::move(hash)});
    return response;
}

// ----- Creatures, eggs, nests and squads ------------------------------------------------

ProfileResolverResponse ProfileResolver::HatchEgg(ProfileData& profile, std::string_view argument, std::int64_t now,
                                                  std::string_view) const {
    // Held for the whole rule, because nestRow below points into these tables.
    const auto tables = Tables();
    const auto nestId = ReadArgument<std::string>(argument, "HatchEgg");
    NestData& nest = RequireEntry(profile.Nests, nestId, "nest " + json::Echo(nestId, "with a name"));
    // The egg opens once HatchTime - now is 0 or less: at the hatch second itself it is ready, and
    // one second earlier the answer is KO.
    if (nest.hatchingEgg.empty() || Wrap64(nest.HatchTime, -now) >= 1) return Answer(profile, Result::KO);

    // A copy, since the nest's own text is cleared before the event at the end needs the name.
    const std::string specieName = nest.hatchingEgg;
    const auto specie = tables->Catalogue.GetSpecie(specieName);
    const NestInfo* nestRow = tables->Nests->FindValue(nestId);
    if (nestRow == nullptr) throw TablesError("the Nests table has no nest " + json::Echo(nestId, "with a name"));
    const std::optional<int> stars = ParseInt32(specie->Stars);
    if (!stars)
        throw TablesError("the stars of species " + json::Echo(specieName, "with a name") + " are not a whole number");

    auto& deck = Require(profile.SpeciesDeck, "species deck");
    // A species that UnlockSpecie placed in the deck at level -1 counts as owned here too, so its
    // egg gives duplicate loot.
    const bool duplicated = deck.contains(specieName);
    if (duplicated) {
        AddDuplicatedAlienLoot(profile, specieName);
    } else {
        deck.insert_or_assign(specieName, 0);
        // Deck and progress get their entries together; FeedAlien throws for a species that is in
        // the deck but has no progress.
        Require(profile.SpeciesProgressDeck, "species progress").insert_or_assign(specieName, SpecieProgress{});
    }

    EnrichedEgg egg;
    egg.Alien = specieName;
    egg.Duplicated = duplicated;
    egg.Stars = *stars;
    egg.Rarity = EggRarity::Rare; // a nest's egg has no rarity of its own
    Events es;
    MissionRules::onMission(OnOpenEggEvent(egg), profile, es);

    // The loot and mission steps were given the whole profile, so the nest is looked up again
    // instead of using the earlier reference.
    NestData& emptied = *profile.Nests->FindValue(nestId);
    emptied.hatchingEgg.clear();
    emptied.HatchTime = 0;
    // A nest with a gem price serves for one egg and locks again; one without a price stays open.
    if (nestRow->GemsPrice > 0) emptied.Unlocked = false;
    es.push_back(ProfileHelpers::StringifyEvent(analytics::AlienReceivedEventFor(specieName, *specie, duplicated)));
    return Answer(profile, Result::OK, std::move(es));
}

ProfileResolverResponse ProfileResolver::SpeedUpEgg(ProfileData& profile, std::string_view argument, std::int64_t now,
                                                    std::string_view) const {
    const auto tables = Tables();
    const auto nestId = ReadArgument<std::string>(argument, "SpeedUpEgg");
    NestData& nest = RequireEntry(profile.Nests, nestId, "nest " + json::Echo(nestId, "with a name"));
    if (nest.hatchingEgg.empty()) return Answer(profile, Result::KO);
    const auto specie = tables->Catalogue.GetSpecie(nest.hatchingEgg);
    // The element is checked but has no part in the price. A species row without a readable one
    // stops the rule before any gems are taken.
    if (!ParseElement(specie->ElementType)) {
        throw TablesError("species " + json::Echo(nest.hatchingEgg, "with a name") +
                          " has no element: " + json::Echo(specie->ElementType, "a text"));
    }
    // A rate of 0 or below has no price; a hatch time already passed costs nothing rather
    // than paying the player.
    if (!(tables->Gameplay.GetFloat("k_secondsPerGem") > 0.0f)) return Answer(profile, Result::KO);
    // AmountOfGemsToSkip goes below zero when the hatch time has passed, and subtracting that
    // would add gems.
    const int cost = std::max(0, AmountOfGemsToSkip(now, nest.HatchTime));
    if (profile.Gems < cost) return Answer(profile, Result::KO);
    profile.Gems = Sub32(profile.Gems, cost);
    // HatchEgg called with the same `now` then sees a difference of 0 and opens the egg.
    nest.HatchTime = now;
    return Answer(profile, Result::OK);
}

ProfileResolverResponse ProfileResolver::AccelerateEggWithAd(ProfileData& profile, std::string_view argument,
                                                             std::int64_t, std::string_view) const {
    const auto tables = Tables();
    const auto nestId = ReadArgument<std::string>(argument, "AccelerateEggWithAd");
    // Despite the field's name, the entry counts adverts still available and goes down by one for
    // each use. A missing record, a missing entry and a count of 0 give the same KO, before the
    // nest is looked up.
    int* allowance = profile.RewardedAds ? profile.RewardedAds->RewardedAdsSeen.FindValue(std::string(k_accelerateEggAdvert))
                                         : nullptr;
    if (allowance == nullptr || *allowance <= 0) return Answer(profile, Result::KO);
    NestData& nest = RequireEntry(profile.Nests, nestId, "nest " + json::Echo(nestId, "with a name"));
    if (nest.hatchingEgg.empty()) return Answer(profile, Result::KO);
    const std::int64_t minutes = tables->Gameplay.GetInt("k_AccelerateEggAmountWithAd");
    *allowance = Sub32(*allowance, 1);
    // The new time may lie in the past, which makes the egg ready at once.
    nest.HatchTime = Wrap64(nest.HatchTime, -minutes * 60);
    return Answer(profile, Result::OK);
}

ProfileResolverResponse ProfileResolver::FeedAlien(ProfileData& profile, std::string_view argument, std::int64_t,
                                                   std::string_view) const {
    const auto tables = Tables();
    const auto specieName = ReadArgument<std::string>(argument, "FeedAlien");
    const int* owned = profile.SpeciesDeck ? profile.SpeciesDeck->FindValue(specieName) : nullptr;
    if (owned == nullptr) return Answer(profile, Result::KO);
    const int level = *owned;
    // A row of UpgradeCosts holds the price of reaching its level, so level 4 is paid for from row
    // 5. A species waiting at level -1 uses row 0.
    const UpgradeInfo* next = tables->UpgradeCosts->FindValue(Add32(level, 1));
    if (next == nullptr) throw TablesError("UpgradeCosts has no level " + std::to_string(Add32(level, 1)));
    const int foodForLevel = next->Gold;
    const int blocks = tables->Gameplay.GetInt("k_blocksOfFood");
    // One feeding costs an even part of the level, rounded down. A price of 1005 in 10 blocks
    // makes bites of 100, so ten bites reach 1000 and the eleventh completes the level. A block
    // count of 0 gives a free bite instead of a division by zero.
    const int bite = blocks == 0 ? 0 : Div32(foodForLevel, blocks);
    if (profile.Food < bite) return Answer(profile, Result::KO);

    SpecieProgress& progress = RequireEntry(profile.SpeciesProgressDeck, specieName,
                                            "progress of " + json::Echo(specieName, "a species with a name"));
    profile.Food = Sub32(profile.Food, bite);
    progress.Stomach = Add32(progress.Stomach, bite);
    Events es;
    if (progress.Stomach >= foodForLevel) {
        MissionRules::onMission(OnLevelUpEvent(), profile, es);
        // The mission step runs before the new level is stored, so mission rules see the deck with
        // the old one.
        profile.SpeciesDeck->insert_or_assign(specieName, Add32(level, 1));
        profile.SpeciesProgressDeck->FindValue(specieName)->Stomach = 0; // food beyond the level is not kept
    }
    logging::Console::WriteLine("Resolver Food: " + std::to_string(profile.Food) + " | " + GenerateMD5(profile));
    const auto specie = tables->Catalogue.GetSpecie(specieName);
    // The level is read from the deck again because it may have just gone up; the event reports
    // the level after the bite.
    es.push_back(ProfileHelpers::StringifyEvent(analytics::AlienFeededEventFor(
        specieName, *profile.SpeciesDeck->FindValue(specieName), *specie, GetPlayerLevel(profile))));
    return Answer(profile, Result::OK, std::move(es));
}

// Buys a whole level at once with essence of the species' element and food. What FeedAlien has
// gathered in Stomach is neither used nor cleared.
ProfileResolverResponse ProfileResolver::LevelUpAlien(ProfileData& profile, std::string_view argument, std::int64_t,
                                                      std::string_view) const {
    const auto tables = Tables();
    const auto specieName = ReadArgument<std::string>(argument, "LevelUpAlien");
    int* level = profile.SpeciesDeck ? profile.SpeciesDeck->FindValue(specieName) : nullptr;
    // A species not owned and a level with no further row both answer KO here, whereas FeedAlien
    // throws for the missing row.
    const UpgradeInfo* next = level ? tables->UpgradeCosts->FindValue(Add32(*level, 1)) : nullptr;
    if (next == nullptr) return Answer(profile, Result::KO);
    const std::string element = tables->Catalogue.GetSpecie(specieName)->ElementType;
    int& essence =
        RequireEntry(profile.EssenceCollected, element, "essences of " + json::Echo(element, "an element with a name"));
    // Both prices are checked before either is taken, so a refusal leaves the profile as it was.
    if (essence < next->OrbsNeeded || profile.Food < next->Gold) return Answer(profile, Result::KO);
    *level = Add32(*level, 1);
    essence = Sub32(essence, next->OrbsNeeded);
    profile.Food = Sub32(profile.Food, next->Gold);
    return Answer(profile, Result::OK);
}

ProfileResolverResponse ProfileResolver::UnlockSpecie(ProfileData& profile, std::string_view argument, std::int64_t now,
                                                      std::string_view) const {
    const auto names = ReadArgument<std::vector<std::string>>(argument, "UnlockSpecie");
    auto& deck = Require(profile.SpeciesDeck, "species deck");
    auto& progress = Require(profile.SpeciesProgressDeck, "species progress");
    auto& available = Require(profile.AvailableSpecies, "available species");
    auto& timers = Require(profile.EggHatchesAt, "hatch timers");
    for (const std::string& name : names) {
        const auto offered = std::find(available.begin(), available.end(), name);
        // Names already owned or not on offer are passed over without an error. A name given twice
        // is skipped the second time, because the first pass put it in the deck.
        if (deck.contains(name) || offered == available.end()) continue;
        // Names earlier in the list have been changed by now. Under ApplyRule the exception
        // discards the working copy and those changes with it.
        if (timers.contains(name))
            throw ProfileError("species " + json::Echo(name, "with a name") + " already has a hatch timer");
        // Level -1 marks a species that is unlocked but has yet to hatch; HatchEgg starts a new
        // species at 0 instead.
        deck.insert_or_assign(name, -1);
        progress.insert_or_assign(name, SpecieProgress{});
        // Erasing makes iterators into the list invalid, so the position is searched afresh for
        // each name.
        available.erase(offered);
        // A LastSkip of 0 stands for never skipped, and AccelerateTimer tests for it.
        timers.insert(name, SkippableTimer{Wrap64(now, k_timeToHatchSeconds), 0});
    }
    return Answer(profile, Result::NA);
}

ProfileResolverResponse ProfileResolver::AccelerateHatchTimer(ProfileData& profile, std::string_view argument,
                                                              std::int64_t now, std::string_view) const {
    const auto specieName = ReadArgument<std::string>(argument, "AccelerateHatchTimer");
    SkippableTimer& timer = RequireEntry(profile.EggHatchesAt, specieName,
                                         "hatch timer of " + json::Echo(specieName, "a species with a name"));
    timer = AccelerateTimer(timer, k_hatchAccelerateByMinutes, now);
    // The answer is NA whether or not AccelerateTimer moved the timer, so a caller has to look at
    // the timer to find out.
    return Answer(profile, Result::NA);
}

ProfileResolverResponse ProfileResolver::AddDNA(ProfileData& profile, std::string_view argument, std::int64_t,
                                                std::string_view) const {
    const auto amounts = ReadArgument<json::OrderedMap<board::ElementType, int>>(argument, "AddDNA");
    if (profile.EssenceCollected) {
        for (const auto& [element, amount] : amounts) {
            // An element without an entry in the profile is skipped, not created, and a profile
            // with no essence map stays as it is.
            if (int* essence = profile.EssenceCollected->FindValue(PropsData::ElementName(element))) {
                *essence = Add32(*essence, amount);
            }
        }
    }
    return Answer(profile, Result::NA);
}

ProfileResolverResponse ProfileResolver::SetCurrentSquad(ProfileData& profile, std::string_view argument, std::int64_t,
                                                         std::string_view) const {
    // This number is the key under which SetSquadAliens stores its slots.
    profile.CurrentSquad = NumberArgument(argument, "SetCurrentSquad");
    return Answer(profile, Result::NA);
}

ProfileResolverResponse ProfileResolver::SetSquadAliens(ProfileData& profile, std::string_view argument, std::int64_t,
                                                        std::string_view) const {
    auto slots = ReadArgument<json::OrderedMap<int, std::string>>(argument, "SetSquadAliens");
    // The squad is replaced as a whole: a slot absent from the argument is absent afterwards. A
    // squad not stored before is added.
    Require(profile.Squads, "squads").insert_or_assign(profile.CurrentSquad, std::move(slots));
    return Answer(profile, Result::NA);
}

ProfileResolverResponse ProfileResolver::SetSpecificSquadAliens(ProfileData& profile, std::string_view argument,
                                                                std::int64_t, std::string_view) const {
    auto squads = ReadArgument<json::OrderedMap<int, json::OrderedMap<int, std::string>>>(argument, "SetSpecificSquadAliens");
    if (squads.empty()) throw std::invalid_argument("SetSpecificSquadAliens: no squad in the argument");
    auto& [squad, slots] = *squads.begin(); // further entries are ignored
    // Takes the squad number from the argument and leaves CurrentSquad alone.
    Require(profile.Squads, "squads").insert_or_assign(squad, std::move(slots));
    return Answer(profile, Result::NA);
}

ProfileData& ProfileResolver::AddDuplicatedAlienLoot(ProfileData& profile, std::string_view specieName) const {
    const auto tables = Tables();
    const auto specie = tables->Catalogue.GetSpecie(specieName);
    const std::optional<board::ElementType> element = ParseElement(specie->ElementType);
    // Eggs is keyed by element first and species second. An unreadable element, an element without
    // eggs and a species without an egg all lead to the one error below.
    const auto* eggsOfElement = element ? tables->Eggs.FindValue(*element) : nullptr;
    const EggInfo* egg = eggsOfElement ? eggsOfElement->FindValue(std::string(specieName)) : nullptr;
    if (egg == nullptr)
        throw TablesError("the Eggs table has no egg of species " + json::Echo(specieName, "with a name"));
    // The loot names resources by text, and AddToResourceByName finds the matching counter for
    // each.
    for (const auto& [resource, amount] : egg->LootForDuplicatedCreature) {
        AddToResourceByName(profile, resource, amount, specieName);
    }
    return profile;
}

ProfileData& ProfileResolver::AddDuplicated_2_0(ProfileData& profile, std::string_view) const { return profile; }

ProfileData& ProfileResolver::AddToResourceByName(ProfileData& profile, std::string_view resourceName, int amount,
                                                  std::string_view specieName) const {
    static constexpr std::array<std::string_view, 5> k_elements = {"Fire", "Water", "Plant", "Light", "Shadow"};
    if (resourceName == "Gems") {
        profile.Gems = Add32(profile.Gems, amount);
        return profile;
    }
    if (resourceName == "Food") {
        profile.Food = Add32(profile.Food, amount);
        return profile;
    }
    // Other names are an element followed by a suffix: "FireEssence" splits into "Fire" and
    // "Essence" and adds to the Fire entry of the essences. A name or suffix not handled here
    // leaves the profile unchanged without an error.
    for (const std::string_view element : k_elements) {
        if (!resourceName.starts_with(element)) continue;
        const std::string_view suffix = resourceName.substr(element.size());
        if (suffix == "Essence") {
            int& essence = RequireEntry(profile.EssenceCollected, std::string(element), "essences of " + std::string(element));
            essence = Add32(essence, amount);
        } else if (suffix == "VovorIvar") {
            // The element in the name is not compared with the species' own.
            SpecieProgress& progress = RequireEntry(profile.SpeciesProgressDeck, std::string(specieName),
                                                    "progress of " + std::string(specieName));
            // Coins are added while the count is below the number of DadudErivi rows, the table in
            // which CalculateAlienPower looks such a count up.
            const auto rows = static_cast<std::int64_t>(Tables()->DadudErivi->size());
            if (progress.MagicVovorIvar < rows) progress.MagicVovorIvar = Add32(progress.MagicVovorIvar, amount);
        }
        return profile;
    }
    return profile;
}

// Rounds up, so a started gem is paid in full: at 60 seconds per gem, 3601 seconds left cost 61.
// An end time in the past can give a negative count, which the caller has to deal with.
int ProfileResolver::AmountOfGemsToSkip(std::int64_t now, std::int64_t endTime) const {
    const float secondsPerGem = Tables()->Gameplay.GetFloat("k_secondsPerGem");
    // Written as a negated comparison so that NaN is refused along with 0 and negative rates.
    if (!(secondsPerGem > 0.0f)) throw TablesError("Gameplay parameter k_secondsPerGem is not above 0");
    const auto remaining = static_cast<float>(Wrap64(endTime, -now));
    return TruncateSaturated(std::ceil(remaining / secondsPerGem));
}

SkippableTimer ProfileResolver::AccelerateTimer(const SkippableTimer& timer, int minutes, std::int64_t now) {
    const std::int64_t seconds = static_cast<std::int64_t>(minutes) * 60;
    // Whole minutes are compared: 3599 seconds since the last skip are 59 minutes and count as
    // recent, while 3600 seconds do not.
    const bool skippedRecently =
        timer.LastSkip != 0 && Distance(timer.LastSkip, now) / 60 < static_cast<std::uint64_t>(k_accelerateEveryMinutes);
    if (skippedRecently && Wrap64(now, -timer.EndTime) > seconds) return timer;
    return SkippableTimer{Wrap64(timer.EndTime, -seconds), now};
}

// Of the unlocked nests without an egg, the one with the highest Priority wins, and the stable
// sort leaves equal priorities in profile order. Sorting pointers keeps the profile's own order
// untouched. An empty text means there is no such nest.
std::string ProfileResolver::GetEmptyNest(const ProfileData& profile) {
    if (!profile.Nests) return {};
    std::vector<const std::pair<std::string, NestData>*> nests;
    for (const auto& entry : *profile.Nests) nests.push_back(&entry);
    std::stable_sort(nests.begin(), nests.end(),
                     [](const auto* a, const auto* b) { return a->second.Priority > b->second.Priority; });
    for (const auto* nest : nests) {
        if (nest->second.IsAvailable()) return nest->first;
    }
    return {};
}

// The list records the evolution phase, not the level, so two levels within one phase add a single
// entry.
ProfileData& ProfileResolver::SetViewedAlien(ProfileData& profile, std::string_view specieName, int level) const {
    const int phase = Tables()->Catalogue.GetSpecie(specieName)->PhaseForLevel(level);
    auto& viewed = Require(profile.ViewedAliens, "viewed creatures");
    const bool seen = std::any_of(viewed.begin(), viewed.end(), [&](const ViewedAlien& alien) {
        return alien.SpecieName == specieName && alien.EvolutionPhase == phase;
    });
    if (!seen) viewed.push_back(ViewedAlien{std::string(specieName), phase});
    return profile;
}

// ----- Energy, currencies, continues, streak, tutorials and newness ---------------------

GameProperty ProfileResolver::RefreshLives(const ProfileData& profile, std::int64_t now) const {
    const auto tables = Tables();
    // The cap follows the player level through MaxLives, so gaining a level can let a full counter
    // regenerate again.
    return Regenerate(Require(profile.Energy, "energy"), tables->Gameplay.GetInt("k_livesEvery"),
                      ProfileQueries::MaxLives(profile, *tables), now, CapExit::AtCapOrIdle);
}

GameProperty ProfileResolver::RefreshTitanLives(const ProfileData& profile, std::int64_t now) const {
    const GameParameters& gameplay = Tables()->Gameplay;
    // k_titanEnergyEvery is read twice: as a whole number to count the units gained, and as a
    // float to move the stamp.
    return Regenerate(Require(profile.TitanLife, "titan life"), gameplay.GetInt("k_titanEnergyEvery"),
                      gameplay.GetInt("k_maxTitanEnergy"), now, CapExit::Idle, gameplay.GetFloat("k_titanEnergyEvery"));
}

GameProperty ProfileResolver::RefreshFreeChest(const ProfileData& profile, ChestType chest, std::int64_t now) const {
    const GameParameters& gameplay = Tables()->Gameplay;
    if (chest == ChestType::Metal) {
        // Never lowers a stored count as soon as it is above k_MetalChestMaxAccumulation, even
        // before a whole interval has passed.
        return Regenerate(Require(profile.FreeMetalChests, "free metal chests"), gameplay.GetInt("k_MetalChestTimer"),
                          gameplay.GetInt("k_MetalChestMaxAccumulation"), now, CapExit::Never);
    }
    if (chest == ChestType::Diamond) {
        return Regenerate(Require(profile.FreeDiamondChests, "free diamond chests"),
                          gameplay.GetInt("k_DiamondChestTimer"), gameplay.GetInt("k_DiamondChestMaxAccumulation"), now,
                          CapExit::Never);
    }
    throw std::invalid_argument("chests of kind " + std::to_string(static_cast<int>(chest)) + " have no free counter");
}

ProfileResolverResponse ProfileResolver::SubstractCurrentLevelLives(ProfileData& profile, std::string_view,
                                                                    std::int64_t now, std::string_view) const {
    try {
        const RichLevelData& level = Require(profile.CurrentLevel, "current level");
        // A level without a cost and a cost that is no whole number both end in the error on the
        // next line.
        const std::optional<int> cost = level.lifes ? ParseInt32(*level.lifes) : std::nullopt;
        if (!cost) throw ProfileError("the energy cost of the current level is not a whole number");
        const int maxLives = MaxLives(profile);
        GameProperty& energy = Require(profile.Energy, "energy");
        // A full counter starts regenerating from now, also when the level is refused.
        if (energy.value >= maxLives) energy.ts = now;
        // Tested before anything is taken: 4 energy against a cost of 5 is refused, while 5
        // against 5 goes through and leaves 0.
        if (Sub32(energy.value, *cost) < 0) return Answer(profile, Result::KO);
        energy.value = Sub32(energy.value, *cost);
        return Answer(profile, Result::OK,
                      {ProfileHelpers::StringifyEvent(analytics::MatchCreatedEventFor(profile.CurrentLevel))});
    } catch (const std::exception& error) {
        logging::Console::WriteLine(std::string("SubstractCurrentLevelLives: ") + error.what());
        // Logged and thrown on, so ApplyRule drops the working copy. Continue handles its failures
        // differently and answers KO.
        throw;
    }
}

// Adds a full cap of energy to what is left: 3 with a cap of 5 becomes 8. RefreshLives leaves such
// a counter alone until it has dropped below the cap.
ProfileResolverResponse ProfileResolver::RefillEnergy(ProfileData& profile, std::string_view, std::int64_t now,
                                                      std::string_view) const {
    const int cost = Tables()->Gameplay.GetInt("k_RefillEnergyGemsCost");
    if (profile.Gems < cost) return Answer(profile, Result::KO);
    const int maxLives = MaxLives(profile);
    GameProperty& energy = Require(profile.Energy, "energy");
    profile.Gems = Sub32(profile.Gems, cost);
    energy.value = Add32(energy.value, maxLives); // on top of what is there: may exceed the cap
    energy.ts = now;
    return Answer(profile, Result::OK);
}

ProfileResolverResponse ProfileResolver::BuyCoinsWithGems(ProfileData& profile, std::string_view argument, std::int64_t,
                                                          std::string_view) const {
    const int food = NumberArgument(argument, "BuyCoinsWithGems");
    // A negative amount would turn food into gems.
    if (food < 0 || food % k_coinsPerGem != 0) return Answer(profile, Result::KO);
    // 300 food asks for 3 gems. An amount such as 250 has already been refused above, not rounded
    // to a whole gem.
    return Answer(profile, BuyCoinsWithGems(profile, food / k_coinsPerGem, food) ? Result::OK : Result::KO);
}

// The caller sets both amounts, and their ratio is not checked here. When it returns false the
// profile has not been changed.
bool ProfileResolver::BuyCoinsWithGems(ProfileData& profile, int gems, int food) {
    if (gems < 0 || food < 0 || profile.Gems < gems) return false;
    profile.Gems = Sub32(profile.Gems, gems);
    profile.Food = Add32(profile.Food, food);
    return true;
}

ProfileResolverResponse ProfileResolver::ManagePurchase(ProfileData& profile, std::string_view argument, std::int64_t,
                                                        std::string_view) const {
    const auto tables = Tables();
    const auto itemId = ReadArgument<std::string>(argument, "ManagePurchase");
    const Purchases* item = tables->Purchases->FindValue(itemId);
    // An unknown item and too few gems give the same KO, so the answer does not tell which it was.
    if (item == nullptr || profile.Gems < item->currencyAmount) return Answer(profile, Result::KO);
    profile.Gems = Sub32(profile.Gems, item->currencyAmount);
    profile.Food = Add32(profile.Food, item->itemAmount);
    return Answer(profile, Result::OK);
}

// The price is the base times the multiplier raised to the number of continues, with the power cut
// to a whole number first. A base of 10 and a multiplier of 1.5 give 10 at first, and 30 after
// three continues, since 3.375 becomes 3.
std::int64_t ProfileResolver::GetGemsToContinue(const ProfileData& profile) const {
    const GameParameters& gameplay = Tables()->Gameplay;
    const int base = gameplay.GetInt("k_continueBaseGems");
    const float multiplier = gameplay.GetFloat("k_continueMultiplier");
    const int continues = Require(profile.CurrentLevel, "current level").continues;
    constexpr std::int64_t k_max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t k_min = std::numeric_limits<std::int64_t>::min();
    const double growth = std::pow(static_cast<double>(multiplier), static_cast<double>(continues));
    // Converting a double outside the 64-bit range is undefined, so the power is tested before the
    // cast. The constant is 2^63, the first value too large.
    if (std::isnan(growth) || growth >= 9223372036854775808.0) return k_max;
    // -2^63 itself still fits, hence the strict comparison on this side.
    if (growth < -9223372036854775808.0) return k_min;
    // The product of the base and a 64-bit power can pass 64 bits, so it is formed in 128 and
    // clamped afterwards.
    const __int128 cost = static_cast<__int128>(base) * static_cast<std::int64_t>(growth);
    if (cost > k_max) return k_max;
    if (cost < k_min) return k_min;
    return static_cast<std::int64_t>(cost);
}

ProfileResolverResponse ProfileResolver::Continue(ProfileData& profile, std::string_view, std::int64_t,
                                                  std::string_view) const {
    try {
        const std::int64_t cost = GetGemsToContinue(profile);
        // A price beyond the 32-bit gem counter can never be paid.
        if (cost > std::numeric_limits<int>::max() || cost < std::numeric_limits<int>::min() || profile.Gems < cost) {
            return Answer(profile, Result::KO, {}, MetaObject("reason", json::Value("out of gems")));
        }
        // CurrentLevel is present at this point, since GetGemsToContinue throws without it.
        RichLevelData& level = *profile.CurrentLevel;
        profile.Gems = Sub32(profile.Gems, cost);
        // The count feeds GetGemsToContinue, so this step sets the price of the next continue.
        level.continues = Add32(level.continues, 1);
        // The price goes out as text, while ContinueDailyStreak sends its day as a number.
        return Answer(profile, Result::OK, {}, MetaObject("gems", json::Value(std::to_string(cost))));
    } catch (const std::exception& error) {
        logging::Console::WriteLine(std::string("Continue: ") + error.what());
        // A missing level or parameter becomes a refusal here, so ApplyRule goes on to publish and
        // queue it like any other KO.
        return Answer(profile, Result::KO, {}, MetaObject("reason", json::Value("unknown")));
    }
}

// Only reads; RefreshDailyRewards makes the same test and resets the progress. The gap has no
// direction, so a stamp two days ahead of `now` counts as lost too.
bool ProfileResolver::CheckDailyRewardStreakLost(const ProfileData& profile, std::int64_t now) {
    const DailyRewardsProgress& progress = Require(profile.DailyRewardsProgress, "daily rewards progress");
    return Distance(progress.LastRewardTs, now) >= k_timeToLoseStreakInSeconds;
}

DailyRewardsProgress& ProfileResolver::RefreshDailyRewards(ProfileData& profile, std::int64_t now) {
    DailyRewardsProgress& progress = Require(profile.DailyRewardsProgress, "daily rewards progress");
    // Day 7 and beyond ends the first-week flag even while the streak holds, so this comes before
    // the early return.
    if (progress.LastDayRewarded > 6) profile.IsInFirst7days = false;
    if (Distance(progress.LastRewardTs, now) < k_timeToLoseStreakInSeconds) return progress;
    // The gap is now one day, below the limit, so a second call at the same time returns early and
    // does not reset a streak that a bought continue has just saved.
    progress.LastRewardTs = Wrap64(now, -k_oneDayInSeconds); // as if the last reward had been yesterday
    // A bought continue keeps the day and the number of continues, and with it the higher price of
    // the next one.
    if (!progress.ContinuePurchased) {
        progress.StreakContinues = 0;
        progress.LastDayRewarded = 0;
        profile.IsInFirst7days = false;
    }
    // A purchase covers a single gap; the next lost streak needs another.
    progress.ContinuePurchased = false;
    return progress;
}

// The price grows by the base with each continue: a base of 10 gives 10, then 20, then 30. It
// starts over when RefreshDailyRewards resets the count.
int ProfileResolver::NextStreakContinueCost(const ProfileData& profile) const {
    const int base = Tables()->Gameplay.GetInt("k_continueBaseGems");
    const DailyRewardsProgress& progress = Require(profile.DailyRewardsProgress, "daily rewards progress");
    return Mul32(base, Add32(progress.StreakContinues, 1));
}

ProfileResolverResponse ProfileResolver::ContinueDailyStreak(ProfileData& profile, std::string_view, std::int64_t,
                                                             std::string_view) const {
    const int cost = NextStreakContinueCost(profile);
    if (profile.Gems < cost) return Answer(profile, Result::KO);
    // NextStreakContinueCost has already thrown if the progress record is absent.
    DailyRewardsProgress& progress = *profile.DailyRewardsProgress;
    profile.Gems = Sub32(profile.Gems, cost);
    progress.StreakContinues = Add32(progress.StreakContinues, 1);
    // RefreshDailyRewards reads this flag at the next lost streak and clears it.
    progress.ContinuePurchased = true;
    return Answer(profile, Result::OK, {}, MetaObject("day", json::Value(Add32(progress.LastDayRewarded, 1))));
}

ProfileResolverResponse ProfileResolver::ReloadRewardedAds(ProfileData& profile, std::string_view, std::int64_t,
                                                           std::string_view) const {
    // The reload time is measured against the device clock, not against the `now` that ApplyRule
    // hands to rules.
    const json::DateTime now = DeviceUtcNow();
    data::RewardedAds& ads = Require(profile.RewardedAds, "rewarded adverts");
    // Due from the reload time itself onward. The whole record is replaced, so adverts left from
    // the old period are not carried over, and an early call changes nothing yet still answers OK.
    if (now.UtcTicks() >= ads.RewardedAdsReloadTime.UtcTicks()) ads = RewardedAds::Create(now, Tables()->Gameplay);
    return Answer(profile, Result::OK);
}

ProfileResolverResponse ProfileResolver::FinishTutorial(ProfileData& profile, std::string_view argument, std::int64_t,
                                                        std::string_view) const {
    const auto name = ReadArgument<std::string>(argument, "FinishTutorial");
    Require(profile.FinishedNewTutorials, "finished tutorials").push_back(name); // listed again when repeated
    Events es;
    // Not every tutorial has an event; without one the name is still recorded.
    if (const auto event = analytics::TutorialFinishedEvent(name)) es.push_back(ProfileHelpers::StringifyEvent(*event));
    return Answer(profile, Result::NA, std::move(es));
}

ProfileResolverResponse ProfileResolver::FinishRepeatableTutorial(ProfileData& profile, std::string_view argument,
                                                                  std::int64_t, std::string_view) const {
    const auto name = ReadArgument<std::string>(argument, "FinishRepeatableTutorial");
    int& times = Require(profile.RepeatableTutorials, "repeatable tutorials")[name];
    // Finishes are counted per name here, where FinishTutorial lists the name once more each time.
    times = Add32(times, 1);
    return Answer(profile, Result::NA);
}

ProfileResolverResponse ProfileResolver::FinishAllTutorials(ProfileData& profile, std::string_view, std::int64_t,
                                                            std::string_view) const {
    // Sets the flag alone; the list of finished tutorials is not filled in.
    profile.AllNewTutorialsFinished = true;
    return Answer(profile, Result::NA);
}

ProfileResolverResponse ProfileResolver::UpdateNewness(ProfileData& profile, std::string_view argument, std::int64_t,
                                                       std::string_view) const {
    using Type = MissionAssigner::EventType;
    const auto pair = ReadArgument<NewnessArgument>(argument, "UpdateNewness");
    // No area is touched and the flags record need not exist, yet the answer is OK.
    if (pair.Item1 == Type::None) return Answer(profile, Result::OK);
    NewnessEvent* area = nullptr;
    // The four areas sit in one record, which must be present. Any other event type throws, so a
    // new area needs a case here.
    switch (pair.Item1) {
    case Type::Mission: area = &Require(profile.NewNewnessEventStruct, "new-content flags").Missions; break;
    case Type::Titan: area = &Require(profile.NewNewnessEventStruct, "new-content flags").Titans; break;
    case Type::Quest: area = &Require(profile.NewNewnessEventStruct, "new-content flags").Quests; break;
    case Type::SpecialQuest: area = &Require(profile.NewNewnessEventStruct, "new-content flags").SpecialQuest; break;
    default:
        throw std::out_of_range("UpdateNewness: no area for event type " + std::to_string(static_cast<int>(pair.Item1)));
    }
    area->Event = pair.Item2; // replaces the flags the area had
    return Answer(profile, Result::OK);
}

// Changes nothing, but through ApplyRule the call is still hashed and queued like the others.
ProfileResolverResponse ProfileResolver::DebugMessage(ProfileData& profile, std::string_view, std::int64_t,
                                                      std::string_view) const {
    return Answer(profile, Result::NA);
}

// ----- Checksum, queries and loot helpers -----------------------------------------------

std::string ProfileResolver::GenerateMD5(const ProfileData& profile) { return ProfileChecksum::Generate(profile); }

// The pointer returned by Tables() lives until the end of this expression, which keeps the tables
// alive during the query.
int ProfileResolver::GetPlayerLevel(const ProfileData& profile) const {
    return ProfileQueries::GetPlayerLevel(profile, *Tables());
}

int ProfileResolver::MaxLives(const ProfileData& profile) const { return ProfileQueries::MaxLives(profile, *Tables()); }

int ProfileResolver::ResolveRandom(std::string_view text, RandomSource& random) {
    return ProfileHelpers::ResolveRandom(text, random);
}

int ProfileResolver::ResolvePercentage(std::string_view text, RandomSource& random) {
    return ProfileHelpers::ResolvePercentage(text, random);
}

json::OrderedMap<std::string, std::string> ProfileResolver::ConvertValue(
    const json::OrderedMap<std::string, std::string>& values, RandomSource& random) {
    json::OrderedMap<std::string, std::string> resolved;
    // Each rule takes one draw, so the order of the entries decides which draw a key gets. One
    // unreadable rule throws, and no partial result is returned.
    for (const auto& [key, rule] : values) resolved.insert_or_assign(key, std::to_string(ResolveRandom(rule, random)));
    return resolved;
}

std::vector<std::string> ProfileResolver::GenerateColorBag(const std::optional<json::OrderedMap<std::string, int>>& weights,
                                                           int bagSize, RandomSource& random) {
    // Stands in when no weights are given. A table that is given but empty is used as it is.
    static const json::OrderedMap<std::string, int> k_evenWeights = {{"r", 1}, {"g", 1}, {"b", 1}, {"y", 1}, {"p", 1}};
    const auto& table = weights ? *weights : k_evenWeights;
    int total = 0;
    for (const auto& [color, weight] : table) total = Add32(total, weight);
    std::vector<std::pair<double, std::string>> shares;
    for (const auto& [color, weight] : table) {
        // Shares are parts of the total: weights of 1 and 3 give 0.25 and 0.75.
        shares.emplace_back(static_cast<double>(weight) / static_cast<double>(total), color);
    }
    std::vector<std::string> bag;
    // Each place in the bag is drawn independently with the same shares, so a colour's weight sets
    // its chance and not how often it can appear. A size of 0 or below gives an empty bag.
    for (int i = 0; i < bagSize; ++i) {
        const double draw = random.NextDouble();
        double reached = 0.0;
        for (const auto& [share, color] : shares) {
            reached += share;
            // The running sum picks the first colour whose end lies above the draw. With shares of
            // 0.25 and 0.75, a draw of 0.2 takes the first colour, and 0.25 already takes the
            // second.
            if (reached > draw) {
                bag.push_back(color);
                break;
            }
        }
    }
    return bag;
}

} // namespace data
