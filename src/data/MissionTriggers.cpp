/*
 * Turns game outcomes into mission progress. Each trigger's constructor registers handlers under
 * mission type keys; a handler decides whether the outcome counts for the mission, moves its
 * Progress, reports through the events list and returns a bool, false when the outcome does not
 * apply. Kill, match and orb counts are added in 64 bits and narrowed afterwards. Handlers that
 * look at the outcome capture this and read data through it, so the trigger has to stay alive and
 * at the same address for as long as they can run.
 */
#include "data/MissionTriggers.h"

#include "data/ChestKinds.h"
#include "data/GameTables.h"
#include "data/Mission.h"
#include "data/MissionAssigner.h"
#include "data/MissionRules.h"
#include "data/ProfileData.h"
#include "data/ProfileError.h"
#include "data/RuleArithmetic.h"
#include "json/Echo.h"
#include "logging/Console.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace data {
namespace {

using Events = std::vector<analytics::StringifiedEvent>;

// What a squad slot without a creature holds.
constexpr std::string_view k_emptySlot = "empty";

bool HasExtraInfo(const Mission& mission) { return mission.ExtraInfo && !mission.ExtraInfo->empty(); }

// An orb colour key of a mission ("#purple", "Purple", "purple") to its element; Count
// for any other text.
board::ElementType ElementOfColorKey(std::string_view key) {
    std::string color = MissionRules::ToLower(key);
    std::erase(color, '#');
    if (color == "red") return board::ElementType::Fire;
    if (color == "blue") return board::ElementType::Water;
    if (color == "green") return board::ElementType::Plant;
    if (color == "yellow") return board::ElementType::Light;
    if (color == "purple") return board::ElementType::Shadow;
    // breakOrbes looks this value up like any other and gives up when the counts have no entry for
    // it.
    return board::ElementType::Count;
}

std::int64_t SumOf(const json::OrderedMap<board::ElementType, int>& counts) {
    std::int64_t sum = 0;
    for (const auto& [element, count] : counts) sum += count;
    return sum;
}

// A profile without squads and one whose CurrentSquad has no entry end in the same ProfileError.
// The reference points into the profile, so it holds only while the squads are left unchanged.
const json::OrderedMap<int, std::string>& CurrentSquad(const ProfileData& profile) {
    const auto* squad = profile.Squads ? profile.Squads->FindValue(profile.CurrentSquad) : nullptr;
    if (squad == nullptr) throw ProfileError("the profile has no squad " + std::to_string(profile.CurrentSquad));
    return *squad;
}

template <class T>
T ReadExtraInfo(std::string_view text, std::string_view type) {
    T value{};
    const json::Result result = json::Read(text, value);
    // Text that does not parse throws instead of giving a default condition, which could count as
    // met. The team handlers do not catch this, so it reaches whoever runs them.
    if (!result) throw std::invalid_argument("the ExtraInfo of a " + std::string(type) + " mission: " + result.Message());
    return value;
}

} // namespace

OnDailyRewardEvent::OnDailyRewardEvent() {
    Register("getAllDailyRewards", [](ProfileData&, Mission& mission, Events& events) { return Step(mission, events); });
}

OnLevelUpEvent::OnLevelUpEvent() {
    Register("levelUpMonsters", [](ProfileData&, Mission& mission, Events& events) { return Step(mission, events); });
}

OnMissionCompletedEvent::OnMissionCompletedEvent() {
    Register("getAllDailyMissions", [](ProfileData&, Mission& mission, Events& events) { return Step(mission, events); });
}

OnOpenEggEvent::OnOpenEggEvent(EnrichedEgg egg) : data(std::move(egg)) {
    // The rarity is captured by copy because the parameter is gone once stepFor returns. With
    // nullopt the check is skipped, so an epic egg passes both the openEgg and the openEpicEgg
    // handler.
    const auto stepFor = [this](std::optional<EggRarity> rarity) {
        return [this, rarity](ProfileData&, Mission& mission, Events& events) {
            if (rarity && data.Rarity != *rarity) return false;
            return Step(mission, events);
        };
    };
    Register("openEgg", stepFor(std::nullopt));
    Register("openEpicEgg", stepFor(EggRarity::Epic));
    Register("openLegendaryEgg", stepFor(EggRarity::Legendary));
}

