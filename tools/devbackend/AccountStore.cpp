/*
 * Keeps accounts, pending PINs and provider tokens in memory behind one mutex. Public methods take
 * the lock, work through the private helpers ending in Locked, and hand out copies, since pointers
 * into the maps hold good only under the lock. Methods that change an account release the lock and
 * then call NotifyChanged, so a listener can read State() and keep it; Restore loads such a state
 * back. PINs and provider tokens aren't part of that state, and changing them notifies nobody.
 */
#include "devbackend/AccountStore.h"

#include <algorithm>
#include <array>
#include <utility>

namespace devbackend {
namespace {

constexpr std::string_view k_guestDomain = "@guest.karvo.invalid";
// Counted in random bytes; the hex text is twice as long, 48 characters for a token and 32 for a
// password.
constexpr std::size_t k_tokenBytes = 24;
constexpr std::size_t k_passwordBytes = 16;

// Compares secrets without stopping at the first difference.
bool SameSecret(const std::string& a, const std::string& b) {
    // Must come first: the loop below uses a's length to index both strings.
    if (a.size() != b.size()) {
        return false;
    }
    // Collects the differing bits of all positions; a single mismatch leaves it nonzero to the
    // end.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

}  // namespace

// Mixes four device values into the seed, so that each run draws different tokens and PINs.
AccountStore::AccountStore() {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    m_random.seed(seed);
}

// Writes each byte as two digits, high half first, so 0x3f becomes "3f". It advances m_random,
// which is why callers hold the mutex.
std::string AccountStore::RandomHex(std::size_t bytes) {
    static constexpr std::array<char, 16> k_digits{'0', '1', '2', '3', '4', '5', '6', '7',
                                                   '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    std::string text;
    text.reserve(bytes * 2);
    for (std::size_t i = 0; i < bytes; ++i) {
        const auto byte = static_cast<unsigned>(m_random() & 0xFFu);
        text.push_back(k_digits[byte >> 4]);
        text.push_back(k_digits[byte & 0xFu]);
    }
    return text;
}

// Built as text, because a PIN may start with zeros that a number would lose. Also advances
// m_random, so the mutex must be held.
std::string AccountStore::RandomPin() {
    std::string pin;
    for (std::size_t i = 0; i < k_pinLength; ++i) {
        pin.push_back(static_cast<char>('0' + m_random() % 10));
    }
    return pin;
}

// Takes the next free number. If "user-1" was seeded by hand, the loop goes on to "user-2", so an
// existing account is never overwritten. The returned reference points into the map and must not
// be used after the lock is released.
Account& AccountStore::NewAccountLocked(std::string email) {
    Account account;
    // A seeded or restored account may already hold the next number's id.
    do {
        account.userId = "user-" + std::to_string(m_nextUser++);
    } while (m_accounts.contains(account.userId));
    account.email = std::move(email);
    // The id is copied first because the account holding it is moved away in the next statement.
    const std::string id = account.userId;
    return m_accounts.insert_or_assign(id, std::move(account)).first->second;
}

// The access token is always replaced, so the previous one stops working at once. The refresh
// token changes only on request or when there is none yet.
void AccountStore::IssueTokensLocked(Account& account, bool newRefreshToken) {
    if (newRefreshToken || account.refreshToken.empty()) {
        account.refreshToken = "refresh-" + RandomHex(k_tokenBytes);
    }
    account.token = "access-" + RandomHex(k_tokenBytes);
}

// Walks all accounts and compares the address exactly, including upper and lower case. The pointer
// is valid only under the lock.
Account* AccountStore::FindByEmailLocked(const std::string& email) {
    for (auto& [id, account] : m_accounts) {
        if (account.email == email) {
            return &account;
        }
    }
    return nullptr;
}

Account* AccountStore::FindByTokenLocked(const std::string& token) {
    // Reuses the const search; casting const away is allowed because this object isn't const here.
    return const_cast<Account*>(std::as_const(*this).FindByTokenLocked(token));
}

const Account* AccountStore::FindByTokenLocked(const std::string& token) const {
    // An expired account holds an empty token, so without this check an empty argument would match
    // it.
    if (token.empty()) {
        return nullptr;
    }
    for (const auto& [id, account] : m_accounts) {
        if (SameSecret(account.token, token)) {
            return &account;
        }
    }
    return nullptr;
}

// Must be called without the lock. The listener is copied under the mutex and run after its
// release, so it can call back into the store, for example State(), without blocking on a lock its
// own thread holds.
void AccountStore::NotifyChanged() const {
    std::function<void()> listener;
    {
        std::lock_guard lock(m_mutex);
        listener = m_changeListener;
    }
    if (listener) {
        listener();
    }
}

// Creates an account with a random password but issues no tokens. The returned copy contains the
// password, with which the caller then goes through LoginWithPassword.
Account AccountStore::CreateGuest() {
    Account created;
    {
        std::lock_guard lock(m_mutex);
        // Reads the number before NewAccountLocked advances it. The number can differ from the
        // final user id when taken ids are skipped; the 8 random hex digits help keep addresses
        // apart.
        const std::string email =
            "guest-" + std::to_string(m_nextUser) + "-" + RandomHex(4) + std::string(k_guestDomain);
        Account& account = NewAccountLocked(email);
        account.password = RandomHex(k_passwordBytes);
        created = account;
    }
    NotifyChanged();
    return created;
}

std::optional<Account> AccountStore::LoginWithPassword(const std::string& email, const std::string& password) {
    Account loggedIn;
    {
        std::lock_guard lock(m_mutex);
        Account* account = FindByEmailLocked(email);
        // An account created from an address has no password, and the empty check keeps an empty
        // input from matching it. Unknown address and wrong password give the same result.
        if (account == nullptr || account->password.empty() || !SameSecret(account->password, password)) {
            return std::nullopt;
        }
        // A password login renews both tokens, so a refresh token from an earlier login no longer
        // works.
        IssueTokensLocked(*account, true);
        loggedIn = *account;
    }
    NotifyChanged();
    return loggedIn;
}

std::optional<Account> AccountStore::LoginWithRefreshToken(const std::string& email, const std::string& refreshToken) {
    Account loggedIn;
    {
        std::lock_guard lock(m_mutex);
        Account* account = FindByEmailLocked(email);
        if (account == nullptr || account->refreshToken.empty() ||
            !SameSecret(account->refreshToken, refreshToken)) {
            return std::nullopt;
        }
        // Only the access token is renewed here; the caller keeps using the refresh token it sent.
        IssueTokensLocked(*account, false);
        loggedIn = *account;
    }
    NotifyChanged();
    return loggedIn;
}

// Gives an address a fresh PIN, replacing one still pending. Overlong addresses are refused before
// the lock is taken.
std::optional<std::string> AccountStore::IssuePin(const std::string& email) {
    if (email.size() > k_maxAddressBytes) {
        return std::nullopt;
    }
    std::lock_guard lock(m_mutex);
    // Keeps the table at its limit by dropping the entry issued longest ago. An address that
    // already has an entry reuses it, so nothing needs to be dropped for it.
    if (m_pins.size() >= k_maxPendingPins && !m_pins.contains(email)) {
        const auto oldest = std::min_element(m_pins.begin(), m_pins.end(), [](const auto& a, const auto& b) {
            return a.second.issued < b.second.issued;
        });
        m_pins.erase(oldest);
    }
    std::string pin = RandomPin();
    // The running count serves as the issue order for the eviction above. Issuing again also
    // restores the full number of attempts.
    m_pins[email] = PendingPinEntry{pin, k_maxPinAttempts, ++m_pinsIssued};
    return pin;
}

// Only looks: the PIN stays pending and no attempt is used up.
std::optional<std::string> AccountStore::PendingPin(const std::string& email) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_pins.find(email);
    if (found == m_pins.end()) {
        return std::nullopt;
    }
    return found->second.pin;
}

// A right PIN works once, as its entry is erased with the match. Each wrong one costs an attempt,
// and an address without an entry gets false.
bool AccountStore::ConsumePin(const std::string& email, const std::string& pin) {
    std::lock_guard lock(m_mutex);
    const auto found = m_pins.find(email);
    if (found == m_pins.end()) {
        return false;
    }
    if (SameSecret(found->second.pin, pin)) {
        m_pins.erase(found);
        return true;
    }
    // Counts down before testing, so the wrong guess that uses the last attempt also removes the
    // PIN; after that even the right one fails until a new one is issued.
    if (--found->second.attemptsLeft <= 0) {
        m_pins.erase(found);
    }
    return false;
}

// Finds the account in three steps: one linked to this email identity, then one whose own address
// is the same, then a new one. The linked identity goes first, so it wins even if another account
// carries the address. No PIN is checked here; a caller that requires one runs ConsumePin
// beforehand.
Account AccountStore::LoginWithAddress(const std::string& email) {
    Account loggedIn;
    {
        std::lock_guard lock(m_mutex);
        const AccountIdentity identity{"email", email};
        Account* account = nullptr;
        for (auto& [id, candidate] : m_accounts) {
            if (std::find(candidate.identities.begin(), candidate.identities.end(), identity) !=
                candidate.identities.end()) {
                account = &candidate;
                break;
            }
        }
        if (account == nullptr) {
            account = FindByEmailLocked(email);
        }
        if (account == nullptr) {
            account = &NewAccountLocked(email);
            // Records the identity on the new account, so the next login finds it in the first
            // step.
            account->identities.push_back(identity);
        }
        IssueTokensLocked(*account, true);
        loggedIn = *account;
    }
    NotifyChanged();
    return loggedIn;
}

std::optional<Account> AccountStore::FindByToken(const std::string& token) const {
    std::lock_guard lock(m_mutex);
    const Account* account = FindByTokenLocked(token);
    if (account == nullptr) {
        return std::nullopt;
    }
    return *account;
}

// The token must belong to the account with this address; a valid token of another account gives
// false.
bool AccountStore::ValidTokenFor(const std::string& email, const std::string& token) const {
    std::lock_guard lock(m_mutex);
    const Account* account = FindByTokenLocked(token);
    return account != nullptr && account->email == email;
}

std::optional<Account> AccountStore::FindByUserId(const std::string& userId) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_accounts.find(userId);
    if (found == m_accounts.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<Account> AccountStore::FindByIdentity(const std::string& provider, const std::string& id) const {
    std::lock_guard lock(m_mutex);
    const AccountIdentity identity{provider, id};
    for (const auto& [userId, account] : m_accounts) {
        if (std::find(account.identities.begin(), account.identities.end(), identity) != account.identities.end()) {
            return account;
        }
    }
    return std::nullopt;
}

// Linking an identity the account already has succeeds without a second entry and without
// notifying, as nothing changed. False means the token is unknown.
bool AccountStore::LinkIdentity(const std::string& token, const AccountIdentity& identity) {
    {
        std::lock_guard lock(m_mutex);
        Account* account = FindByTokenLocked(token);
        if (account == nullptr) {
            return false;
        }
        if (std::find(account->identities.begin(), account->identities.end(), identity) !=
            account->identities.end()) {
            return true;
        }
        account->identities.push_back(identity);
    }
    NotifyChanged();
    return true;
}

// Returns what is still linked. An empty list means the last identity was removed, while no value
// means that the token is unknown or the identity wasn't linked.
std::optional<std::vector<AccountIdentity>> AccountStore::UnlinkIdentity(const std::string& token,
                                                                         const AccountIdentity& identity) {
    std::vector<AccountIdentity> left;
    {
        std::lock_guard lock(m_mutex);
        Account* account = FindByTokenLocked(token);
        if (account == nullptr) {
            return std::nullopt;
        }
        const auto found = std::find(account->identities.begin(), account->identities.end(), identity);
        if (found == account->identities.end()) {
            return std::nullopt;
        }
        account->identities.erase(found);
        left = account->identities;
    }
    NotifyChanged();
    return left;
}

// Registering the same provider and token again replaces the id; ProviderUserId looks it up by the
// same pair.
void AccountStore::RegisterProviderToken(const std::string& provider, const std::string& providerToken,
                                         const std::string& id) {
    std::lock_guard lock(m_mutex);
    m_providerTokens[{provider, providerToken}] = id;
}

std::optional<std::string> AccountStore::ProviderUserId(const std::string& provider,
                                                        const std::string& providerToken) const {
    std::lock_guard lock(m_mutex);
    const auto found = m_providerTokens.find({provider, providerToken});
    if (found == m_providerTokens.end()) {
        return std::nullopt;
    }
    return found->second;
}

// Creates the account or updates the one with this id, so seeding twice is harmless to its
// password and identities, which stay. An empty email becomes one built from the id. The user
// counter isn't moved; NewAccountLocked steps over seeded ids instead.
Account AccountStore::SeedAccount(const std::string& userId, const std::string& token, const std::string& email) {
    Account seeded;
    {
        std::lock_guard lock(m_mutex);
        Account& account = m_accounts[userId];
        account.userId = userId;
        account.email = email.empty() ? userId + "@seed.karvo.invalid" : email;
        account.token = token;
        // An existing refresh token survives a repeated seeding.
        if (account.refreshToken.empty()) {
            account.refreshToken = "refresh-" + RandomHex(k_tokenBytes);
        }
        seeded = account;
    }
    NotifyChanged();
    return seeded;
}

// Clears the access token only, so the holder can still get a new one with LoginWithRefreshToken.
// An unknown token changes nothing and notifies nobody.
void AccountStore::ExpireToken(const std::string& token) {
    {
        std::lock_guard lock(m_mutex);
        Account* account = FindByTokenLocked(token);
        if (account == nullptr) {
            return;
        }
        account->token.clear();
    }
    NotifyChanged();
}

std::vector<Account> AccountStore::Accounts() const {
    std::lock_guard lock(m_mutex);
    std::vector<Account> accounts;
    for (const auto& [id, account] : m_accounts) {
        accounts.push_back(account);
    }
    return accounts;
}

// Reads the counter and the accounts under one lock, so both belong to the same moment.
AccountState AccountStore::State() const {
    std::lock_guard lock(m_mutex);
    AccountState state;
    state.nextUser = m_nextUser;
    for (const auto& [id, account] : m_accounts) {
        state.accounts.push_back(account);
    }
    return state;
}

// Replaces all accounts and drops pending PINs, but leaves provider tokens alone. The listener
// isn't called. If two entries share an id, the later one wins.
void AccountStore::Restore(AccountState state) {
    std::lock_guard lock(m_mutex);
    m_accounts.clear();
    m_pins.clear();
    for (Account& account : state.accounts) {
        const std::string id = account.userId;
        m_accounts.insert_or_assign(id, std::move(account));
    }
    // Numbering starts at 1, so a state holding 0 is raised to it.
    m_nextUser = std::max<std::uint64_t>(state.nextUser, 1);
}

// Holds one listener: a new one replaces the old, and an empty function turns notifications off.
void AccountStore::SetChangeListener(std::function<void()> listener) {
    std::lock_guard lock(m_mutex);
    m_changeListener = std::move(listener);
}

}  // namespace devbackend
