#pragma once

#include "data/Mission.h"
#include "data/MissionAssigner.h"
#include "data/SortedMap.h"
#include "json/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The small records the player profile is made of. Their JSON keys are the member
// names. Members the server may leave null are optional; members every new record
// is given (by the server's constructors too) are plain values.
namespace data {

// Feeding progress of an owned species.
struct SpecieProgress {
    int Stomach = 0;        // food eaten toward the next level
    int MagicVovorIvar = 0; // bonus coins of the species

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Stomach", &SpecieProgress::Stomach),
            json::Member("MagicVovorIvar", &SpecieProgress::MagicVovorIvar),
        };
    }

    bool operator==(const SpecieProgress&) const = default;
};

struct NestData {
    bool Unlocked = false;
    std::string hatchingEgg;     // species of the egg in the nest; empty when the nest is free
    std::int64_t HatchTime = 0;  // server time, Unix seconds, when the egg can hatch
    int Priority = 0;            // order of use

    NestData() = default;
    explicit NestData(bool unlocked) : Unlocked(unlocked) {}

    bool IsAvailable() const { return Unlocked && hatchingEgg.empty(); }

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Unlocked", &NestData::Unlocked),
            json::Member("hatchingEgg", &NestData::hatchingEgg),
            json::Member("HatchTime", &NestData::HatchTime),
            json::Member("Priority", &NestData::Priority),
        };
    }

    bool operator==(const NestData&) const = default;
};

struct NodeData {
    int Stars = 0; // stars won at the node, 0 to 3

    NodeData() = default;
    explicit NodeData(int stars) : Stars(stars) {}

    static constexpr auto JsonMembers() { return std::tuple{json::Member("Stars", &NodeData::Stars)}; }

    bool operator==(const NodeData&) const = default;
};

// The progress of one world: node number to its stars, lowest node first.
struct WorldData {
    SortedMap<int, NodeData> Nodes;

    static constexpr auto JsonMembers() { return std::tuple{json::Member("Nodes", &WorldData::Nodes)}; }

    bool operator==(const WorldData&) const = default;
};

// A species and evolution phase seen in the creature index.
struct ViewedAlien {
    std::optional<std::string> SpecieName;
    int EvolutionPhase = 0; // 1 to 3

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("SpecieName", &ViewedAlien::SpecieName),
            json::Member("EvolutionPhase", &ViewedAlien::EvolutionPhase),
        };
    }

    bool operator==(const ViewedAlien&) const = default;
};

struct DailyRewardsProgress {
    int LastDayRewarded = 0;
    std::int64_t LastRewardTs = 0; // server time, Unix seconds, of the last reward
    int StreakContinues = 0;       // streak continues bought
    bool ContinuePurchased = false; // a continue was bought for the current gap

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("LastDayRewarded", &DailyRewardsProgress::LastDayRewarded),
            json::Member("LastRewardTs", &DailyRewardsProgress::LastRewardTs),
            json::Member("StreakContinues", &DailyRewardsProgress::StreakContinues),
            json::Member("ContinuePurchased", &DailyRewardsProgress::ContinuePurchased),
        };
    }

    bool operator==(const DailyRewardsProgress&) const = default;
};

// The player's missions; a new record has no missions and both renewal times at the
// minimum date.
struct MissionsStruct {
    json::DateTime DailyReloadTime;
    json::DateTime WeeklyReloadTime;
    std::vector<Mission> Missions;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("DailyReloadTime", &MissionsStruct::DailyReloadTime),
            json::Member("WeeklyReloadTime", &MissionsStruct::WeeklyReloadTime),
            json::Member("Missions", &MissionsStruct::Missions),
        };
    }

    bool operator==(const MissionsStruct&) const = default;
};

// Which kinds of new content an area flags. Every caller passes a single flag.
struct NewnessEvent {
    MissionAssigner::EventFrequency Event = MissionAssigner::EventFrequency::None;

    bool noFlags() const { return Event == MissionAssigner::EventFrequency::None; }
    bool hasUpdate(MissionAssigner::EventFrequency flag) const {
        return (Event & flag) != MissionAssigner::EventFrequency::None;
    }
    void addUpdate(MissionAssigner::EventFrequency flag) { Event = Event | flag; }
    void removeUpdate(MissionAssigner::EventFrequency flag) { Event = Event & ~flag; }

    static constexpr auto JsonMembers() { return std::tuple{json::Member("Event", &NewnessEvent::Event)}; }

    bool operator==(const NewnessEvent&) const = default;
};

// New-content flags per area.
struct NewnessEventStruct {
    NewnessEvent Missions;
    NewnessEvent Titans;
    NewnessEvent Quests;
    NewnessEvent SpecialQuest;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Missions", &NewnessEventStruct::Missions),
            json::Member("Titans", &NewnessEventStruct::Titans),
            json::Member("Quests", &NewnessEventStruct::Quests),
            json::Member("SpecialQuest", &NewnessEventStruct::SpecialQuest),
        };
    }

    bool operator==(const NewnessEventStruct&) const = default;
};

struct PvpLoot {
    int Trophies = 0;

    static constexpr auto JsonMembers() { return std::tuple{json::Member("Trophies", &PvpLoot::Trophies)}; }

    bool operator==(const PvpLoot&) const = default;
};

enum class MailState : std::int32_t { viewed = 0, removed = 1 };

// A hatch timer of an unlocked species.
struct SkippableTimer {
    std::int64_t EndTime = 0;  // Unix seconds
    std::int64_t LastSkip = 0; // Unix seconds

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("EndTime", &SkippableTimer::EndTime),
            json::Member("LastSkip", &SkippableTimer::LastSkip),
        };
    }

    bool operator==(const SkippableTimer&) const = default;
};

} // namespace data

KARVO_JSON_ENUM(data::MailState, viewed, removed);