OnOpenChestEvent::OnOpenChestEvent(LootBox box) : data(std::move(box)) {
    const auto stepFor = [this](std::optional<ChestTier> tier) {
        return [this, tier](ProfileData&, Mission& mission, Events& events) {
            if (tier && data.ChestTier != static_cast<int>(*tier)) return false;
            return Step(mission, events);
        };
    };
    Register("openChest", stepFor(std::nullopt));
    Register("openMetalChest", stepFor(ChestTier::Max));
    Register("openDiamondChest", stepFor(ChestTier::One));
}

OnEndLevelEvent::OnEndLevelEvent(MatchResult result, std::shared_ptr<const GameTables> tables)
    : data(std::move(result)), m_tables(std::move(tables)) {
    const auto winOf = [this](MatchType type) {
        return [this, type](ProfileData&, Mission& mission, Events& events) {
            if (data.TypeOfMatch != type || !data.WonMatch) return false;
            return Step(mission, events);
        };
    };
    Register("winPve", winOf(MatchType::PVE));
    Register("winPvp", winOf(MatchType::PVP));
    Register("defeatTitan", winOf(MatchType::TITAN));
    Register("finishQuest", [this](ProfileData&, Mission& mission, Events& events) {
        if (data.TypeOfMatch != MatchType::QUEST || !data.WonMatch) return false;
        try {
            // The stage is looked up only once a won quest is established, because the lookup
            // throws when the level or the quests index lacks what it needs. Such an error is
            // logged and leaves this mission where it was.
            if (!IsLastQuestStage()) return false;
        } catch (const std::exception& error) {
            logging::Console::WriteLine(std::string("There was an error validating the quest mission, ") + error.what());
            return false;
        }
        return Step(mission, events);
    });
    Register("defeatMonsters", [this](ProfileData&, Mission& mission, Events& events) {
        // A win is not required here: kills from a lost match count too.
        if (data.TypeOfMatch == MatchType::TITAN) return false;
        std::int64_t killed = 0;
        for (const auto& [name, count] : data.KilledAliens) killed += count;
        // Capped at Amount before narrowing: with Progress 8, Amount 10 and 5 kills, the sum 13 is
        // stored as 10. The event below is then left out, since it is sent only while Progress is
        // short of Amount.
        mission.Progress = Saturate32(std::min<std::int64_t>(mission.Progress + killed, mission.Amount));
        if (mission.Progress < mission.Amount) AppendProgression(mission, events);
        return mission.isCompleted();
    });
}

bool OnEndLevelEvent::IsLastQuestStage() const {
    if (!data.CurrentLevel) throw std::invalid_argument("the match result has no level");
    const RichLevelData& level = *data.CurrentLevel;
    const std::string world = level.world.value_or("");
    // The quest key is what follows the last '-' of the world, or the whole text without one:
    // "a-b-c" gives "c" and "abc" stays "abc".
    const std::string questKey = world.substr(world.rfind('-') == std::string::npos ? 0 : world.rfind('-') + 1);
    const auto* stages = m_tables->QuestsIndex->FindValue(questKey);
    if (stages == nullptr)
        throw std::invalid_argument("no quest " + json::Echo(questKey, "with a key") + " in the quests index");
    const auto stageCount = static_cast<std::int64_t>(stages->size());
    const auto wholeNumber = [](const std::optional<std::string>& text, std::string_view what) {
        const std::optional<int> value = text ? ParseInt32(*text) : std::nullopt;
        if (!value) throw std::invalid_argument("the level's " + std::string(what) + " is not a whole number");
        return *value;
    };
    // Either field may mark the last stage. With 5 stages, node "5" is enough and number is not
    // even parsed; node "2" leaves it to number. A node that is missing or not a whole number
    // throws before number is looked at.
    return wholeNumber(level.node, "node") == stageCount || wholeNumber(level.number, "number") == stageCount;
}

