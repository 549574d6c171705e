#include "modes/Helper.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "battle/rules/GameResolver.h"
#include "battle/rules/PVECombatResolver.h"
#include "data/GameTables.h"
#include "data/LevelRecords.h"
#include "data/ProfileData.h"
#include "data/PropsData.h"
#include "data/RuleArithmetic.h"
#include "logging/Logger.h"

namespace modes {
namespace {

// Takes the part before the next "." (or the rest) off `text`; false when none is left.
bool NextPart(std::string_view& text, bool& exhausted, std::string_view& part) {
    // The flag is needed because an empty rest is still a part: "1." gives "1" and then "", and
    // only after that false.
    if (exhausted) return false;
    const std::size_t dot = text.find('.');
    part = text.substr(0, dot);
    if (dot == std::string_view::npos) {
        exhausted = true;
    } else {
        text.remove_prefix(dot + 1);
    }
    return true;
}

std::optional<std::uint64_t> DecimalWholeNumber(std::string_view part) {
    if (part.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The whole part must be digits. "12a", "-1" and a number too large for 64 bits give no value.
    if (error != std::errc() || end != part.data() + part.size()) return std::nullopt;
    return value;
}

data::AlienData PlaceholderBoss() {
    data::AlienData placeholder;
    // Energy is filled in so that code reading this stat finds a number even when no boss was
    // found.
    placeholder.Stats.emplace();
    (*placeholder.Stats)["Energy"] = "0";
    return placeholder;
}

int EnergyOf(const data::AlienData& alien) {
    const std::string* text = alien.Stats ? alien.Stats->FindValue("Energy") : nullptr;
    // A missing stat counts as 0 without a message; only a text that cannot be read as a number is
    // reported.
    if (text == nullptr) return 0;
    const std::optional<int> value = data::ParseInt32(*text);
    if (!value) {
        logging::Logger::Instance().Warning("Helper: the Energy stat of " + alien.Name.value_or("a creature") +
                                            " is no whole number: " + *text);
        return 0;
    }
    return *value;
}

} // namespace

bool Helper::IsLowerVersion(std::string_view mailVersion, std::string_view appVersion) {
    bool mailDone = false;
    bool appDone = false;
    std::string_view mailPart;
    std::string_view appPart;
    while (NextPart(mailVersion, mailDone, mailPart) && NextPart(appVersion, appDone, appPart)) {
        const std::optional<std::uint64_t> mail = DecimalWholeNumber(mailPart);
        const std::optional<std::uint64_t> app = DecimalWholeNumber(appPart);
        // An unreadable part gives false, unless an earlier part has already decided.
        if (!mail || !app) return false;
        if (*app != *mail) return *app < *mail;
    }
    return false;
}

std::string Helper::AddSpaceForThousands(std::int32_t value) {
    // Widened first: the magnitude of the lowest 32-bit value has no 32-bit form.
    const std::int64_t wide = value;
    const std::string digits = std::to_string(wide < 0 ? -wide : wide);
    std::string grouped = wide < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A space goes in wherever a multiple of three digits remains: 1234567 gets one with 6 and
        // one with 3 left, giving "1 234 567". The sign is not among the digits, so -123456
        // becomes "-123 456".
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
        grouped += digits[i];
    }
    return grouped;
}

std::vector<battle::RoundData> Helper::ParseLevel(const data::ProfileData& profile, std::string_view) {
    std::vector<battle::RoundData> rounds;
    if (!profile.CurrentLevel) return rounds;
    for (const auto& [roundKey, round] : profile.CurrentLevel->level) {
        battle::RoundData entry;
        // Rounds are numbered 1, 2, 3 by their position, not by their key. GetMatchResult compares
        // these numbers with the round being fought.
        entry.RoundNumber = static_cast<std::int32_t>(rounds.size()) + 1;
        for (const auto& [alienKey, alien] : round) entry.RoundAliens.push_back(alien);
        rounds.push_back(std::move(entry));
    }
    return rounds;
}

std::vector<board::ElementType> Helper::ParseColors(const data::ProfileData& profile) {
    // A profile without a level or a colour bag gives an empty list, not an error.
    if (!profile.CurrentLevel || !profile.CurrentLevel->colorBag) return {};
    return ParseColors(*profile.CurrentLevel->colorBag);
}

std::vector<board::ElementType> Helper::ParseColors(const std::vector<std::string>& colors) {
    std::vector<board::ElementType> elements;
    elements.reserve(colors.size());
    // Order and repeats are kept, one element for each entry of the bag.
    for (const std::string& colour : colors) elements.push_back(data::PropsData::GetElementTypeByColor(colour));
    return elements;
}

data::AlienData Helper::GetBoss(const data::SimpleLevelData& level) {
    data::AlienData best = PlaceholderBoss();
    int bestEnergy = 0;
    for (const auto& [roundKey, round] : level.level) {
        for (const auto& [alienKey, alien] : round) {
            const int energy = EnergyOf(alien);
            // Strictly greater, so the first creature wins a tie: of 30, 50 and 50 the second is
            // taken. When no energy is above 0 the placeholder is returned.
            if (energy > bestEnergy) {
                best = alien;
                bestEnergy = energy;
            }
        }
    }
    return best;
}

// Follows world, node and level number through the tables; the level table is keyed by the number
// as text. A missing link falls through to the log line at the end, and an exception on the way is
// logged and gives the same placeholder.
data::AlienData Helper::GetStageBoss(const data::GameTables& tables, int world, int node) {
    try {
        const data::WorldInfo* worldInfo = tables.Worlds->FindValue(world);
        const data::NodeInfo* nodeInfo = worldInfo ? worldInfo->Nodes.FindValue(node) : nullptr;
        const data::SimpleLevelData* level =
            nodeInfo ? tables.Levels->FindValue(std::to_string(nodeInfo->Level)) : nullptr;
        if (level != nullptr) return GetBoss(*level);
    } catch (const std::exception& error) {
        logging::Logger::Instance().Error(std::string("Helper: ") + error.what());
        return PlaceholderBoss();
    }
    logging::Logger::Instance().Error("Helper: no level for world " + std::to_string(world) + " node " +
                                      std::to_string(node));
    return PlaceholderBoss();
}

data::AlienData Helper::GetStageBoss(int world, int node) {
    return GetStageBoss(*data::PropsData::Instance().Tables(), world, node);
}

Helper::EggAssets Helper::GetEggAsset(const data::GameTables& tables, std::string_view key) {
    const std::string whole(key);
    // A key without an underscore names both assets itself. Past this point there are at least two
    // parts, which the use of parts[1] below relies on.
    if (key.find('_') == std::string_view::npos) return {whole, whole};
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t cut = key.find('_', start);
        // The parts are views into `key`, so they are copied into strings before being joined or
        // looked up.
        parts.push_back(key.substr(start, cut == std::string_view::npos ? cut : cut - start));
        if (cut == std::string_view::npos) break;
        start = cut + 1;
    }
    const data::EggAsset* entry = tables.EggsAssets.Has() ? tables.EggsAssets->FindValue(std::string(parts[1])) : nullptr;
    if (entry == nullptr) {
        logging::Logger::Instance().Error("Helper: no egg assets for " + whole);
        return {whole, whole};
    }
    const std::string prefix = std::string(parts[0]) + "_";
    // With an entry whose Asset is X and Egg is Y, "a_b" gives "a_X" and "a_Y", while "a_b_c"
    // keeps its whole key as the first name and gives "a_Y" as the second.
    return {parts.size() == 2 ? prefix + entry->Asset : whole, prefix + entry->Egg};
}

