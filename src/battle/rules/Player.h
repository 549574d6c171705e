#pragma once

#include "battle/rules/GroupType.h"
#include "data/AlienData.h"
#include "json/Json.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace battle {

class Bot;
class GameResolver;
struct BotConfig;
enum class BotBehaviour : std::int32_t;

// One side of a match as the PvP server describes it (the local player of a PvE match
// has only its squad). Only the four declared members travel; the server's own extras
// are ignored on read.
class Player {
public:
    std::string ID;       // compared with the match's first player
    std::string publicID;
    std::vector<data::AlienData> AliensData; // the squad, in squad order
    battle::GroupType GroupType = GroupType::Ally;

    // The auto-play bot of this player; none until Init.
    std::shared_ptr<Bot> AI;
    // Carried for the server; the client reads none of them.
    bool isBot = false;
    std::int64_t travellerTime = 0;

    // Gives the player a bot that plays the resolver's Ally squad with this behaviour.
    void Init(GameResolver& gameResolver, BotBehaviour botBehaviour);
    // A bot from a configuration alone, without board or squads (nothing plays it).
    void Init(const BotConfig& config);

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("ID", &Player::ID),
            json::Member("publicID", &Player::publicID),
            json::Member("AliensData", &Player::AliensData),
            json::Member("GroupType", &Player::GroupType),
        };
    }
};

} // namespace battle
