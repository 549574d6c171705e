#pragma once

#include "data/ProfileResolver.h"
#include "devbackend/CommandEndpoint.h"

namespace devbackend {

// The backend's side of the lobby's player name and friends, as handlers of the
// command route:
//   "SetUsernameAvatar"         {"nickname": text, "avatar": text}: the profile
//                               takes both; KO, nothing changed, for an empty
//                               nickname or an avatar not in the tables' avatar
//                               list (also when the tables are missing).
//   "UpdateRelationship"        acknowledged (OK, nothing changed): the backend
//   "RemoveAcceptedInvitation"  keeps no friends.
// An argument that is no such object refuses the batch (400). Safe from any
// thread: nothing is kept between calls.
class AvatarFriendsHandlers {
public:
    static constexpr const char* k_setUsernameAvatar = "SetUsernameAvatar";
    static constexpr const char* k_updateRelationship = "UpdateRelationship";
    static constexpr const char* k_removeAcceptedInvitation = "RemoveAcceptedInvitation";

    explicit AvatarFriendsHandlers(data::ProfileResolver::TablesSource tables);

    // Adds the three handlers to the command route; this object must outlive it.
    void Register(CommandEndpoint& commands);

    CommandEndpoint::Outcome SetUsernameAvatar(CommandEndpoint::Context& context) const;

private:
    data::ProfileResolver::TablesSource m_tables;
};

}  // namespace devbackend
