#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/LoginIdentities.h"

namespace engine {
class Engine;
}

namespace backend {

// Staff accounts: those whose linked sign-in identities carry an address of one of
// the staff mail domains (a setting). They may see developer entries that players
// never see (the socket debugger of a PvP battle) and use PvP before its unlock level.
struct StaffAccounts {
    // The staff mail domains of this run; empty (nobody is staff) until the app sets them.
    std::vector<std::string> domains;

    static StaffAccounts& Of(engine::Engine& engine);

    // The text after the address's last "@" equals one of `domains`, ignoring ASCII case.
    // An address without "@" belongs to no domain.
    static bool IsStaffAddress(std::string_view address, const std::vector<std::string>& domains);
    // Some identity's "id" is a staff address. No list counts as no identity.
    static bool AnyIdentityIsStaff(const std::optional<std::vector<LoginIdentity>>& identities,
                                   const std::vector<std::string>& domains);
    // The first identity whose "provider" is "email" exists and its "id" is a staff address.
    static bool EmailIdentityIsStaff(const std::optional<std::vector<LoginIdentity>>& identities,
                                     const std::vector<std::string>& domains);
};

}  // namespace backend
