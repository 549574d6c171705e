#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "json/Json.h"

namespace devbackend {

// One identity linked to an account: "email", "facebook" or "apple", and its id
// (the address for "email").
struct AccountIdentity {
    std::string provider;
    std::string id;

    bool operator==(const AccountIdentity&) const = default;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("provider", &AccountIdentity::provider),
                          json::Member("id", &AccountIdentity::id)};
    }
};

// An account of the development backend, as a copy. Guests have a password;
// every account has a refresh token once it has logged in, and at most one
// access token at a time.
struct Account {
    std::string userId;
    // The account's address: the guest address for a guest.
    std::string email;
    std::string password;
    std::string refreshToken;
    std::string token;
    std::string role = "user";
    std::vector<AccountIdentity> identities;

    bool operator==(const Account&) const = default;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("userId", &Account::userId),
                          json::Member("email", &Account::email),
                          json::Member("password", &Account::password),
                          json::Member("refreshToken", &Account::refreshToken),
                          json::Member("token", &Account::token),
                          json::Member("role", &Account::role),
                          json::Member("identities", &Account::identities)};
    }
};

// What outlasts a restart of the backend: the accounts and the number the next
// new account's user id takes. PINs and provider tokens are left out.
struct AccountState {
    std::vector<Account> accounts;
    std::uint64_t nextUser = 1;
};

// The accounts, logins, PINs and provider tokens of the development backend, in
// memory. Every method may be called from any thread (the HTTP handlers run on
// the server's thread, tests read from theirs). Tokens, passwords and PINs are
// random and never the same for two accounts. After every change to an account
// the change listener runs, outside the store's lock (so it may read the store).
class AccountStore {
public:
    static constexpr std::size_t k_pinLength = 6;
    // Wrong PINs an address may send before its PIN is dropped and a new one is needed.
    static constexpr int k_maxPinAttempts = 5;
    // PINs waiting at once; a new address beyond them pushes out the PIN that
    // has waited longest, so the table stays bounded whatever is asked.
    static constexpr std::size_t k_maxPendingPins = 1000;
    // The longest address a PIN is issued for (the longest a mail path allows).
    static constexpr std::size_t k_maxAddressBytes = 254;

    AccountStore();

    // A new guest account with a fresh address and password (not logged in yet).
    Account CreateGuest();
    // Issues new tokens when the password is the account's; none otherwise.
    std::optional<Account> LoginWithPassword(const std::string& email, const std::string& password);
    // A new access token when the refresh token is the one of that address's
    // account; the refresh token stays.
    std::optional<Account> LoginWithRefreshToken(const std::string& email, const std::string& refreshToken);

    // A new PIN for the address, replacing an earlier one; none for an address
    // longer than k_maxAddressBytes.
    std::optional<std::string> IssuePin(const std::string& email);
    // The PIN waiting for the address (tests read it, as a player reads the mail).
    std::optional<std::string> PendingPin(const std::string& email) const;
    // True, and the PIN is used up, when it is the one waiting for the address.
    bool ConsumePin(const std::string& email, const std::string& pin);
    // The account holding the address as an "email" identity (or as its own
    // address), made when there is none, with new tokens.
    Account LoginWithAddress(const std::string& email);

    // The account whose current access token this is.
    std::optional<Account> FindByToken(const std::string& token) const;
    bool ValidToken(const std::string& token) const { return FindByToken(token).has_value(); }
    // Whether the token is the current one of the account with that address
    // (the PvP channel of an address opens only with its own account's token).
    bool ValidTokenFor(const std::string& email, const std::string& token) const;
    std::optional<Account> FindByUserId(const std::string& userId) const;
    // The account that holds this identity, if any.
    std::optional<Account> FindByIdentity(const std::string& provider, const std::string& id) const;

    // Links the identity to the account of the token. Answers false when the
    // token is not current.
    bool LinkIdentity(const std::string& token, const AccountIdentity& identity);
    // Unlinks it; answers the identities left, or none when the token is not
    // current or the account had no such identity.
    std::optional<std::vector<AccountIdentity>> UnlinkIdentity(const std::string& token,
                                                               const AccountIdentity& identity);

    // What an identity provider would vouch for: the token `providerToken` of
    // `provider` stands for the user `id`. Unregistered tokens are refused.
    void RegisterProviderToken(const std::string& provider, const std::string& providerToken, const std::string& id);
    std::optional<std::string> ProviderUserId(const std::string& provider, const std::string& providerToken) const;

    // An account with a known access token, made or replaced (tests of other
    // routes that need a logged-in account without the login exchange).
    Account SeedAccount(const std::string& userId, const std::string& token, const std::string& email = {});
    // The access token stops being accepted (an expired token).
    void ExpireToken(const std::string& token);

    std::vector<Account> Accounts() const;

    // The accounts as a whole, to be kept across a restart.
    AccountState State() const;
    // Replaces every account with those of `state` (PINs waiting are dropped).
    // The listener does not run: the state came from where it would be written.
    void Restore(AccountState state);
    // Runs after every change to an account; empty: none.
    void SetChangeListener(std::function<void()> listener);

private:
    struct PendingPinEntry {
        std::string pin;
        int attemptsLeft = k_maxPinAttempts;
        // Issue order, to find the PIN that has waited longest.
        std::uint64_t issued = 0;
    };

    std::string RandomHex(std::size_t bytes);
    std::string RandomPin();
    Account* FindByEmailLocked(const std::string& email);
    Account* FindByTokenLocked(const std::string& token);
    const Account* FindByTokenLocked(const std::string& token) const;
    void IssueTokensLocked(Account& account, bool newRefreshToken);
    Account& NewAccountLocked(std::string email);
    void NotifyChanged() const;

    mutable std::mutex m_mutex;
    // By user id; std::map keeps the listing stable.
    std::map<std::string, Account> m_accounts;
    std::map<std::string, PendingPinEntry> m_pins;
    std::uint64_t m_pinsIssued = 0;
    std::map<std::pair<std::string, std::string>, std::string> m_providerTokens;
    std::uint64_t m_nextUser = 1;
    std::mt19937_64 m_random;
    std::function<void()> m_changeListener;
};

}  // namespace devbackend
