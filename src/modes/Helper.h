#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <vector>

#include "analytics/schema/KarvofightersEvents.h"
#include "battle/rules/MatchData.h"
#include "board/rules/ElementType.h"
#include "data/AlienData.h"

namespace battle {
class GameResolver;
}  // namespace battle

namespace data {
struct GameTables;
struct MatchResult;
struct ProfileData;
struct SimpleLevelData;
}  // namespace data

namespace modes {

// Operations several game modes share. Stateless; main thread.
class Helper {
public:
    // Whether the application's version is lower than a mail's version, both dotted texts
    // of decimal whole numbers ("1.3.0"). Positions both texts have are compared from the
    // first; the first that differs decides (1.10 is above 1.9). Equal common positions,
    // and positions only the longer text has, give false. A position that is not a decimal
    // whole number (empty, signed, letters, too large) ends the comparison with false.
    static bool IsLowerVersion(std::string_view mailVersion, std::string_view appVersion);

    // The decimal digits in groups of three from the right, one blank between groups:
    // 1234567 gives "1 234 567", 0 gives "0". A negative value gets "-" before the
    // grouped digits ("-1 234"), down to the lowest 32-bit value.
    static std::string AddSpaceForThousands(std::int32_t value);

    // The enemy rounds of the profile's current level, numbered 1, 2, 3 ... in table
    // order (the round keys are not read, nor is `node`). None without a current level.
    static std::vector<battle::RoundData> ParseLevel(const data::ProfileData& profile, std::string_view node);
    // The current level's colour bag as elements; a text that names no colour gives
    // Count. Empty without a bag.
    static std::vector<board::ElementType> ParseColors(const data::ProfileData& profile);
    static std::vector<board::ElementType> ParseColors(const std::vector<std::string>& colors);

    // The sprite name of an egg's art and the name of its hatch art.
    struct EggAssets {
        std::string Asset;
        std::string Egg;
        bool operator==(const EggAssets&) const = default;
    };

    // The creature of a configured level with the highest "Energy" stat, the first met
    // of equal ones. A level without creatures, or whose creatures all have 0 or less,
    // gives the placeholder: Stats {"Energy": "0"} and no Name. An "Energy" that is no
    // whole number is logged and counts as 0.
    static data::AlienData GetBoss(const data::SimpleLevelData& level);
    // The boss of the level played on a world's node. A world, node or level the tables
    // lack is logged and gives the placeholder.
    static data::AlienData GetStageBoss(const data::GameTables& tables, int world, int node);
    // The same on the published game tables.
    static data::AlienData GetStageBoss(int world, int node);

    // A plain key names both arts. "p0_id" gives p0 + "_" + the EggsAssets entry of id
    // for both; a key of three parts or more keeps itself as Asset. An id the table
    // lacks (or no table) is logged and gives the key as both names.
    static EggAssets GetEggAsset(const data::GameTables& tables, std::string_view key);
    static EggAssets GetEggAsset(std::string_view key);

    // True with the developer flag; otherwise when k_PVPUnlockedAtLevel is at most the
    // player level these experience points reach, plus 1.
    static bool isPvpUnlocked(const data::GameTables& tables, std::int32_t xp, bool developer);
    static bool isPvpUnlocked(std::int32_t xp, bool developer);

    // ---- The result of a finished PvE-mode battle ----

    // `profile` is the copy taken when the battle ended, before any end-of-match command:
    // its CurrentLevel is the level just played. Kills by creature name: every enemy of
    // every round on a win; on a defeat the rounds before the one being fought, then the
    // last step's dead attackers (lastRoundInfo). The round being fought is the combat
    // rules' current round, not the last step's record, which names a round only in the
    // step that won one. Stars on a win: 3, 2 or 1 for no, one,
    // or more allies dead; 0 on a defeat. TypeOfMatch is PVE (the quest controller sets
    // its own). Needs a built match; a PvP one has no rounds to count.
    static data::MatchResult GetMatchResult(const data::ProfileData& profile, const battle::GameResolver& gameResolver,
                                            bool playerWon);
    // Adds 1 under its SpecieName for every attacker of the last combat step that is no
    // longer alive, of either side: kept as the server counts it.
    static void lastRoundInfo(const battle::GameResolver& gameResolver, data::MatchResult& matchResult);
    // The match-ended event's level result of `starsWon`: ZeroStars to ThreeStars for 0
    // to 3, Invalid for anything else.
    static analytics::events::karvofighters::LevelResult LevelResultOf(int starsWon);
};

} // namespace modes
