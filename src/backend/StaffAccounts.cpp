/*
 * Judges whether an account belongs to staff by comparing the mail domain in its linked identities
 * with a configured list. Both identity checks rest on IsStaffAddress and differ in what they
 * consult: one accepts a match in any identity, the other looks only at the first email identity.
 */
#include "backend/StaffAccounts.h"

#include <algorithm>

#include "engine/Engine.h"

namespace backend {
namespace {

// Works without the locale; bytes outside A to Z are compared as they are.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes must be compared first, since std::equal reads as many characters from b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

const std::string* Member(const LoginIdentity& identity, const char* key) { return identity.FindValue(key); }

}  // namespace

StaffAccounts& StaffAccounts::Of(engine::Engine& engine) { return engine.Services().Get<StaffAccounts>(); }

bool StaffAccounts::IsStaffAddress(std::string_view address, const std::vector<std::string>& domains) {
    const std::size_t at = address.rfind('@');
    if (at == std::string_view::npos) return false;
    // The whole remainder has to match, so a subdomain of a listed domain does not count.
    const std::string_view domain = address.substr(at + 1);
    return std::any_of(domains.begin(), domains.end(),
                       [domain](const std::string& staff) { return EqualIgnoringCase(domain, staff); });
}

bool StaffAccounts::AnyIdentityIsStaff(const std::optional<std::vector<LoginIdentity>>& identities,
                                       const std::vector<std::string>& domains) {
    if (!identities) return false;
    return std::any_of(identities->begin(), identities->end(), [&domains](const LoginIdentity& identity) {
        const std::string* id = Member(identity, "id");
        return id != nullptr && IsStaffAddress(*id, domains);
    });
}

bool StaffAccounts::EmailIdentityIsStaff(const std::optional<std::vector<LoginIdentity>>& identities,
                                         const std::vector<std::string>& domains) {
    if (!identities) return false;
    for (const LoginIdentity& identity : *identities) {
        const std::string* provider = Member(identity, "provider");
        if (provider == nullptr || *provider != "email") continue;
        const std::string* id = Member(identity, "id");
        // The first email identity settles the result, even when its "id" is missing or a later
        // email identity would match.
        return id != nullptr && IsStaffAddress(*id, domains);
    }
    return false;
}

}  // namespace backend
