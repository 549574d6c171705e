/*
 * Builds a player's bot from a resolver or a configuration; a later Init replaces the earlier bot.
 */
#include "battle/rules/Player.h"

#include "battle/rules/Bot.h"

namespace battle {

void Player::Init(GameResolver& gameResolver, BotBehaviour botBehaviour) {
    AI = std::make_shared<Bot>(gameResolver, botBehaviour);
}

void Player::Init(const BotConfig& config) { AI = std::make_shared<Bot>(config); }

} // namespace battle
