#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "battle/rules/GameSnapshot.h"
#include "battle/rules/PVPClientMessage.h"
#include "data/AlienData.h"
#include "devbackend/CommandEndpoint.h"
#include "devbackend/RouteTable.h"
#include "devbackend/WebSocketEndpoint.h"

namespace data {
struct GameTables;
}

namespace devbackend {

class AccountStore;
class ProfileStore;

// Matchmaking and the lockstep server of PvP matches.
//
// Matchmaking (POST, on the "aeon" base): "/mm/matchmakingstatus", "/mm/joinlobby",
// "/mm/userStatus", "/mm/userStatus-humans-only", "/mm/leave-queue", "/mm/leavelobby".
// The player is the account of the "X-Access-Token"; a "name" field naming another
// account is refused (403). Two queued players are paired at a poll; with the bot rival
// switched on, a player polling alone (not humans-only) is paired with the backend's bot.
//
// The channel ("/pvp/{e-mail}", WebSocketEndpoint): once both players' channels are open,
// each gets "Game Ready" in its own perspective (itself as Ally with its e-mail as ID, the
// rival as Enemy with an opaque ID). Each player has a GameResolver of its own, built from
// its own description with its own copy of the bag and the backend's tables, so every
// snapshot it is sent is its own. Moves are checked against the mover's resolver before
// they are applied to both and echoed; the turn clock, time-outs, the end of the match and
// "Game Cancelled" (a second channel that does not open in time) are decided here.
//
// Every match is a value of its own: many run at once in one process. All state is kept
// under one lock; HTTP handlers, channel notifications, the clock thread and the test hooks
// may call in from any thread.
class PvpServer {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using TablesSource = std::function<std::shared_ptr<const data::GameTables>()>;
    using SnapshotChange = std::function<void(battle::GameSnapshot&)>;

    // The trophies a match moves: a win gives this times the winner's TrophiesMultiplier,
    // a loss takes it (never below 0).
    static constexpr int k_trophiesPerMatch = 25;
    // How long a formed match waits for its second channel by default.
    static constexpr std::chrono::seconds k_defaultChannelWait{15};
    // When the tables lack k_pvpSecondsPerTurn.
    static constexpr float k_defaultSecondsPerTurn = 25.0f;

    PvpServer(AccountStore& accounts, ProfileStore& profiles, WebSocketEndpoint& sockets, TablesSource tables);
    ~PvpServer();
    PvpServer(const PvpServer&) = delete;
    PvpServer& operator=(const PvpServer&) = delete;

    void Register(RouteTable& routes, CommandEndpoint& commands);

    // A lone player is paired with the backend's bot (tests, local play). `squad`: the
    // bot's creatures; none: a copy of its rival's squad.
    void SetBotRival(bool enabled, std::optional<std::vector<data::AlienData>> squad = std::nullopt);
    // Matchmaking answers "Maintenance" to joins and status requests.
    void SetMaintenance(bool maintenance);
    void SetChannelWait(std::chrono::milliseconds wait);
    // The turn clock and the channel wait read this clock; Tick() looks at it (the
    // server's own thread calls Tick every 50 ms as well).
    void SetClock(Clock clock);
    // The seed of the next matches (each call draws one); none: random.
    void SetSeedSource(std::function<std::int32_t()> source);
    void Tick();

    // Test hooks. Each answers false when the player is in no running match.
    // The acting player's time runs out now.
    bool ExpireTurn(const std::string& email);
    // The snapshot of the player's next "startnewturn" is changed by `change` before it
    // goes out (the server's own state stays).
    bool AlterNextSnapshot(const std::string& email, SnapshotChange change);
    // Closes the player's channel (1000); for the bot rival of `email`'s match, its side
    // ends as a lost connection.
    bool CloseChannel(const std::string& email, int code = 1000);
    bool CloseBotChannel(const std::string& rivalEmail);
    // The account's next "/mm/joinlobby" is answered 200 with result "KO" and this
    // `status` (e.g. "NoInvitationFound": the friend's invitation is gone), and does
    // not queue the player; the joins after it are served as usual.
    void AnswerNextJoin(const std::string& email, std::string status);

    // What the server knows of a player's match, for tests: its id, empty when none.
    std::string MatchOf(const std::string& email) const;
    std::size_t RunningMatches() const;
    // Whether the server has seen the player's channel open (its handshake ends
    // before the server's own notice of it).
    bool HasOpenChannel(const std::string& email) const;
    // The e-mails waiting in the queue, in order.
    std::vector<std::string> Queue() const;
    // The last game snapshot of the player's own copy of its last ended match (what its
    // "matchended" carried); none before one ended.
    std::optional<battle::GameSnapshot> LastSnapshotOf(const std::string& email) const;

    struct Match;

private:
    struct Queued {
        std::string email;
        std::string userId;
    };

    ServerResponse Status(const ServerRequest& request);
    ServerResponse Join(const ServerRequest& request);
    ServerResponse Poll(const ServerRequest& request, bool humansOnly);
    ServerResponse Leave(const ServerRequest& request);
    // The account of the request's token, refusing a "name" of another account.
    std::optional<ServerResponse> Authenticate(const ServerRequest& request, Queued& player) const;
    CommandEndpoint::Outcome LastResult(CommandEndpoint::Context& context);

    void OnOpened(WebSocketEndpoint::PeerId peer, const std::string& email);
    void OnClosed(WebSocketEndpoint::PeerId peer);
    void OnMessage(WebSocketEndpoint::PeerId peer, const std::string& text);

    // Under m_mutex.
    std::shared_ptr<Match> FormLocked(const Queued& first, const std::optional<Queued>& second);
    std::shared_ptr<Match> FindByEmailLocked(const std::string& email) const;
    std::shared_ptr<Match> FindByPeerLocked(WebSocketEndpoint::PeerId peer, int& side) const;
    void StartLocked(Match& match);
    void HandleLocked(Match& match, int side, const std::string& text);
    void ActLocked(Match& match, int side, const battle::PVPClientMessage& message);
    void TurnFinishedLocked(Match& match, int side);
    void TimeOutLocked(Match& match);
    void EndLocked(Match& match, int winner, const std::string& why);
    void RunBotLocked(Match& match);
    void CheckClocksLocked();
    void SendLocked(Match& match, int receiver, const std::string& status, int about,
                    const std::optional<battle::PVPClientMessage>& action);
    void RemoveLocked(const std::string& matchId);
    std::chrono::steady_clock::time_point NowLocked() const;
    float SecondsPerTurn() const;
    std::string NewOpaqueIdLocked();

    AccountStore& m_accounts;
    ProfileStore& m_profiles;
    WebSocketEndpoint& m_sockets;
    TablesSource m_tables;

    mutable std::mutex m_mutex;
    std::deque<Queued> m_queue;
    std::map<std::string, std::shared_ptr<Match>> m_matches;
    // user id -> won, the last match's result until "GetLastPVPResult" takes it.
    std::map<std::string, bool> m_lastResults;
    std::map<std::string, battle::GameSnapshot> m_lastSnapshots;
    // e-mail -> the status its next join is answered with.
    std::map<std::string, std::string> m_nextJoinStatus;
    bool m_botRival = false;
    std::optional<std::vector<data::AlienData>> m_botSquad;
    bool m_maintenance = false;
    std::chrono::milliseconds m_channelWait = k_defaultChannelWait;
    Clock m_clock;
    std::function<std::int32_t()> m_seedSource;
    std::mt19937_64 m_random;
    std::uint64_t m_nextMatch = 1;

    std::mutex m_threadMutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace devbackend
