/*
 * Works out who claimed what by replaying the route's applied commands against the registered
 * prizes; no claim is stored here. RegisterPrize and Register fill the state, ClaimDeeplink
 * decides a command with it and Claims reports it, the last two through CommittedClaims. m_mutex
 * guards m_prizes and m_commands. Where both locks are needed, m_mutex is taken first and the
 * route's own lock second, inside Applied().
 */
#include "devbackend/DeeplinkHandler.h"

#include <algorithm>
#include <utility>

#include "data/ClaimDeeplinkArgument.h"
#include "data/LootGrant.h"
#include "json/Json.h"
#include "logging/Logger.h"

namespace devbackend {
namespace {

CommandEndpoint::Outcome Refused(const std::string& why) {
    logging::Logger::Instance().Info("devbackend: ClaimDeeplink refused: " + why);
    CommandEndpoint::Outcome outcome;
    outcome.result = data::ProfileResolverResult::KO;
    return outcome;
}

}  // namespace

// Before Register there is no route and the mark is 0. With 5 commands already applied the mark is
// 5, so CommittedClaims skips indexes 0 to 4 and counts a claim from index 5 on.
void DeeplinkHandler::RegisterPrize(std::string prizeId, data::Loot loot) {
    CommandEndpoint* commands = nullptr;
    {
        std::lock_guard lock(m_mutex);
        commands = m_commands;
    }
    // Applied() takes the route's own lock, never held while a handler runs.
    const std::size_t applied = commands != nullptr ? commands->Applied().size() : 0;
    std::lock_guard lock(m_mutex);
    // Loot and mark are replaced together, so claims below the new mark also vanish from Claims().
    m_prizes.insert_or_assign(std::move(prizeId), Prize{std::move(loot), applied});
}

void DeeplinkHandler::Register(CommandEndpoint& commands) {
    {
        std::lock_guard lock(m_mutex);
        m_commands = &commands;
    }
    commands.RegisterHandler(std::string(k_command),
                             [this](CommandEndpoint::Context& context) { return ClaimDeeplink(context); });
}

std::optional<std::string> DeeplinkHandler::PrizeIdOf(const std::string& arguments) {
    data::ClaimDeeplinkArgument argument;
    // An empty id counts as unreadable, so a prize registered under one can't be claimed.
    if (!json::Read(arguments, argument) || !argument.deeplink || argument.deeplink->empty()) return std::nullopt;
    return argument.deeplink;
}

std::vector<DeeplinkHandler::Claim> DeeplinkHandler::CommittedClaims() const {
    std::vector<Claim> claims;
    if (m_commands == nullptr) return claims;
    const std::vector<CommandEndpoint::AppliedCommand> applied = m_commands->Applied();
    for (std::size_t index = 0; index < applied.size(); ++index) {
        if (applied[index].command != k_command) continue;
        const std::optional<std::string> id = PrizeIdOf(applied[index].arguments);
        const auto prize = id ? m_prizes.find(*id) : m_prizes.end();
        if (prize == m_prizes.end() || index < prize->second.appliedBefore) continue;
        const bool seen = std::any_of(claims.begin(), claims.end(), [&](const Claim& claim) {
            return claim.userId == applied[index].userId && claim.prizeId == *id;
        });
        if (!seen) claims.push_back({applied[index].userId, *id, prize->second.loot});
    }
    return claims;
}

CommandEndpoint::Outcome DeeplinkHandler::ClaimDeeplink(CommandEndpoint::Context& context) {
    // Held to the end of the handler: CommittedClaims needs it, and calling Claims() from here
    // would lock the same mutex twice.
    std::lock_guard lock(m_mutex);
    const std::optional<std::string> id = PrizeIdOf(context.arguments);
    if (!id) return Refused("no prize id in " + context.arguments);
    const auto prize = m_prizes.find(*id);
    if (prize == m_prizes.end()) return Refused("no prize '" + *id + "'");
    const std::vector<Claim> claims = CommittedClaims();
    if (std::any_of(claims.begin(), claims.end(),
                    [&](const Claim& claim) { return claim.userId == context.userId && claim.prizeId == *id; })) {
        return Refused("prize '" + *id + "' was claimed already");
    }
    // Each refusal returns above this line, so a KO can't leave a grant in the profile.
    data::LootGrant::AddTo(context.profile, prize->second.loot);
    CommandEndpoint::Outcome outcome;
    outcome.meta = json::Write(prize->second.loot);
    return outcome;
}

std::vector<DeeplinkHandler::Claim> DeeplinkHandler::Claims() const {
    std::lock_guard lock(m_mutex);
    return CommittedClaims();
}

}  // namespace devbackend