Helper::EggAssets Helper::GetEggAsset(std::string_view key) {
    return GetEggAsset(*data::PropsData::Instance().Tables(), key);
}

// Finds the highest level the XP reaches and compares it with the unlock setting; a developer
// skips the check.
bool Helper::isPvpUnlocked(const data::GameTables& tables, std::int32_t xp, bool developer) {
    if (developer) return true;
    const auto& levels = *tables.PlayerLevels;
    int reached = 0;
    for (int key = 0; key < static_cast<int>(levels.size()); ++key) {
        const data::PlayerLevelInfo* info = levels.FindValue(key);
        // Stops at the first missing key or the first threshold above the XP, so the table has to
        // run from key 0 without gaps and with rising XP.
        if (info == nullptr || xp < info->XP) break;
        reached = key;
    }
    // Keys start at 0 and levels at 1. With thresholds 0, 100 and 250, an XP of 120 reaches key 1,
    // which is level 2, so a setting of 2 or less opens PvP.
    return tables.Gameplay.GetFloat("k_PVPUnlockedAtLevel") <= static_cast<float>(reached + 1);
}

bool Helper::isPvpUnlocked(std::int32_t xp, bool developer) {
    return isPvpUnlocked(*data::PropsData::Instance().Tables(), xp, developer);
}

