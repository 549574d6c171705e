#pragma once

#include "data/GameProperty.h"
#include "data/LevelRecords.h"
#include "data/ProfileRecords.h"
#include "data/RewardedAds.h"
#include "json/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace data {

struct GameTables;

// The player's whole state as the server keeps it. The server owns it: every reply that
// carries a profile replaces the local one whole, and the locally mirrored rules change
// it in place meanwhile. Never stored; it lives in memory for the run.
//
// JSON keys are the member names, in this order when written. A member missing from the
// text keeps its value below: Trophies 1000, CurrentSquad 1, every other number 0, every
// flag false, and every text, record, map and list absent (written as null), so that a
// profile writes back exactly what the server sent and its checksum matches.
struct ProfileData {
    std::optional<GameProperty> Energy;    // lives for playing levels
    std::optional<GameProperty> TitanLife; // energy for titan fights
    int XP = 0;
    int Gems = 0; // hard currency
    int Food = 0; // soft currency
    int Trophies = 1000;
    std::optional<std::string> Nickname;
    std::optional<std::string> Avatar;
    std::optional<std::string> ExternalId; // the player's id for friend requests
    std::optional<data::NewnessEventStruct> NewNewnessEventStruct;
    int MetalKeys = 0;
    int DiamondKeys = 0;
    std::optional<GameProperty> FreeMetalChests;
    std::optional<GameProperty> FreeDiamondChests;
    std::optional<json::OrderedMap<std::string, int>> EssenceCollected; // "Fire" .. "Shadow"
    std::optional<json::OrderedMap<std::string, int>> SpeciesDeck; // 0-based level; -1 unlocked but hatching
    std::optional<json::OrderedMap<std::string, SpecieProgress>> SpeciesProgressDeck;
    int CurrentSquad = 1;
    // Squad number to (slot to species name); "empty" marks an empty slot.
    std::optional<json::OrderedMap<int, json::OrderedMap<int, std::string>>> Squads;
    std::optional<std::vector<std::string>> AvailableSpecies; // species the player may still unlock
    std::optional<json::OrderedMap<std::string, NestData>> Nests;
    std::optional<std::vector<std::string>> FinishedTutorials;
    bool AllTutorialsFinished = false;
    std::optional<std::vector<std::string>> FinishedNewTutorials;
    bool AllNewTutorialsFinished = false;
    std::optional<json::OrderedMap<std::string, int>> RepeatableTutorials; // times each was finished
    std::optional<SortedMap<int, WorldData>> NodesStatus; // world number to its nodes, lowest first
    std::optional<data::Titan> Titan;
    std::optional<json::OrderedMap<std::string, int>> QuestsStatus; // live-op quest id to progress
    std::optional<RichLevelData> CurrentLevel; // the level being played, written by the server
    std::optional<PvpLoot> CurrentPVPLoot;
    std::optional<std::vector<ViewedAlien>> ViewedAliens;
    std::optional<json::OrderedMap<std::string, MailState>> Mails;
    std::optional<data::DailyRewardsProgress> DailyRewardsProgress;
    bool IsInFirst7days = false;
    std::optional<data::RewardedAds> RewardedAds;
    std::optional<json::OrderedMap<std::string, json::OrderedMap<std::string, int>>> LiveOpsProgress;
    std::optional<GameProperty> Life;
    int Coins = 0;
    std::optional<json::OrderedMap<std::string, int>> DNACollected;
    std::optional<std::vector<std::string>> SpeciesSquad;
    std::optional<json::OrderedMap<std::string, SkippableTimer>> EggHatchesAt; // hatch timers by species
    int CurrentStage = 0;
    int CurrentWorld = 0;
    int Keys = 0;
    std::int64_t StartMatch = 0; // server time, Unix seconds, when the current match started
    int MatchesPlayed = 0;
    int MatchesWon = 0;
    float ELO = 0.0f;
    int WinStreak = 0; // PvP wins in a row
    int TrophiesMultiplier = 0;
    int MaxRewardObtained = 0;
    std::optional<json::OrderedMap<std::string, json::OrderedMap<int, bool>>> ClaimedRewards; // league rewards
    std::optional<MissionsStruct> Missions;

    // Copies from `other` only what the end-of-level and titan screens show as it was
    // before a reply: Energy and TitanLife (as new counters), XP, Gems, Food, Titan,
    // EssenceCollected (as a new map) and CurrentLevel. Every other member of this
    // profile is left as it is; a member `other` lacks is copied as absent.
    void CopyProfileData(const ProfileData& other);

