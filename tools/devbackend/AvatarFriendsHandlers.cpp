/*
 * Checks a requested nickname and avatar and writes both into the batch's working profile, while
 * the two friends commands get a handler that returns a default outcome. Register hands the
 * lambdas to the command endpoint, which later calls them with a Context. Refusal has two
 * strengths: a KO outcome lets the rest of the batch go on and be stored, whereas a thrown
 * CommandRefused drops the whole batch.
 */
#include "devbackend/AvatarFriendsHandlers.h"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "data/GameTables.h"
#include "json/Json.h"
#include "logging/Logger.h"

namespace devbackend {
namespace {

struct UsernameAvatar {
    std::optional<std::string> nickname;
    std::optional<std::string> avatar;

    static constexpr auto JsonMembers() {
        return std::tuple{
            json::Member("nickname", &UsernameAvatar::nickname),
            json::Member("avatar", &UsernameAvatar::avatar),
        };
    }
};

// Returned, not thrown, so earlier and later commands of the batch still count. The client sees
// this KO only when the command is the first in its batch, because the reply carries the first
// outcome.
CommandEndpoint::Outcome Refusal(const std::string& why) {
    logging::Logger::Instance().Info(std::string("devbackend: SetUsernameAvatar refused: ") + why);
    CommandEndpoint::Outcome outcome;
    outcome.result = data::ProfileResolverResult::KO;
    return outcome;
}

}  // namespace

AvatarFriendsHandlers::AvatarFriendsHandlers(data::ProfileResolver::TablesSource tables) : m_tables(std::move(tables)) {}

void AvatarFriendsHandlers::Register(CommandEndpoint& commands) {
    commands.RegisterHandler(k_setUsernameAvatar,
                             [this](CommandEndpoint::Context& context) { return SetUsernameAvatar(context); });
    for (const char* command : {k_updateRelationship, k_removeAcceptedInvitation}) {
        commands.RegisterHandler(command, [](CommandEndpoint::Context&) { return CommandEndpoint::Outcome{}; });
    }
}

CommandEndpoint::Outcome AvatarFriendsHandlers::SetUsernameAvatar(CommandEndpoint::Context& context) const {
    UsernameAvatar arguments;
    if (!json::Read(context.arguments, arguments)) {
        throw CommandEndpoint::CommandRefused(400, "SetUsernameAvatar: the argument is no nickname and avatar");
    }
    const std::string nickname = arguments.nickname.value_or("");
    const std::string avatar = arguments.avatar.value_or("");
    if (nickname.empty()) return Refusal("empty nickname");
    // Held until the function returns: avatars points into these tables.
    const std::shared_ptr<const data::GameTables> tables = m_tables ? m_tables() : nullptr;
    const std::vector<std::string>* avatars = tables && tables->Avatars.Has() ? &tables->Avatars.Get() : nullptr;
    if (avatars == nullptr || std::find(avatars->begin(), avatars->end(), avatar) == avatars->end()) {
        return Refusal("an avatar outside the avatar list");
    }
    // Both writes come after the last check, so a KO leaves the profile untouched.
    context.profile.Nickname = nickname;
    context.profile.Avatar = avatar;
    return {};
}

}  // namespace devbackend