bool OnOrbesBrokenOnFinishedMatch::AddClamped(Mission& mission, std::int64_t amount, Events& events) {
    // Widened before adding, so the sum is not cut to an int too early. With Progress 7, Amount 10
    // and 6 more, 13 is stored as 10. Unlike defeatMonsters, the event is appended also when
    // Amount is reached.
    const std::int64_t progress = static_cast<std::int64_t>(mission.Progress) + amount;
    mission.Progress = MissionAssigner::clamp(Saturate32(progress), 0, mission.Amount);
    AppendProgression(mission, events);
    return mission.isCompleted();
}

OnOrbesBrokenOnFinishedMatch::OnOrbesBrokenOnFinishedMatch(board::OrbesDestroyed orbes) : data(std::move(orbes)) {
    Register("match4", [this](ProfileData&, Mission& mission, Events& events) {
        return AddClamped(mission, SumOf(data.totalMatchesFour), events);
    });
    Register("match5", [this](ProfileData&, Mission& mission, Events& events) {
        return AddClamped(mission, SumOf(data.totalMatchesFive), events);
    });
    Register("breakOrbes", [this](ProfileData&, Mission& mission, Events& events) {
        if (!HasExtraInfo(mission)) return false;
        const int* destroyed = data.totalOrbesDestroyed.FindValue(ElementOfColorKey(*mission.ExtraInfo));
        // A colour with no entry in the counts leaves the mission untouched, without the event
        // that an entry of 0 would still append.
        if (destroyed == nullptr) return false;
        return AddClamped(mission, *destroyed, events);
    });
}

OnWinWithSpecificTeam::OnWinWithSpecificTeam(MatchResult result, std::shared_ptr<const GameTables> tables)
    : data(std::move(result)), m_tables(std::move(tables)) {
    Register("winSpecificTeam", [this](ProfileData& profile, Mission& mission, Events& events) {
        if (!HasExtraInfo(mission) || !data.WonMatch) return false;
        const auto wanted = ReadExtraInfo<std::vector<std::string>>(*mission.ExtraInfo, "winSpecificTeam");
        std::size_t inSquad = 0;
        for (const auto& [slot, specie] : CurrentSquad(profile)) {
            if (std::find(wanted.begin(), wanted.end(), specie) != wanted.end()) ++inSquad;
        }
        if (inSquad >= wanted.size()) {
            ++mission.Progress;
            AppendProgression(mission, events);
        }
        return mission.isCompleted();
    });
    Register("winColorTeam", [this](ProfileData& profile, Mission& mission, Events& events) {
        if (!HasExtraInfo(mission) || !data.WonMatch) return false;
        std::string withoutHash = *mission.ExtraInfo;
        // The hash marks are removed from the whole JSON text before parsing, so "#Fire" in Item1
        // arrives as "Fire" and can be compared directly with the species' ElementType.
        std::erase(withoutHash, '#');
        const auto team = ReadExtraInfo<ColorTeam>(withoutHash, "winColorTeam");
        std::int64_t ofElement = 0;
        const SpeciesManager& species = m_tables->Catalogue;
        for (const auto& [slot, specie] : CurrentSquad(profile)) {
            if (specie == k_emptySlot) continue;
            // A slot the tables cannot account for costs that slot only: the other
            // slots still count.
            try {
                if (species.GetSpecie(specie)->ElementType == team.Item1) ++ofElement;
            } catch (const std::exception& error) {
                logging::Console::WriteLine(std::string("Error on onWinWithColorTeam, but won't break the game: ") +
                                            error.what());
            }
        }
        // One step per won match, however far the count exceeds the condition: with Item2 at 3, a
        // squad with 4 of the element adds 1, and one with 2 adds nothing and sends no event.
        if (ofElement >= team.Item2) {
            ++mission.Progress;
            AppendProgression(mission, events);
        }
        return mission.isCompleted();
    });
}

} // namespace data