// ---- The result of a finished PvE-mode battle -------------------------------------------------

namespace {

void CountKill(data::MatchResult& result, const std::string& name) { ++result.KilledAliens[name]; }

void CountRound(data::MatchResult& result, const battle::RoundData& round) {
    // Creatures without a name are tallied together under an empty one.
    for (const data::AlienData& alien : round.RoundAliens) CountKill(result, alien.Name.value_or(std::string()));
}

} // namespace

data::MatchResult Helper::GetMatchResult(const data::ProfileData& profile, const battle::GameResolver& gameResolver,
                                         bool playerWon) {
    data::MatchResult result;
    result.WonMatch = playerWon;
    result.CurrentLevel = profile.CurrentLevel;
    result.MatchOrbesDestroyed = gameResolver.GetBoardResolver().orbesDestroyed;
    result.TypeOfMatch = data::MatchType::PVE;

    const battle::CombatSnapshot& last = gameResolver.GetSnapshotManager().GetLastGameSnapshot().combatSnapshot;
    // With another kind of combat resolver the cast gives null; no rounds are counted then, and
    // the round number comes from the last snapshot.
    const auto* pve = dynamic_cast<const battle::PVECombatResolver*>(&gameResolver.GetCombatResolver());
    static const std::vector<battle::RoundData> k_noRounds;
    const std::vector<battle::RoundData>& rounds = pve != nullptr ? pve->getRounds() : k_noRounds;
    // The round being fought. A step records its round only when it wins one (every other
    // step holds 1), so the combat rules' own count is read: a defeat in round 3 after a
    // quiet step still counts rounds 1 and 2.
    const std::int32_t currentRound = pve != nullptr ? pve->ActualRound() : last.currentRound;
    if (playerWon) {
        // A win means that every round was beaten, so all their creatures count as killed without
        // a look at their state.
        for (const battle::RoundData& round : rounds) CountRound(result, round);
    } else {
        if (currentRound >= 2) {
            for (const battle::RoundData& round : rounds) {
                // Only the rounds before the current one were cleared completely. Stopping here
                // relies on the rounds being in ascending order.
                if (round.RoundNumber == currentRound) break;
                CountRound(result, round);
            }
        }
        // Adds the kills of the unfinished round. This is done only after a defeat, since a win
        // has already counted its last round.
        lastRoundInfo(gameResolver, result);
    }

    int alliesDead = 0;
    if (last.player1Aliens) {
        for (const battle::AlienSnapshot& ally : last.player1Aliens->gameAliens) alliesDead += ally.alienModel.Alive ? 0 : 1;
    }
    // A win gives 3 stars with no ally lost, 2 with one lost and 1 with more; a defeat gives 0.
    // Without an ally snapshot no losses are counted.
    result.StarsWon = !playerWon ? 0 : alliesDead == 0 ? 3 : alliesDead == 1 ? 2 : 1;
    return result;
}

void Helper::lastRoundInfo(const battle::GameResolver& gameResolver, data::MatchResult& matchResult) {
    const battle::CombatSnapshot& last = gameResolver.GetSnapshotManager().GetLastGameSnapshot().combatSnapshot;
    for (const battle::AlienAttacker& attacker : last.alienAttackers) {
        // Attackers still alive in the last snapshot are left out.
        if (!attacker.Attacker.alienModel.Alive) CountKill(matchResult, attacker.Attacker.alienModel.SpecieName);
    }
}

analytics::events::karvofighters::LevelResult Helper::LevelResultOf(int starsWon) {
    using analytics::events::karvofighters::LevelResult;
    static constexpr LevelResult k_byStars[] = {LevelResult::ZeroStars, LevelResult::OneStar, LevelResult::TwoStars,
                                                LevelResult::ThreeStars};
    // The star count is the index into the table, so the range is checked first; -1 or 4 gives
    // Invalid.
    return starsWon >= 0 && starsWon <= 3 ? k_byStars[starsWon] : LevelResult::Invalid;
}

} // namespace modes
