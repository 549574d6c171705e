/*
 * Runs two-player matches: HTTP routes queue and pair accounts, web sockets carry the play, and
 * the "GetLastPVPResult" command books the outcome on the profile. A match is formed by a poll,
 * started once its channels are open, played once both sides are ready, and removed as it ends.
 * Each side has its own resolver that sees that side as Ally, and every accepted action is applied
 * to both to keep them in step. One mutex guards all match state; methods ending in Locked expect
 * it held. A background thread calls Tick for the time limits.
 */
#include "devbackend/PvpServer.h"

#include <algorithm>
#include <array>
#include <exception>

#include "battle/rules/Bot.h"
#include "battle/rules/GameResolver.h"
#include "battle/rules/PVPClientMessage.h"
#include "battle/rules/PVPMessage.h"
#include "board/rules/SubtractiveRandom.h"
#include "data/GameTables.h"
#include "data/ProfileData.h"
#include "data/ProfileRecords.h"
#include "devbackend/AccountStore.h"
#include "devbackend/ProfileStore.h"
#include "logging/Logger.h"
#include "json/Json.h"

namespace devbackend {

using battle::GroupType;
using battle::PVPClientMessage;

namespace {

constexpr std::size_t k_bagSize = 60;
// Bounds RunBotLocked, which holds the server's mutex: a bot that keeps its turn for longer stops
// here, and the turn clock ends the turn.
constexpr int k_maxBotActionsInARow = 64;

void Log(const std::string& text) { logging::Logger::Instance().Info("[PvpServer] " + text); }
void Warn(const std::string& text) { logging::Logger::Instance().Warning("[PvpServer] " + text); }

// The common answer of joining and polling; matchId is empty while there is no match.
ServerResponse Reply(std::string_view result, std::string_view matchId, std::string_view status) {
    json::Writer writer;
    writer.BeginObject();
    writer.Key("result");
    writer.Value(result);
    writer.Key("matchId");
    writer.Value(matchId);
    writer.Key("status");
    writer.Value(status);
    writer.EndObject();
    return ServerResponse::Json(writer.Take());
}

// The current squad of a stored profile; a slot naming a species the profile does not
// own is left out, as the client's own squad list leaves out empty slots.
std::vector<data::AlienData> SquadOf(const data::ProfileData& profile) {
    std::vector<data::AlienData> squad;
    if (!profile.Squads) return squad;
    // A profile without squads, or whose CurrentSquad names none of them, gives an empty squad and
    // not an error.
    const auto* slots = profile.Squads->FindValue(profile.CurrentSquad);
    if (slots == nullptr) return squad;
    for (const auto& [slot, specie] : *slots) {
        if (specie == "empty") continue;
        data::AlienData alien;
        alien.Name = specie;
        const int* level = profile.SpeciesDeck ? profile.SpeciesDeck->FindValue(specie) : nullptr;
        if (level == nullptr) continue;
        alien.Level = *level;
        if (profile.SpeciesProgressDeck) {
            if (const auto* progress = profile.SpeciesProgressDeck->FindValue(specie)) {
                alien.DadudErivi = progress->MagicVovorIvar;
            }
        }
        squad.push_back(std::move(alien));
    }
    return squad;
}

// The league of `trophies`: the greatest goal not above it (the first of equal goals), or
// the first league when none qualifies. None without leagues.
std::optional<std::pair<std::string, data::LeaguesInfo>> CurrentLeague(const data::GameTables& tables, int trophies) {
    if (!tables.Leagues.Has() || tables.Leagues->empty()) return std::nullopt;
    std::optional<std::pair<std::string, data::LeaguesInfo>> best;
    // With goals 0, 100, 100 and 300 and 150 trophies, the second league wins: the strict
    // comparison keeps the first of the two goals of 100, and 300 is too high.
    for (const auto& [name, league] : *tables.Leagues) {
        if (league.Goal <= trophies && (!best || league.Goal > best->second.Goal)) best = {name, league};
    }
    if (!best) best = {tables.Leagues->begin()->first, tables.Leagues->begin()->second};
    return best;
}

}  // namespace

// One match from pairing to its end. It is held by shared_ptr, so a method that looked it up can
// go on using it after RemoveLocked has taken it out of the map.
struct PvpServer::Match {
    // Forming waits for the channels, Loading for "playerready" from the players. From Loading on
    // both resolvers exist. Ended is set just before removal and stops code that still holds the
    // match.
    enum class State { Forming, Loading, Playing, Ended };

    struct Side {
        std::string email;  // empty for the bot
        std::string userId;
        // The player's ID in its own messages (its e-mail; a made-up one for the bot) and
        // the opaque ID its rival knows it by.
        std::string selfId;
        std::string opaqueId;
        std::string nickname;
        std::vector<data::AlienData> squad;
        bool isBot = false;
        // Set when the player's channel opens and cleared when it closes. The bot never has one,
        // and SendLocked skips a side without it.
        std::optional<WebSocketEndpoint::PeerId> peer;
        bool ready = false;
        // Counts only while awaitingTurnFinished is set; each turn change resets it, to true for
        // the bot, which sends no messages.
        bool turnFinished = false;
        // This side's own view of the match, with itself as Ally and the rival as Enemy; null
        // until StartLocked.
        std::unique_ptr<battle::GameResolver> resolver;
        // Works on the resolver above. It is declared after it so that it is destroyed first.
        std::unique_ptr<battle::Bot> bot;
        // A one-time change to the snapshot of the next "startnewturn" sent to this side.
        SnapshotChange alterNextTurn;
    };