    // True when the player level + 1 reaches k_PVPUnlockedAtLevel. Throws TablesError when
    // the tables lack the value or a player level row.
    static bool isPvpUnlocked(const ProfileData& profile, const GameTables& tables);

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("Energy", &ProfileData::Energy),
            json::Member("TitanLife", &ProfileData::TitanLife),
            json::Member("XP", &ProfileData::XP),
            json::Member("Gems", &ProfileData::Gems),
            json::Member("Food", &ProfileData::Food),
            json::Member("Trophies", &ProfileData::Trophies),
            json::Member("Nickname", &ProfileData::Nickname),
            json::Member("Avatar", &ProfileData::Avatar),
            json::Member("ExternalId", &ProfileData::ExternalId),
            json::Member("NewNewnessEventStruct", &ProfileData::NewNewnessEventStruct),
            json::Member("MetalKeys", &ProfileData::MetalKeys),
            json::Member("DiamondKeys", &ProfileData::DiamondKeys),
            json::Member("FreeMetalChests", &ProfileData::FreeMetalChests),
            json::Member("FreeDiamondChests", &ProfileData::FreeDiamondChests),
            json::Member("EssenceCollected", &ProfileData::EssenceCollected),
            json::Member("SpeciesDeck", &ProfileData::SpeciesDeck),
            json::Member("SpeciesProgressDeck", &ProfileData::SpeciesProgressDeck),
            json::Member("CurrentSquad", &ProfileData::CurrentSquad),
            json::Member("Squads", &ProfileData::Squads),
            json::Member("AvailableSpecies", &ProfileData::AvailableSpecies),
            json::Member("Nests", &ProfileData::Nests),
            json::Member("FinishedTutorials", &ProfileData::FinishedTutorials),
            json::Member("AllTutorialsFinished", &ProfileData::AllTutorialsFinished),
            json::Member("FinishedNewTutorials", &ProfileData::FinishedNewTutorials),
            json::Member("AllNewTutorialsFinished", &ProfileData::AllNewTutorialsFinished),
            json::Member("RepeatableTutorials", &ProfileData::RepeatableTutorials),
            json::Member("NodesStatus", &ProfileData::NodesStatus),
            json::Member("Titan", &ProfileData::Titan),
            json::Member("QuestsStatus", &ProfileData::QuestsStatus),
            json::Member("CurrentLevel", &ProfileData::CurrentLevel),
            json::Member("CurrentPVPLoot", &ProfileData::CurrentPVPLoot),
            json::Member("ViewedAliens", &ProfileData::ViewedAliens),
            json::Member("Mails", &ProfileData::Mails),
            json::Member("DailyRewardsProgress", &ProfileData::DailyRewardsProgress),
            json::Member("IsInFirst7days", &ProfileData::IsInFirst7days),
            json::Member("RewardedAds", &ProfileData::RewardedAds),
            json::Member("LiveOpsProgress", &ProfileData::LiveOpsProgress),
            json::Member("Life", &ProfileData::Life),
            json::Member("Coins", &ProfileData::Coins),
            json::Member("DNACollected", &ProfileData::DNACollected),
            json::Member("SpeciesSquad", &ProfileData::SpeciesSquad),
            json::Member("EggHatchesAt", &ProfileData::EggHatchesAt),
            json::Member("CurrentStage", &ProfileData::CurrentStage),
            json::Member("CurrentWorld", &ProfileData::CurrentWorld),
            json::Member("Keys", &ProfileData::Keys),
            json::Member("StartMatch", &ProfileData::StartMatch),
            json::Member("MatchesPlayed", &ProfileData::MatchesPlayed),
            json::Member("MatchesWon", &ProfileData::MatchesWon),
            json::Member("ELO", &ProfileData::ELO),
            json::Member("WinStreak", &ProfileData::WinStreak),
            json::Member("TrophiesMultiplier", &ProfileData::TrophiesMultiplier),
            json::Member("MaxRewardObtained", &ProfileData::MaxRewardObtained),
            json::Member("ClaimedRewards", &ProfileData::ClaimedRewards),
            json::Member("Missions", &ProfileData::Missions),
        };
    }

    bool operator==(const ProfileData&) const = default;
};

} // namespace data
