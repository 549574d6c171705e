#pragma once

#include "data/ChestKinds.h"
#include "data/GameProperty.h"
#include "data/ProfileResolverResponse.h"
#include "json/DateTime.h"
#include "json/OrderedMap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

struct DailyRewardsProgress;
struct GameTables;
struct ProfileData;
struct SkippableTimer;
class RandomSource;

// The profile rules shared by the client and the development backend. A rule takes
// (profile, argument, now, event): the argument is the JSON text of the caller's value (a
// number as its digits, a text as a JSON string literal, a map as an object), `now` the
// server time in Unix seconds and `event` an analytics event text that no rule reads. A
// rule changes the profile in place and answers it in the response; a refusal (KO)
// changes nothing, except where a rule says so. A missing profile member or table row the
// rule needs throws ProfileError or TablesError, and an argument of the wrong shape
// std::invalid_argument: ApplyRule runs rules on a copy, so that such a rule leaves the
// live profile as it was.
//
// The resolver holds no state of its own; it reads the game tables and the device's UTC
// clock through the sources it is given.
class ProfileResolver {
public:
    using TablesSource = std::function<std::shared_ptr<const GameTables>()>;
    using DeviceClock = std::function<json::DateTime()>; // the device's current UTC time

    using Rule = ProfileResolverResponse (ProfileResolver::*)(ProfileData& profile, std::string_view argument,
                                                              std::int64_t now, std::string_view event) const;

    // One applied command as the command queue sends it.
    struct AppliedCommand {
        std::string Command;   // the rule's name
        std::string Arguments; // the argument JSON text
        std::int64_t ts = 0;   // server time, Unix seconds
        std::string Event;
        std::string Hash;      // the checksum of the profile the rule left
    };
    using Enqueue = std::function<void(AppliedCommand)>;

    ProfileResolver(TablesSource tables, DeviceClock deviceUtcNow);

    // The resolver of the run: the current game tables and the profile holder's device clock.
    static const ProfileResolver& Instance();

    // The rule of a command name; null when the name has none.
    static Rule FindRule(std::string_view name);

    // Applies a command: runs the named rule on a copy of `live`; unless it throws, the copy
    // becomes `live` (whatever the result: a KO rule may still have changed it, as the
    // server's does), and the command is handed to `enqueue` with the checksum of the new
    // profile. A rule that throws leaves `live` untouched, enqueues nothing and the error
    // reaches the caller. Throws std::invalid_argument for a name without a rule.
    ProfileResolverResponse ApplyRule(std::string_view name, ProfileData& live, std::string_view argument,
                                      std::int64_t now, std::string_view event, const Enqueue& enqueue) const;

    // ----- Creatures, eggs, nests and squads -------------------------------------------
    ProfileResolverResponse HatchEgg(ProfileData& profile, std::string_view nestId, std::int64_t now,
                                     std::string_view event) const;
    ProfileResolverResponse SpeedUpEgg(ProfileData& profile, std::string_view nestId, std::int64_t now,
                                       std::string_view event) const;
    ProfileResolverResponse AccelerateEggWithAd(ProfileData& profile, std::string_view nestId, std::int64_t now,
                                                std::string_view event) const;
    ProfileResolverResponse FeedAlien(ProfileData& profile, std::string_view specieName, std::int64_t now,
                                      std::string_view event) const;
    ProfileResolverResponse LevelUpAlien(ProfileData& profile, std::string_view specieName, std::int64_t now,
                                         std::string_view event) const;
    ProfileResolverResponse UnlockSpecie(ProfileData& profile, std::string_view specieNames, std::int64_t now,
                                         std::string_view event) const;
    ProfileResolverResponse AccelerateHatchTimer(ProfileData& profile, std::string_view specieName, std::int64_t now,
                                                 std::string_view event) const;
    ProfileResolverResponse AddDNA(ProfileData& profile, std::string_view amounts, std::int64_t now,
                                   std::string_view event) const;
    ProfileResolverResponse SetCurrentSquad(ProfileData& profile, std::string_view squad, std::int64_t now,
                                            std::string_view event) const;
    ProfileResolverResponse SetSquadAliens(ProfileData& profile, std::string_view slots, std::int64_t now,
                                           std::string_view event) const;
    ProfileResolverResponse SetSpecificSquadAliens(ProfileData& profile, std::string_view squads, std::int64_t now,
                                                   std::string_view event) const;