    std::string id;
    std::int32_t seed = 0;
    std::vector<board::ElementType> bag;
    // Index of the side that has the first turn.
    int first = 0;
    std::array<Side, 2> sides;
    State state = State::Forming;
    std::chrono::steady_clock::time_point formed;
    // Has a meaning only while clockRunning is true.
    std::chrono::steady_clock::time_point turnStarted;
    // A turn changed (a move or a time-out); "startnewturn" waits for both "turnfinished".
    bool awaitingTurnFinished = false;
    // Off while the turn changes, so the wait for "turnfinished" cannot run into a time-out.
    bool clockRunning = false;

    // How `receiver` knows the player `about`.
    const std::string& IdFor(int receiver, int about) const {
        return receiver == about ? sides[static_cast<std::size_t>(about)].selfId
                                 : sides[static_cast<std::size_t>(about)].opaqueId;
    }
    Side& At(int side) { return sides[static_cast<std::size_t>(side)]; }
    // The side on turn: the one whose own resolver has its Ally on turn.
    int Acting() const { return sides[0].resolver->GetTurnResolver().CurrentGroupType() == GroupType::Ally ? 0 : 1; }
};

PvpServer::PvpServer(AccountStore& accounts, ProfileStore& profiles, WebSocketEndpoint& sockets, TablesSource tables)
    : m_accounts(accounts), m_profiles(profiles), m_sockets(sockets), m_tables(std::move(tables)),
      m_random(std::random_device{}()) {
    m_sockets.SetOpenHandler(
        [this](WebSocketEndpoint::PeerId peer, const std::string& email) { OnOpened(peer, email); });
    m_sockets.SetCloseHandler([this](WebSocketEndpoint::PeerId peer) { OnClosed(peer); });
    m_sockets.SetMessageHandler(
        [this](WebSocketEndpoint::PeerId peer, const std::string& text) { OnMessage(peer, text); });
    // Started last, when the members and socket handlers are in place, since Tick uses them from
    // another thread.
    m_thread = std::thread([this] {
        std::unique_lock lock(m_threadMutex);
        while (!m_stopping) {
            // No predicate is needed: an early or spurious wake-up just means one more Tick, which
            // compares times and acts only on those that have passed.
            m_wake.wait_for(lock, std::chrono::milliseconds(50));
            if (m_stopping) break;
            // Tick takes the server's own mutex and may take a while; releasing this one lets the
            // destructor set the stop flag meanwhile.
            lock.unlock();
            Tick();
            lock.lock();
        }
    });
}

// Stops the thread before anything else goes. The flag is set under the thread's mutex, so it
// cannot slip in between the loop's check and its wait and miss the notification. The socket
// handlers capture this object and are cleared before its members are destroyed.
PvpServer::~PvpServer() {
    {
        std::lock_guard lock(m_threadMutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
    m_sockets.SetOpenHandler(nullptr);
    m_sockets.SetCloseHandler(nullptr);
    m_sockets.SetMessageHandler(nullptr);
}

void PvpServer::Register(RouteTable& routes, CommandEndpoint& commands) {
    routes.Add("POST", "/mm/matchmakingstatus", [this](const ServerRequest& request) { return Status(request); });
    routes.Add("POST", "/mm/joinlobby", [this](const ServerRequest& request) { return Join(request); });
    routes.Add("POST", "/mm/userStatus", [this](const ServerRequest& request) { return Poll(request, false); });
    // Both poll routes share one method; the flag keeps the bot from standing in as the rival.
    routes.Add("POST", "/mm/userStatus-humans-only",
               [this](const ServerRequest& request) { return Poll(request, true); });
    routes.Add("POST", "/mm/leave-queue", [this](const ServerRequest& request) { return Leave(request); });
    routes.Add("POST", "/mm/leavelobby", [this](const ServerRequest& request) { return Leave(request); });
    commands.RegisterHandler("GetLastPVPResult",
                             [this](CommandEndpoint::Context& context) { return LastResult(context); });
}

// ---- Settings and hooks ---------------------------------------------------------------------

void PvpServer::SetBotRival(bool enabled, std::optional<std::vector<data::AlienData>> squad) {
    std::lock_guard lock(m_mutex);
    m_botRival = enabled;
    // Without a squad the bot plays with a copy of its rival's, see FormLocked.
    m_botSquad = std::move(squad);
}

void PvpServer::SetMaintenance(bool maintenance) {
    std::lock_guard lock(m_mutex);
    m_maintenance = maintenance;
}

void PvpServer::SetChannelWait(std::chrono::milliseconds wait) {
    std::lock_guard lock(m_mutex);
    m_channelWait = wait;
}

void PvpServer::SetClock(Clock clock) {
    std::lock_guard lock(m_mutex);
    // Matches store their times as readings of this clock, so exchange it while no match exists;
    // otherwise a wait would be measured across two clocks.
    m_clock = std::move(clock);
}

void PvpServer::SetSeedSource(std::function<std::int32_t()> source) {
    std::lock_guard lock(m_mutex);
    // The seed settles the bag and the starting side. The opaque IDs still come from m_random and
    // differ between runs.
    m_seedSource = std::move(source);
}

void PvpServer::Tick() {
    std::lock_guard lock(m_mutex);
    CheckClocksLocked();
}

bool PvpServer::ExpireTurn(const std::string& email) {
    std::lock_guard lock(m_mutex);
    const std::shared_ptr<Match> match = FindByEmailLocked(email);
    // While the turn is changing there is no running turn to expire.
    if (!match || match->state != Match::State::Playing || match->awaitingTurnFinished) return false;
    TimeOutLocked(*match);
    return true;
}

bool PvpServer::AlterNextSnapshot(const std::string& email, SnapshotChange change) {
    std::lock_guard lock(m_mutex);
    const std::shared_ptr<Match> match = FindByEmailLocked(email);
    if (!match) return false;
    for (Match::Side& side : match->sides) {
        // Kept until the next "startnewturn" goes out; a second call before that replaces the
        // first.
        if (!side.isBot && side.email == email) side.alterNextTurn = std::move(change);
    }
    return true;
}

// Reads the peer under the lock but closes it after the lock is released, because the closed
// notification leads to OnClosed, which takes the same mutex.
bool PvpServer::CloseChannel(const std::string& email, int code) {
    std::optional<WebSocketEndpoint::PeerId> peer;
    {
        std::lock_guard lock(m_mutex);
        const std::shared_ptr<Match> match = FindByEmailLocked(email);
        if (!match) return false;
        for (const Match::Side& side : match->sides) {
            if (!side.isBot && side.email == email) peer = side.peer;
        }
    }
    // The end of the match follows from the closed notification.
    return peer && m_sockets.Close(*peer, code);
}

bool PvpServer::CloseBotChannel(const std::string& rivalEmail) {
    std::lock_guard lock(m_mutex);
    const std::shared_ptr<Match> match = FindByEmailLocked(rivalEmail);
    if (!match || match->state == Match::State::Ended) return false;
    for (int side = 0; side < 2; ++side) {
        if (match->At(side).isBot) {
            // A match that has not started has no result to record, so it is just dropped. Later
            // on the human side, 1 - side, wins.
            if (match->state == Match::State::Forming) {
                RemoveLocked(match->id);
            } else {
                EndLocked(*match, 1 - side, "the bot's channel closed");
            }
            return true;
        }
    }
    return false;
}

void PvpServer::AnswerNextJoin(const std::string& email, std::string status) {
    std::lock_guard lock(m_mutex);
    // Used up by the account's next join that gets past the maintenance check; a second call
    // before then replaces the status.
    m_nextJoinStatus.insert_or_assign(email, std::move(status));
}

std::string PvpServer::MatchOf(const std::string& email) const {
    std::lock_guard lock(m_mutex);
    const std::shared_ptr<Match> match = FindByEmailLocked(email);
    return match ? match->id : std::string();
}

std::size_t PvpServer::RunningMatches() const {
    std::lock_guard lock(m_mutex);
    // Matches that are still forming count as well; ended ones are already gone from the map.
    return m_matches.size();
}

bool PvpServer::HasOpenChannel(const std::string& email) const {
    std::lock_guard lock(m_mutex);
    const std::shared_ptr<Match> match = FindByEmailLocked(email);
    if (!match) return false;
    return std::any_of(match->sides.begin(), match->sides.end(),
                       [&](const Match::Side& side) { return !side.isBot && side.email == email && side.peer; });
}

std::vector<std::string> PvpServer::Queue() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> emails;
    for (const Queued& queued : m_queue) emails.push_back(queued.email);
    return emails;
}

std::optional<battle::GameSnapshot> PvpServer::LastSnapshotOf(const std::string& email) const {
    std::lock_guard lock(m_mutex);
    // Filled as a match ends and kept after it is removed, until the same player's next match
    // overwrites it.
    const auto found = m_lastSnapshots.find(email);
    if (found == m_lastSnapshots.end()) return std::nullopt;
    return found->second;
}

// ---- Matchmaking ----------------------------------------------------------------------------

std::optional<ServerResponse> PvpServer::Authenticate(const ServerRequest& request, Queued& player) const {
    // Answers none on success, with the player filled in from the account; otherwise the error
    // response that the route returns as it is.
    const std::string* token = request.Header("X-Access-Token");
    if (token == nullptr || token->empty()) return ServerResponse::Error(401, "missing access token");
    const std::optional<Account> account = m_accounts.FindByToken(*token);
    if (!account) return ServerResponse::Error(401, "invalid access token");
    const std::string* name = request.Field("name");
    // The name is optional and only compared; the identity is taken from the token's account.
    if (name != nullptr && !name->empty() && *name != account->email) {
        Warn("a matchmaking request named another account than its token's; refused");
        return ServerResponse::Error(403, "the name is not the token's account");
    }
    player.email = account->email;
    player.userId = account->userId;
    return std::nullopt;
}

ServerResponse PvpServer::Status(const ServerRequest& request) {
    Queued player;
    if (auto refused = Authenticate(request, player)) return *refused;
    std::lock_guard lock(m_mutex);
    json::Writer writer;
    writer.BeginObject();
    writer.Key("matchmaking-status");
    writer.Value(m_maintenance ? "Maintenance" : "OK");
    writer.Key("players");
    writer.Value(std::to_string(m_queue.size()));
    writer.EndObject();
    return ServerResponse::Json(writer.Take());
}

ServerResponse PvpServer::Join(const ServerRequest& request) {
    Queued player;
    if (auto refused = Authenticate(request, player)) return *refused;
    std::lock_guard lock(m_mutex);
    // Checked before the scripted status, so a status set by AnswerNextJoin is not used up during
    // maintenance.
    if (m_maintenance) return Reply("KO", "", "Maintenance");
    if (const auto scripted = m_nextJoinStatus.find(player.email); scripted != m_nextJoinStatus.end()) {
        // Copied first, since the erase destroys the stored text.
        const std::string status = scripted->second;
        m_nextJoinStatus.erase(scripted);
        return Reply("KO", "", status);
    }
    // Joining twice, or while in a match, adds no second entry and is still answered as joined.
    // Pairing relies on one entry for each player.
    const bool queued =
        std::any_of(m_queue.begin(), m_queue.end(), [&](const Queued& entry) { return entry.email == player.email; });
    if (!queued && !FindByEmailLocked(player.email)) m_queue.push_back(player);
    return Reply("OK", "", "Joined");
}

ServerResponse PvpServer::Poll(const ServerRequest& request, bool humansOnly) {
    Queued player;
    if (auto refused = Authenticate(request, player)) return *refused;
    std::lock_guard lock(m_mutex);
    // Pairing happens on a poll. If A and B are queued and A polls, A becomes side 0 and B side 1;
    // B's own poll then finds the match here and gets the same ID. A match past Forming is not
    // offered again.
    if (const std::shared_ptr<Match> match = FindByEmailLocked(player.email)) {
        if (match->state == Match::State::Forming) return Reply("OK", match->id, "Rival found");
    }
    const auto self =
        std::find_if(m_queue.begin(), m_queue.end(), [&](const Queued& entry) { return entry.email == player.email; });
    if (self == m_queue.end()) return Reply("KO", "", "Not in the queue");
    // The first other entry, which is the one that has been in the queue longest.
    const auto rival =
        std::find_if(m_queue.begin(), m_queue.end(), [&](const Queued& entry) { return entry.email != player.email; });
    // Copies: forming the match takes both out of the queue.
    const Queued first = *self;
    std::shared_ptr<Match> match;
    if (rival != m_queue.end()) {
        match = FormLocked(first, Queued(*rival));
    } else if (m_botRival && !humansOnly) {
        match = FormLocked(first, std::nullopt);
    }
    if (!match) return Reply("OK", "", "Waiting");
    return Reply("OK", match->id, "Rival found");
}

ServerResponse PvpServer::Leave(const ServerRequest& request) {
    Queued player;
    if (auto refused = Authenticate(request, player)) return *refused;
    std::lock_guard lock(m_mutex);
    // Leaves the queue only. A match already formed is not touched, and a player who was not
    // queued gets OK too.
    std::erase_if(m_queue, [&](const Queued& entry) { return entry.email == player.email; });
    json::Writer writer;
    writer.BeginObject();
    writer.Key("result");
    writer.Value("OK");
    writer.EndObject();
    return ServerResponse::Json(writer.Take());
}

std::string PvpServer::NewOpaqueIdLocked() {
    static constexpr char k_hex[] = "0123456789abcdef";
    std::string id = "rival-";
    const std::uint64_t bits = m_random();
    // Sixteen digits of four bits use up the 64-bit value, lowest bits first: a value ending in
    // 0x2f gives an ID starting "rival-f2".
    for (int i = 0; i < 16; ++i) id += k_hex[(bits >> (i * 4)) & 0xF];
    return id;
}

std::shared_ptr<PvpServer::Match> PvpServer::FormLocked(const Queued& first, const std::optional<Queued>& second) {
    auto match = std::make_shared<Match>();
    match->id = "match-" + std::to_string(m_nextMatch++);
    // The mask keeps 31 bits, so a seed drawn here is never negative.
    match->seed = m_seedSource ? m_seedSource() : static_cast<std::int32_t>(m_random() & 0x7FFFFFFF);
    board::SubtractiveRandom draws(match->seed);
    for (std::size_t i = 0; i < k_bagSize; ++i) match->bag.push_back(static_cast<board::ElementType>(draws.Next(0, 5)));
    // Drawn from the same generator after the whole bag. The order matters: swapping the two steps
    // would change both results for a given seed.
    match->first = draws.Next(0, 2);
    match->formed = NowLocked();
    const auto fill = [&](Match::Side& side, const Queued& queued) {
        side.email = queued.email;
        side.userId = queued.userId;
        side.selfId = queued.email;
        side.opaqueId = NewOpaqueIdLocked();
        // Name and squad are taken once, as the match forms; later profile changes do not reach
        // it. Without a stored profile both stay empty.
        if (const std::optional<data::ProfileData> profile = m_profiles.Get(queued.userId)) {
            side.nickname = profile->Nickname.value_or("");
            side.squad = SquadOf(*profile);
        }
    };
    fill(match->At(0), first);
    if (second) {
        fill(match->At(1), *second);
    } else {
        Match::Side& bot = match->At(1);
        bot.isBot = true;
        bot.opaqueId = NewOpaqueIdLocked();
        // The bot has no e-mail, so both viewpoints know it by the same made-up ID.
        bot.selfId = bot.opaqueId;
        bot.nickname = "Bot";
        // Side 0 must be filled by now, as its squad is the fallback.
        bot.squad = m_botSquad ? *m_botSquad : match->At(0).squad;
    }
    std::erase_if(m_queue, [&](const Queued& entry) {
        return entry.email == first.email || (second && entry.email == second->email);
    });
    // From here on lookups by e-mail find the match, and Join no longer queues its players.
    m_matches[match->id] = match;
    Log("formed " + match->id + (second ? "" : " against the bot"));
    return match;
}

// Join queues nobody who is in a match and forming takes players off the queue, so the first hit
// is the only one. The bot is skipped because its e-mail is empty.
std::shared_ptr<PvpServer::Match> PvpServer::FindByEmailLocked(const std::string& email) const {
    for (const auto& [id, match] : m_matches) {
        for (const Match::Side& side : match->sides) {
            if (!side.isBot && side.email == email) return match;
        }
    }
    return nullptr;
}

std::shared_ptr<PvpServer::Match> PvpServer::FindByPeerLocked(WebSocketEndpoint::PeerId peer, int& side) const {
    for (const auto& [id, match] : m_matches) {
        for (int i = 0; i < 2; ++i) {
            // An empty peer equals no ID, so a closed side and the bot never fit. The output index
            // is written only on a hit.
            if (match->sides[static_cast<std::size_t>(i)].peer == peer) {
                side = i;
                return match;
            }
        }
    }
    return nullptr;
}

// Drops the map's share only. Callers that still use a Match reference afterwards must hold a
// shared_ptr of their own, as the socket handlers and the clock check do.
void PvpServer::RemoveLocked(const std::string& matchId) { m_matches.erase(matchId); }

std::chrono::steady_clock::time_point PvpServer::NowLocked() const {
    return m_clock ? m_clock() : std::chrono::steady_clock::now();
}

float PvpServer::SecondsPerTurn() const {
    const std::shared_ptr<const data::GameTables> tables = m_tables();
    try {
        // Read anew at each check, so changed tables also apply to the turn in progress. A value
        // that cannot be read is logged and replaced by the default; with no tables at all the
        // default is used without a warning.
        if (tables) return tables->Gameplay.GetFloat("k_pvpSecondsPerTurn");
    } catch (const std::exception& error) {
        Warn(std::string("no turn length in the tables: ") + error.what());
    }
    return k_defaultSecondsPerTurn;
}

// ---- The channel ----------------------------------------------------------------------------

void PvpServer::OnOpened(WebSocketEndpoint::PeerId peer, const std::string& email) {
    std::lock_guard lock(m_mutex);
    const std::shared_ptr<Match> match = FindByEmailLocked(email);
    // A channel opened after the start does not rejoin the match; it belongs to no side, and
    // OnMessage drops what it sends.
    if (!match || match->state != Match::State::Forming) {
        Log("a channel opened outside a forming match");
        return;
    }
    for (Match::Side& side : match->sides) {
        if (!side.isBot && side.email == email) side.peer = peer;
    }
    // The bot counts as open, so a match against it starts with the player's single channel.
    const bool bothOpen = std::all_of(match->sides.begin(), match->sides.end(),
                                      [](const Match::Side& side) { return side.isBot || side.peer.has_value(); });
    if (bothOpen) StartLocked(*match);
}

void PvpServer::OnClosed(WebSocketEndpoint::PeerId peer) {
    std::lock_guard lock(m_mutex);
    int side = 0;
    const std::shared_ptr<Match> match = FindByPeerLocked(peer, side);
    if (!match) return;
    // Cleared first, so that ending the match sends nothing to the closed channel. A forming match
    // goes on waiting: the player may open a new channel before the channel wait runs out.
    match->At(side).peer.reset();
    if (match->state == Match::State::Loading || match->state == Match::State::Playing) {
        EndLocked(*match, 1 - side, "a channel closed");
    }
}

void PvpServer::OnMessage(WebSocketEndpoint::PeerId peer, const std::string& text) {
    std::lock_guard lock(m_mutex);
    int side = 0;
    // This shared_ptr keeps the match alive while the message is handled, even if the message ends
    // and removes it.
    const std::shared_ptr<Match> match = FindByPeerLocked(peer, side);
    if (!match) {
        Warn("a message from a channel without a match; dropped");
        return;
    }
    HandleLocked(*match, side, text);
}

// Builds one resolver per side from the same bag, seed and starting side, with the two players
// swapped round. If either cannot start, the match is dropped without a result and the players are
// not queued again.
void PvpServer::StartLocked(Match& match) {
    const std::shared_ptr<const data::GameTables> tables = m_tables();
    for (int i = 0; i < 2; ++i) {
        const int rival = 1 - i;
        auto self = std::make_shared<battle::Player>();
        self->ID = match.IdFor(i, i);
        self->publicID = match.At(i).nickname;
        self->AliensData = match.At(i).squad;
        self->GroupType = GroupType::Ally;
        auto other = std::make_shared<battle::Player>();
        other->ID = match.IdFor(i, rival);
        other->publicID = match.At(rival).nickname;
        other->AliensData = match.At(rival).squad;
        other->GroupType = GroupType::Enemy;
        battle::PVPMatchData data;
        data.Player1 = self;
        data.Player2 = other;
        // The starter is named by the ID this side knows. If side 1 begins, side 0's resolver gets
        // side 1's opaque ID and side 1's resolver gets its own.
        data.FirstPlayer = match.IdFor(i, match.first);
        // The board turns its bag in place: each resolver turns a copy of its own.
        data.ColorBagData = std::make_shared<std::vector<board::ElementType>>(match.bag);
        data.Seed = match.seed;
        auto resolver = std::make_unique<battle::GameResolver>(tables);
        const battle::GameResolverResult started = resolver->Init(data);
        if (!started) {
            Warn(match.id + " cannot start: " + started.message);
            for (int receiver = 0; receiver < 2; ++receiver) {
                if (match.At(receiver).peer) SendLocked(match, receiver, "Game Cancelled", receiver, std::nullopt);
            }
            RemoveLocked(match.id);
            return;
        }
        match.At(i).resolver = std::move(resolver);
        if (match.At(i).isBot) {
            match.At(i).bot = std::make_unique<battle::Bot>(*match.At(i).resolver, battle::BotBehaviour::Behaviour1);
            // Seeding the bot from the match ties its random choices to the match's seed.
            match.At(i).bot->Reseed(match.seed);
            // No "playerready" will come from the bot, so it is ready from the start.
            match.At(i).ready = true;
        }
    }
    match.state = Match::State::Loading;
    for (int receiver = 0; receiver < 2; ++receiver) {
        if (match.At(receiver).isBot) continue;
        SendLocked(match, receiver, "Game Ready", match.first, std::nullopt);
    }
    Log(match.id + " ready");
}

void PvpServer::HandleLocked(Match& match, int side, const std::string& text) {
    PVPClientMessage message;
    if (const json::Result read = json::Read(text, message); !read) {
        Warn(match.id + ": an unreadable message dropped: " + read.Message());
        return;
    }
    // The resolvers may not exist yet in a forming match, so nothing past this line handles a
    // message for one.
    if (match.state == Match::State::Ended || match.state == Match::State::Forming) {
        Warn(match.id + ": \"" + message.action + "\" outside a running match dropped");
        return;
    }
    if (message.action == "playerready") {
        match.At(side).ready = true;
        // The state test lets the match begin once; a repeated "playerready" does not restart the
        // clock.
        if (match.state == Match::State::Loading && match.At(0).ready && match.At(1).ready) {
            match.state = Match::State::Playing;
            match.turnStarted = NowLocked();
            match.clockRunning = true;
            for (int receiver = 0; receiver < 2; ++receiver) {
                // Sent before the bot runs, so that the client hears of the start before the bot's
                // first action.
                if (!match.At(receiver).isBot) SendLocked(match, receiver, "matchready", receiver, std::nullopt);
            }
            RunBotLocked(match);
        }
    } else if (message.action == "move" || message.action == "ultimate") {
        ActLocked(match, side, message);
        // Does nothing unless the bot is now on turn; it also stops at once when the action ended
        // the match.
        RunBotLocked(match);
    } else if (message.action == "turnfinished") {
        TurnFinishedLocked(match, side);
    } else if (message.action == "surrender") {
        EndLocked(match, 1 - side, "a surrender");
    } else {
        Warn(match.id + ": an unknown action \"" + message.action + "\" dropped");
    }
}

// Takes an action of a player or the bot through three stages: check it, apply it to both
// resolvers, send it to the players. All checks come first, because an action applied to just one
// resolver would leave the two sides with different games.
void PvpServer::ActLocked(Match& match, int side, const PVPClientMessage& message) {
    const std::string& mover = match.At(side).isBot ? match.At(side).selfId : match.At(side).email;
    // The sender gets no answer to a refused action; the reason is only logged.
    const auto refuse = [&](const std::string& why) {
        Warn(match.id + ": \"" + message.action + "\" of " + mover + " not relayed: " + why);
    };
    if (match.state != Match::State::Playing) return refuse("the match has not started");
    if (match.awaitingTurnFinished) return refuse("the turn is changing");
    if (match.Acting() != side) return refuse("it is not the player's turn");
    battle::GameResolver& own = *match.At(side).resolver;
    battle::CombatResolver& combat = own.GetCombatResolver();
    const std::size_t squad = combat.GetPlayer(GroupType::Ally).Size();
    const std::size_t rivals = combat.GetPlayer(GroupType::Enemy).Size();
    const bool ultimate = message.action == "ultimate";
    if (!ultimate && (!message.orb1 || !message.orb2)) return refuse("a move needs two cells");
    if (const std::optional<std::string> problem = message.Check(squad)) return refuse(*problem);
    // A focus of -1 means none. With three rivals 0 to 2 pass and 3 is refused.
    if (message.focused != -1 && (message.focused < 0 || static_cast<std::size_t>(message.focused) >= rivals)) {
        return refuse("its focus lies outside the rival row");
    }
    if (ultimate) {
        const auto aliens = combat.GetPlayer(GroupType::Ally).AllAliens();
        const battle::GameAlienResolver* alien = aliens.at(static_cast<std::size_t>(message.alienPosition));
        if (alien == nullptr || !alien->IsAlive() || !alien->UltimateAvailable()) {
            return refuse("the creature's ultimate is not ready");
        }
    } else if (message.IsDoubleTap()) {
        const board::Vector2Integer cell = *message.orb1;
        if (!own.GetBoardResolver().Board()[cell.x][cell.y].HasSpecial()) return refuse("a double tap on no special");
    }

    for (int i = 0; i < 2; ++i) {
        battle::GameResolver& resolver = *match.At(i).resolver;
        // The same action is the Ally's in the mover's resolver and the Enemy's in the other one.
        const GroupType acting = i == side ? GroupType::Ally : GroupType::Enemy;
        if (ultimate) {
            resolver.GetCombatResolver().MakeUltimateAttack(acting, message.alienPosition, message.focused);
        } else if (message.IsDoubleTap()) {
            resolver.GetBoardResolver().CheckSpecialDoubleClick(*message.orb1, message.focused);
        } else {
            resolver.GetBoardResolver().SwapOrbs(*message.orb1, *message.orb2, message.focused);
        }
    }
    // Sent after both resolvers have moved on, so the attached snapshot shows the result. The
    // mover gets its own action back as well.
    for (int receiver = 0; receiver < 2; ++receiver) {
        if (!match.At(receiver).isBot) SendLocked(match, receiver, message.action, side, message);
    }
    if (own.GameFinished() || own.Aborted()) {
        // The mover's resolver decides; a double knock-out goes to the mover, its Ally.
        const bool rivalWon = own.GameFinished() &&
                              own.GetSnapshotManager().GetLastGameSnapshot().combatSnapshot.winner == GroupType::Enemy;
        // An aborted board that is not finished leaves rivalWon false, so the match goes to the
        // mover.
        EndLocked(match, rivalWon ? 1 - side : side, own.Aborted() ? "an aborted board" : "the rules");
        return;
    }
    // If the turn did not change, the same player goes on and its clock keeps running from the
    // start of the turn.
    if (own.GetSnapshotManager().GetLastGameSnapshot().turnSnapshot.turnChanged) {
        match.awaitingTurnFinished = true;
        match.clockRunning = false;
        // The bot's flag is preset, so against it the player's own "turnfinished" is enough.
        for (Match::Side& each : match.sides) each.turnFinished = each.isBot;
    }
}

void PvpServer::TurnFinishedLocked(Match& match, int side) {
    // A late or repeated "turnfinished" has no effect.
    if (!match.awaitingTurnFinished) return;
    match.At(side).turnFinished = true;
    if (!match.At(0).turnFinished || !match.At(1).turnFinished) return;
    match.awaitingTurnFinished = false;
    // The new turn is timed from here, so the time both clients took to finish the last one is not
    // charged to the player on turn.
    match.turnStarted = NowLocked();
    match.clockRunning = true;
    for (int receiver = 0; receiver < 2; ++receiver) {
        if (!match.At(receiver).isBot) SendLocked(match, receiver, "startnewturn", match.Acting(), std::nullopt);
    }
    RunBotLocked(match);
}

void PvpServer::TimeOutLocked(Match& match) {
    // Read before the resolvers time out, since that passes the turn on: "timeout" names the
    // player whose time ran out, and the later "startnewturn" the next one.
    const int acting = match.Acting();
    Log(match.id + ": the turn is over by the clock");
    for (Match::Side& side : match.sides) {
        side.resolver->TimeOut();
        // As a client applies a time-out: the new turn joins the last step, so the snapshots
        // of "timeout" and "startnewturn" read as the clients' own.
        side.resolver->GetSnapshotManager().GetLastTurnSnapshot() = side.resolver->GetTurnResolver().TurnSnapshot();
    }
    // A time-out waits for "turnfinished" like any other turn change; no new turn starts here.
    match.awaitingTurnFinished = true;
    match.clockRunning = false;
    for (Match::Side& side : match.sides) side.turnFinished = side.isBot;
    for (int receiver = 0; receiver < 2; ++receiver) {
        if (!match.At(receiver).isBot) SendLocked(match, receiver, "timeout", acting, std::nullopt);
    }
}

// The one place that records a result, whatever ended the match. Each player is told the winner by
// the ID it knows, and the match then leaves the map, which frees both players to join again.
void PvpServer::EndLocked(Match& match, int winner, const std::string& why) {
    // A second reason to end, such as a channel closing after a surrender, must not overwrite the
    // result.
    if (match.state == Match::State::Ended) return;
    match.state = Match::State::Ended;
    Log(match.id + " ended by " + why);
    for (int receiver = 0; receiver < 2; ++receiver) {
        Match::Side& side = match.At(receiver);
        if (side.isBot) continue;
        // Keyed by user ID, which is what the result command has; the snapshot below is keyed by
        // e-mail, as the lookup methods are.
        m_lastResults[side.userId] = receiver == winner;
        if (side.resolver && !side.resolver->GetSnapshotManager().GameSnapshots().empty()) {
            m_lastSnapshots[side.email] = side.resolver->GetSnapshotManager().GetLastGameSnapshot();
        }
        if (side.peer) SendLocked(match, receiver, "matchended", winner, std::nullopt);
    }
    RemoveLocked(match.id);
}

void PvpServer::RunBotLocked(Match& match) {
    for (int step = 0; step < k_maxBotActionsInARow; ++step) {
        // Tested again at each step, because the last action may have ended the match or begun a
        // turn change.
        if (match.state != Match::State::Playing || match.awaitingTurnFinished) return;
        const int side = match.Acting();
        Match::Side& bot = match.At(side);
        if (!bot.isBot) return;
        const std::optional<battle::Bot::Action> action = bot.bot->getAction();
        if (!action) return;  // the turn clock ends its turn
        const auto& cells = action->second;
        PVPClientMessage message;
        switch (action->first) {
        // The action's cells carry different things: an ultimate has the creature's position in
        // the first cell's x, and a move may carry its focus in the x of a third. Cells (2,3),
        // (2,4), (1,0) swap the first two with focus 1; without the third the focus is -1.
        case battle::BotAction::UltimateAttack: message = PVPClientMessage::Ultimate(cells[0].x, -1); break;
        case battle::BotAction::SpecialBomb: message = PVPClientMessage::DoubleTap(cells[0], -1); break;
        case battle::BotAction::Movement:
            message = PVPClientMessage::Move(cells[0], cells[1], cells.size() > 2 ? cells[2].x : -1);
            break;
        }
        // An accepted action adds snapshots to the bot's resolver, so an unchanged count shows
        // that ActLocked refused it.
        const std::size_t before = bot.resolver->GetSnapshotManager().GameSnapshots().size();
        ActLocked(match, side, message);
        if (match.state == Match::State::Playing &&
            bot.resolver->GetSnapshotManager().GameSnapshots().size() == before) {
            return;  // refused: nothing would change on a repeat
        }
    }
}

void PvpServer::CheckClocksLocked() {
    if (m_matches.empty()) return;
    const auto now = NowLocked();
    const auto turn = std::chrono::duration<float>(SecondsPerTurn());
    // Works on a copy, since cancelling a match erases it from the map, which would break a loop
    // over the map itself. The copied pointers also keep each match alive to the end of its step.
    std::vector<std::shared_ptr<Match>> matches;
    for (const auto& [id, match] : m_matches) matches.push_back(match);
    for (const std::shared_ptr<Match>& match : matches) {
        if (match->state == Match::State::Forming && now - match->formed >= m_channelWait) {
            for (int receiver = 0; receiver < 2; ++receiver) {
                Match::Side& side = match->At(receiver);
                // Only a player whose channel did open is told and goes back into the queue, at
                // its end. One who never connected has to join again.
                if (side.isBot || !side.peer) continue;
                SendLocked(*match, receiver, "Game Cancelled", receiver, std::nullopt);
                m_queue.push_back({side.email, side.userId});
            }
            Log(match->id + " cancelled: a channel did not open");
            RemoveLocked(match->id);
        } else if (match->state == Match::State::Playing && match->clockRunning &&
                   now - match->turnStarted >= std::chrono::duration_cast<std::chrono::steady_clock::duration>(turn)) {
            TimeOutLocked(*match);
        }
    }
}

// Builds a message from the receiver's point of view: the player it is about is named by the ID
// the receiver knows, and the snapshot comes from the receiver's own resolver. A side without a
// channel is skipped.
void PvpServer::SendLocked(Match& match, int receiver, const std::string& status, int about,
                           const std::optional<PVPClientMessage>& action) {
    Match::Side& side = match.At(receiver);
    if (!side.peer) return;
    battle::PVPMessage message;
    message.action = action;
    message.status = status;
    message.result = "OK";
    message.matchid = match.id;
    message.currentPlayer = match.IdFor(receiver, about);
    // Only the opening message carries both squads, the bag and the seed. The bag is the match's
    // own, which no resolver has turned.
    if (status == "Game Ready") {
        const auto& data = std::get<battle::PVPMatchData>(side.resolver->GetMatchData());
        message.Ally = *data.Player1;
        message.Enemy = *data.Player2;
        message.cologbag = match.bag;
        message.seed = match.seed;
    }
    // A cancelled match may have no resolver, or one that failed to start, so its message goes out
    // without a snapshot.
    if (side.resolver && status != "Game Cancelled") {
        message.gameSnapshot = side.resolver->GetSnapshotManager().GetLastGameSnapshot();
        if (status == "startnewturn" && side.alterNextTurn) {
            // Changes the message's copy only; the resolver's record of the game stays as it is.
            side.alterNextTurn(*message.gameSnapshot);
            side.alterNextTurn = nullptr;
        }
    }
    m_sockets.SendText(*side.peer, json::Write(message));
}

// ---- The result -----------------------------------------------------------------------------

CommandEndpoint::Outcome PvpServer::LastResult(CommandEndpoint::Context& context) {
    std::optional<bool> won;
    {
        std::lock_guard lock(m_mutex);
        if (const auto found = m_lastResults.find(context.userId); found != m_lastResults.end()) {
            won = found->second;
            // Taken out as it is read, so a match counts once. Asking again changes no trophies
            // and answers with an untouched loot.
            m_lastResults.erase(found);
        }
    }
    data::ProfileData& profile = context.profile;
    data::PvpLoot loot;
    if (won) {
        const int before = profile.Trophies;
        if (*won) {
            // The multiplier raises a win only; a loss below costs the plain amount.
            profile.Trophies = before + k_trophiesPerMatch * profile.TrophiesMultiplier;
            profile.WinStreak += 1;
        } else {
            // Trophies stop at zero. If 30 were at stake and the player had 10, the new count is 0
            // and the loot reports -10, the real change.
            profile.Trophies = std::max(0, before - k_trophiesPerMatch);
            profile.WinStreak = 0;
        }
        loot.Trophies = profile.Trophies - before;
        const std::shared_ptr<const data::GameTables> tables = m_tables();
        // Looked up with the new count, so a win that reaches a higher league offers that league's
        // chests at once.
        const auto league = tables ? CurrentLeague(*tables, profile.Trophies) : std::nullopt;
        if (*won && league) {
            // A league reached offers its milestone chests; the lobby claims them.
            if (!profile.ClaimedRewards) profile.ClaimedRewards.emplace();
            auto& milestones = (*profile.ClaimedRewards)[league->first];
            for (const auto& [trophies, reward] : league->second.Rewards) {
                // Only missing milestones are added; one already claimed keeps its true and cannot
                // be opened again.
                if (milestones.FindValue(trophies) == nullptr) milestones[trophies] = false;
            }
        }
    }
    // Stored even without a result, so the loot of an earlier match does not linger in the
    // profile.
    profile.CurrentPVPLoot = loot;
    CommandEndpoint::Outcome outcome;
    outcome.meta = json::Write(loot);
    return outcome;
}

}  // namespace devbackend
