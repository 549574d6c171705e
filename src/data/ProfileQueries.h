#pragma once

namespace data {

struct GameTables;
struct ProfileData;

// The read-only profile queries that many screens and rules share. Answers named for an
// absence are given as stated; any other missing profile key throws ProfileError, and a
// missing table or row throws TablesError.
class ProfileQueries {
public:
    // The 0-based player level: the last key of PlayerLevels (walked 0, 1, 2 ... below
    // the table's count) whose XP threshold the profile's XP reaches; 0 when below them all.
    static int GetPlayerLevel(const ProfileData& profile, const GameTables& tables);
    // The energy cap at the player level.
    static int MaxLives(const ProfileData& profile, const GameTables& tables);

    // The highest world number in NodesStatus.
    static int GetCurrentWorld(const ProfileData& profile);
    // The highest node number of the current world.
    static int GetCurrentNode(const ProfileData& profile);
    // Nodes of the world with stars; 0 when the world has no progress.
    static int GetWorldCompletedNodes(const ProfileData& profile, int world);
    // Stars summed over the world's nodes; 0 when the world has no progress.
    static int GetWorldStars(const ProfileData& profile, int world);
    // A node's stars; 0 when the world or node has no progress.
    static int GetNodeStars(const ProfileData& profile, int node, int world);
    // The stars of the current node of the current world.
    static int GetLastNodeStars(const ProfileData& profile);
    static void SetLastNodeStars(ProfileData& profile, int stars);

    // The level number played at the current node, from the Worlds table.
    static int GetCurrentLevel(const ProfileData& profile, const GameTables& tables);
    // The first world, in table order, with a node that plays the level; the last world
    // of the table when none does.
    static int GetWorldByStage(int levelNumber, const GameTables& tables);
    // True when the node is the last of its world (the world has no node numbered node + 1).
    static bool newWorld(int world, int node, const GameTables& tables);
};

} // namespace data
