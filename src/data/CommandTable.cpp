/*
 * Holds one constant list that pairs each command name with the way it is handled, and answers
 * lookups against it. A sender goes from name to kind with Find, then from kind to route with
 * Endpoint; for example "UpdateRelationship" gives Friends, which gives "/v1/friends". Nothing
 * here changes at run time, so calls may come in any order.
 */
#include "data/CommandTable.h"

#include <array>

namespace data {
namespace {

using enum CommandKind;

// The array's size is deduced, so a new command needs only its own entry. Names must stay unique:
// Find stops at the first match, so a second entry with another kind would never be found.
constexpr std::array k_commands = {
    // Rules applied on the live profile first, then queued with the checksum.
    CommandInfo{"HatchEgg", Mirrored},
    CommandInfo{"SpeedUpEgg", Mirrored},
    CommandInfo{"AccelerateEggWithAd", Mirrored},
    CommandInfo{"FeedAlien", Mirrored},
    CommandInfo{"SetCurrentSquad", Mirrored},
    CommandInfo{"SetSquadAliens", Mirrored},
    CommandInfo{"SubstractCurrentLevelLives", Mirrored},
    CommandInfo{"RefillEnergy", Mirrored},
    CommandInfo{"BuyCoinsWithGems", Mirrored},
    CommandInfo{"Continue", Mirrored},
    CommandInfo{"ContinueDailyStreak", Mirrored},
    CommandInfo{"FinishTutorial", Mirrored},
    CommandInfo{"FinishRepeatableTutorial", Mirrored},
    CommandInfo{"FinishAllTutorials", Mirrored},
    CommandInfo{"UpdateNewness", Mirrored},
    // Rules of the shared library that no client path sends.
    CommandInfo{"LevelUpAlien", Local},
    CommandInfo{"UnlockSpecie", Local},
    CommandInfo{"AccelerateHatchTimer", Local},
    CommandInfo{"SetSpecificSquadAliens", Local},
    CommandInfo{"ManagePurchase", Local},
    CommandInfo{"ReloadRewardedAds", Local},
    CommandInfo{"DebugMessage", Local},
    // Decided by the backend; the client waits for the reply's profile.
    CommandInfo{"FillDefaultProfile", ServerDecided},
    CommandInfo{"GetNewMissions", ServerDecided},
    CommandInfo{"StartLevel", ServerDecided},
    CommandInfo{"AddLoots", ServerDecided},
    CommandInfo{"StartQuestLevel", ServerDecided},
    CommandInfo{"SubstractQuestLives", ServerDecided},
    CommandInfo{"GiveQuestLoot", ServerDecided},
    CommandInfo{"QuestLost", ServerDecided},
    CommandInfo{"SubstractCurrentLevelTitanLives", ServerDecided},
    CommandInfo{"PlayTitanWithGems", ServerDecided},
    CommandInfo{"UpdateTitan", ServerDecided},
    CommandInfo{"SpeedUpTitanComing", ServerDecided},
    CommandInfo{"GetLastPVPResult", ServerDecided},
    CommandInfo{"OpenPvpChest", ServerDecided},
    CommandInfo{"SetUsernameAvatar", ServerDecided},
    CommandInfo{"AddEggToNest", ServerDecided},
    CommandInfo{"UnlockNest", ServerDecided},
    CommandInfo{"ClaimDeeplink", ServerDecided},
    CommandInfo{"OpenShopItem", ServerDecided},
    CommandInfo{"OpenMetalChest", ServerDecided},
    CommandInfo{"OpenDiamondChest", ServerDecided},
    CommandInfo{"OpenMissionChest", ServerDecided},
    CommandInfo{"ClaimMailLoot", ServerDecided},
    CommandInfo{"RemoveMail", ServerDecided},
    CommandInfo{"GiveDailyRewardLoot", ServerDecided},
    // The developer cheat panel's commands.
    CommandInfo{"UpdateStageCircularly", ServerDecided},
    CommandInfo{"AddToCoins", ServerDecided},
    CommandInfo{"AddToGems", ServerDecided},
    CommandInfo{"AddToLife", ServerDecided},
    CommandInfo{"AddToTitanLife", ServerDecided},
    CommandInfo{"AddDNA", ServerDecided},
    CommandInfo{"UpdateRelationship", Friends},
    CommandInfo{"RemoveAcceptedInvitation", Friends},
    CommandInfo{"notify-payment", Purchase},
};

} // namespace

// The span views an array with static storage, so it stays valid for the whole run.
std::span<const CommandInfo> CommandTable::All() { return k_commands; }

// Scans the list from the top. An unknown name, or one in different case such as "hatchegg", gives
// nullopt, which the caller must tell apart from Local, a known command without a route.
std::optional<CommandKind> CommandTable::Find(std::string_view name) {
    for (const CommandInfo& command : k_commands) {
        if (command.name == name) return command.kind;
    }
    return std::nullopt;
}

// Mirrored and ServerDecided share one route, so the route alone does not tell whether a rule was
// already applied locally.
std::string_view CommandTable::Endpoint(CommandKind kind) {
    switch (kind) {
    case Mirrored:
    case ServerDecided: return "/v1/command";
    case Friends: return "/v1/friends";
    case Purchase: return "/v1/purchase-command";
    case Local: break;
    }
    // Reached for Local and for a value outside the enum; callers have to check for the empty view
    // before building a request.
    return {};
}

} // namespace data
