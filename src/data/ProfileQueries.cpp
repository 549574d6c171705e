/*
 * Answers questions about a player's progress by combining the profile's sorted maps with the game
 * tables. The current world and node are the highest keys of those maps, so they are read from the
 * back, which depends on the maps staying sorted by key. Queries about the current position throw
 * when there is no progress, while queries about a given world go through FindWorld and answer 0.
 * SetLastNodeStars is the one method that changes the profile.
 */
#include "data/ProfileQueries.h"

#include "data/GameTables.h"
#include "data/ProfileData.h"
#include "data/ProfileError.h"
#include "data/TablesError.h"

#include <cstdint>
#include <limits>
#include <string>

namespace data {
namespace {

// An empty map is refused along with an absent one, so callers may use rbegin() on the result
// without a check of their own.
const SortedMap<int, WorldData>& RequireNodesStatus(const ProfileData& profile) {
    if (!profile.NodesStatus || profile.NodesStatus->empty()) throw ProfileError("the profile has no world progress");
    return *profile.NodesStatus;
}

// The pointer refers into the profile's own map and must not be kept past a change to that map.
const WorldData* FindWorld(const ProfileData& profile, int world) {
    if (!profile.NodesStatus) return nullptr;
    const auto found = profile.NodesStatus->find(world);
    return found == profile.NodesStatus->end() ? nullptr : &found->second;
}

// The world number serves the error text alone.
int LastNode(const WorldData& world, int worldNumber) {
    if (world.Nodes.empty()) throw ProfileError("world " + std::to_string(worldNumber) + " has no nodes");
    return world.Nodes.rbegin()->first;
}

const WorldInfo& RequireWorldInfo(const GameTables& tables, int world) {
    const WorldInfo* info = tables.Worlds->FindValue(world);
    if (info == nullptr) throw TablesError("world " + std::to_string(world) + " is not in the Worlds table");
    return *info;
}

} // namespace

int ProfileQueries::GetPlayerLevel(const ProfileData& profile, const GameTables& tables) {
    const auto& levels = *tables.PlayerLevels;
    int level = 0;
    for (std::size_t key = 0; key < levels.size(); ++key) {
        const PlayerLevelInfo* info = levels.FindValue(static_cast<int>(key));
        if (info == nullptr) throw TablesError("PlayerLevels has no level " + std::to_string(key));
        // The walk ends at the first threshold not reached, so thresholds must rise with the
        // level. With 0, 100 and 250 and an XP of 180 the answer is level 1.
        if (info->XP > profile.XP) break;
        level = static_cast<int>(key);
    }
    return level;
}

int ProfileQueries::MaxLives(const ProfileData& profile, const GameTables& tables) {
    const int level = GetPlayerLevel(profile, tables);
    const PlayerLevelInfo* info = tables.PlayerLevels->FindValue(level);
    // An empty PlayerLevels gives level 0 without any row having been read, so the row still has
    // to be checked here.
    if (info == nullptr) throw TablesError("PlayerLevels has no level " + std::to_string(level));
    return info->MaxLifes;
}

int ProfileQueries::GetCurrentWorld(const ProfileData& profile) {
    return RequireNodesStatus(profile).rbegin()->first;
}

int ProfileQueries::GetCurrentNode(const ProfileData& profile) {
    const auto& status = RequireNodesStatus(profile);
    return LastNode(status.rbegin()->second, status.rbegin()->first);
}

int ProfileQueries::GetWorldCompletedNodes(const ProfileData& profile, int world) {
    const WorldData* data = FindWorld(profile, world);
    if (data == nullptr) return 0;
    int completed = 0;
    for (const auto& [node, stars] : data->Nodes) {
        // A node can be recorded with 0 stars; it is then reached but not completed.
        if (stars.Stars > 0) ++completed;
    }
    return completed;
}

int ProfileQueries::GetWorldStars(const ProfileData& profile, int world) {
    const WorldData* data = FindWorld(profile, world);
    if (data == nullptr) return 0;
    std::uint32_t sum = 0; // wraps like the server's 32-bit sum
    for (const auto& [node, stars] : data->Nodes) sum += static_cast<std::uint32_t>(stars.Stars);
    return static_cast<int>(sum);
}

int ProfileQueries::GetNodeStars(const ProfileData& profile, int node, int world) {
    const WorldData* data = FindWorld(profile, world);
    if (data == nullptr) return 0;
    const auto found = data->Nodes.find(node);
    return found == data->Nodes.end() ? 0 : found->second.Stars;
}

int ProfileQueries::GetLastNodeStars(const ProfileData& profile) {
    const auto& status = RequireNodesStatus(profile);
    const auto& [world, data] = *status.rbegin();
    // at() finds its key, because LastNode has just taken it from the same map.
    return data.Nodes.at(LastNode(data, world)).Stars;
}

void ProfileQueries::SetLastNodeStars(ProfileData& profile, int stars) {
    // Called for its check alone; the reference it returns is const and cannot be used for the
    // change.
    RequireNodesStatus(profile);
    auto& [world, data] = *profile.NodesStatus->rbegin();
    data.Nodes.at(LastNode(data, world)).Stars = stars;
}

int ProfileQueries::GetCurrentLevel(const ProfileData& profile, const GameTables& tables) {
    const int world = GetCurrentWorld(profile);
    const int node = GetCurrentNode(profile);
    const NodeInfo* info = RequireWorldInfo(tables, world).Nodes.FindValue(node);
    if (info == nullptr) {
        throw TablesError("world " + std::to_string(world) + " of the Worlds table has no node " + std::to_string(node));
    }
    return info->Level;
}

int ProfileQueries::GetWorldByStage(int levelNumber, const GameTables& tables) {
    const auto& worlds = *tables.Worlds;
    // The fallback at the end steps back from end(), which needs at least one world.
    if (worlds.empty()) throw TablesError("the Worlds table has no worlds");
    for (const auto& [world, info] : worlds) {
        for (const auto& [node, nodeInfo] : info.Nodes) {
            // A level played in worlds 2 and 4 answers with whichever the table lists first.
            if (nodeInfo.Level == levelNumber) return world;
        }
    }
    return (worlds.end() - 1)->first;
}

bool ProfileQueries::newWorld(int world, int node, const GameTables& tables) {
    // node + 1 would overflow here, and no int key lies above this one. The answer comes before
    // the table lookup, so an unknown world does not throw in this case.
    if (node == std::numeric_limits<int>::max()) return true;
    return !RequireWorldInfo(tables, world).Nodes.contains(node + 1);
}

} // namespace data
