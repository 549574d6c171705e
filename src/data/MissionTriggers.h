#pragma once

#include "board/rules/OrbesDestroyed.h"
#include "data/KarvoEvent.h"
#include "data/LevelRecords.h"
#include "data/LootRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The mission triggers: one kind per happening, each keeping the outcome it was built
// with and registering the mission type keys it advances. The profile rules raise the
// level-up and egg triggers and the mission walk the mission-completed one; the others are
// raised by the backend (a claimed daily reward, a match end, an opened chest, the orb
// counts of a finished match).
namespace data {

struct GameTables;

// "getAllDailyRewards": one step per claimed daily reward.
class OnDailyRewardEvent : public KarvoEvent {
public:
    OnDailyRewardEvent();
};

// "levelUpMonsters": one step per creature levelled by feeding.
class OnLevelUpEvent : public KarvoEvent {
public:
    OnLevelUpEvent();
};

// "getAllDailyMissions": one step per completed mission.
class OnMissionCompletedEvent : public KarvoEvent {
public:
    OnMissionCompletedEvent();
};

// "openEgg" for every egg, "openEpicEgg" and "openLegendaryEgg" for that rarity only.
class OnOpenEggEvent : public KarvoEvent {
public:
    explicit OnOpenEggEvent(EnrichedEgg egg);

    const EnrichedEgg data;
};

// "openChest" for every chest; "openMetalChest" for a box of ChestTier Max,
// "openDiamondChest" for one of ChestTier One.
class OnOpenChestEvent : public KarvoEvent {
public:
    explicit OnOpenChestEvent(LootBox box);

    const LootBox data;
};

// "winPve", "winPvp", "defeatTitan" and "finishQuest" (the quest's last stage) for a won
// match of that type; "defeatMonsters" adds the creatures killed in any match but a titan
// fight. The tables give the quests' stage counts.
class OnEndLevelEvent : public KarvoEvent {
public:
    OnEndLevelEvent(MatchResult result, std::shared_ptr<const GameTables> tables);

    const MatchResult data;

private:
    bool IsLastQuestStage() const;

    std::shared_ptr<const GameTables> m_tables;
};

// "match4" and "match5" add the matches of four and of five of every colour; "breakOrbes"
// the orbs destroyed of the colour in the mission's ExtraInfo.
class OnOrbesBrokenOnFinishedMatch : public KarvoEvent {
public:
    explicit OnOrbesBrokenOnFinishedMatch(board::OrbesDestroyed orbes);

    const board::OrbesDestroyed data;

private:
    // Adds to the progress, kept within 0..Amount, with one progression event.
    static bool AddClamped(Mission& mission, std::int64_t amount, std::vector<analytics::StringifiedEvent>& events);
};

// The condition of a "winColorTeam" mission, its ExtraInfo: {"Item1": "#" + an element
// name as the species table writes it, "Item2": how many species of it the squad holds}.
struct ColorTeam {
    std::string Item1;
    int Item2 = 0;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("Item1", &ColorTeam::Item1), json::Member("Item2", &ColorTeam::Item2)};
    }
};

// For a won match: "winSpecificTeam" when the current squad holds every species of the
// ExtraInfo list, "winColorTeam" when it holds at least the ExtraInfo count of species of
// its element. The tables give the species' elements.
class OnWinWithSpecificTeam : public KarvoEvent {
public:
    OnWinWithSpecificTeam(MatchResult result, std::shared_ptr<const GameTables> tables);

    const MatchResult data;

private:
    std::shared_ptr<const GameTables> m_tables;
};

} // namespace data