    // The duplicate loot of a species already owned, from its egg's table row.
    ProfileData& AddDuplicatedAlienLoot(ProfileData& profile, std::string_view specieName) const;
    // The newer duplicate rule, switched off: changes nothing.
    ProfileData& AddDuplicated_2_0(ProfileData& profile, std::string_view specieName) const;
    // Adds `amount` of a resource named "Gems", "Food", "<Element>Essence" or
    // "<Element>VovorIvar" (bonus coins of `specieName`, while below the DadudErivi row
    // count); any other name changes nothing.
    ProfileData& AddToResourceByName(ProfileData& profile, std::string_view resourceName, int amount,
                                     std::string_view specieName) const;
    // Gems to finish a timer now: ceil((end - now) / k_secondsPerGem) in 32-bit floats,
    // saturating; negative once the end has passed. Throws TablesError when k_secondsPerGem
    // is not above 0.
    int AmountOfGemsToSkip(std::int64_t now, std::int64_t endTime) const;
    // A hatch timer moved `minutes` earlier and stamped as skipped at `now`, unless it was
    // skipped less than an hour ago and ended more than `minutes` ago.
    static SkippableTimer AccelerateTimer(const SkippableTimer& timer, int minutes, std::int64_t now);
    // The id of the available nest of highest priority (ties in the profile's order); empty
    // when none is.
    static std::string GetEmptyNest(const ProfileData& profile);
    // Records that the index showed the species at the evolution phase of `level`.
    ProfileData& SetViewedAlien(ProfileData& profile, std::string_view specieName, int level) const;

    // ----- Energy, currencies, continues, streak, tutorials and newness ----------------
    // Regenerated counters up to `now`; the profile is not changed.
    GameProperty RefreshLives(const ProfileData& profile, std::int64_t now) const;
    GameProperty RefreshTitanLives(const ProfileData& profile, std::int64_t now) const;
    // Throws std::invalid_argument for ThreeStars, which has no counter.
    GameProperty RefreshFreeChest(const ProfileData& profile, ChestType chest, std::int64_t now) const;

    ProfileResolverResponse SubstractCurrentLevelLives(ProfileData& profile, std::string_view ignored,
                                                       std::int64_t now, std::string_view event) const;
    ProfileResolverResponse RefillEnergy(ProfileData& profile, std::string_view ignored, std::int64_t now,
                                         std::string_view event) const;
    ProfileResolverResponse BuyCoinsWithGems(ProfileData& profile, std::string_view food, std::int64_t now,
                                             std::string_view event) const;
    // Pays `gems` for `food`; false, changing nothing, without the gems or for a negative amount.
    static bool BuyCoinsWithGems(ProfileData& profile, int gems, int food);
    ProfileResolverResponse ManagePurchase(ProfileData& profile, std::string_view itemId, std::int64_t now,
                                           std::string_view event) const;
    // The gem price of the next continue of the current level, in 64 bits; the largest
    // 64-bit value when the price does not fit.
    std::int64_t GetGemsToContinue(const ProfileData& profile) const;
    ProfileResolverResponse Continue(ProfileData& profile, std::string_view ignored, std::int64_t now,
                                     std::string_view event) const;
    static bool CheckDailyRewardStreakLost(const ProfileData& profile, std::int64_t now);
    // Changes the profile in place: a lost streak restarts unless a continue was bought.
    static DailyRewardsProgress& RefreshDailyRewards(ProfileData& profile, std::int64_t now);
    int NextStreakContinueCost(const ProfileData& profile) const;
    ProfileResolverResponse ContinueDailyStreak(ProfileData& profile, std::string_view ignored, std::int64_t now,
                                                std::string_view event) const;
    // Reads the device clock, not server time.
    ProfileResolverResponse ReloadRewardedAds(ProfileData& profile, std::string_view ignored, std::int64_t now,
                                              std::string_view event) const;
    ProfileResolverResponse FinishTutorial(ProfileData& profile, std::string_view tutorialName, std::int64_t now,
                                           std::string_view event) const;
    ProfileResolverResponse FinishRepeatableTutorial(ProfileData& profile, std::string_view tutorialName,
                                                     std::int64_t now, std::string_view event) const;
    ProfileResolverResponse FinishAllTutorials(ProfileData& profile, std::string_view ignored, std::int64_t now,
                                               std::string_view event) const;
    // The argument is {"Item1": EventType, "Item2": EventFrequency}. Throws std::out_of_range
    // for an area that is not one of the flags.
    ProfileResolverResponse UpdateNewness(ProfileData& profile, std::string_view pair, std::int64_t now,
                                          std::string_view event) const;
    // Does nothing.
    ProfileResolverResponse DebugMessage(ProfileData& profile, std::string_view text, std::int64_t now,
                                         std::string_view event) const;

    // ----- Checksum, queries and loot helpers ------------------------------------------
    static std::string GenerateMD5(const ProfileData& profile);
    int GetPlayerLevel(const ProfileData& profile) const;
    int MaxLives(const ProfileData& profile) const;

    static int ResolveRandom(std::string_view text, RandomSource& random);
    static int ResolvePercentage(std::string_view text, RandomSource& random);
    // Each value replaced by the decimal text of ResolveRandom of it, in the map's order.
    static json::OrderedMap<std::string, std::string> ConvertValue(const json::OrderedMap<std::string, std::string>& values,
                                                                   RandomSource& random);
    // `bagSize` colours drawn by weight, one draw each (equal weights of "r", "g", "b", "y",
    // "p" without a map); a draw no share covers adds nothing.
    static std::vector<std::string> GenerateColorBag(const std::optional<json::OrderedMap<std::string, int>>& weights,
                                                     int bagSize, RandomSource& random);

private:
    std::shared_ptr<const GameTables> Tables() const;
    json::DateTime DeviceUtcNow() const;

    TablesSource m_tables;
    DeviceClock m_deviceUtcNow;
};

} // namespace data
