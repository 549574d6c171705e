#include "devbackend/PvpServer.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "battle/rules/PVPClientMessage.h"
#include "battle/rules/PVPMessage.h"
#include "data/ProfileData.h"
#include "data/ProfileRecords.h"
#include "data/ProfileResolverResponse.h"
#include "devbackend/DevBackend.h"
#include "devbackend/LoopbackExchange.h"
#include "devbackend/QueueEntry.h"
#include "devbackend/TestBackend.h"
#include "logging/Logger.h"
#include "json/Json.h"

namespace devbackend {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using battle::PVPClientMessage;
using battle::PVPMessage;
using platform::HttpRequest;
using platform::HttpResponse;

constexpr auto k_wait = std::chrono::seconds(20);

data::ProfileData FixtureProfile() {
    data::ProfileData profile;
    EXPECT_TRUE(json::Read(FixtureText("profiles/profile.json"), profile));
    return profile;
}

// A scripted client of the channel: a thread of its own reads (and so answers the
// server's close), the test waits for what it read, bounded in time; every message kept.
class Channel {
public:
    Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    ~Channel() { Reset(); }

    // The status of the upgrade answer (101 when upgraded).
    unsigned Open(std::uint16_t port, const std::string& target, const std::string& token) {
        Reset();
        m_context = std::make_unique<asio::io_context>();
        tcp::socket socket(*m_context);
        socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), port));
        m_ws.emplace(std::move(socket));
        m_ws->set_option(websocket::stream_base::decorator(
            [token](websocket::request_type& request) { request.set("X-Access-Token", token); }));
        // The asynchronous handshake keeps a refusal's answer (the blocking one drops it).
        websocket::response_type response;
        m_ws->async_handshake(response, "127.0.0.1", "/pvp/" + target, [](beast::error_code) {});
        m_context->run_for(k_wait);
        m_context->restart();
        if (response.result_int() == 101) {
            Read();
            m_thread = std::thread([this] { m_context->run(); });
        }
        return response.result_int();
    }

    void Send(const PVPClientMessage& message) { SendText(json::Write(message)); }
    void SendText(std::string text) {
        auto bytes = std::make_shared<std::string>(std::move(text));
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> sent = done->get_future();
        asio::post(*m_context, [this, bytes, done] {
            m_ws->async_write(asio::buffer(*bytes),
                              [bytes, done](beast::error_code, std::size_t) { done->set_value(); });
        });
        EXPECT_EQ(sent.wait_for(k_wait), std::future_status::ready);
    }

    // The next message, or none when nothing came in time or the channel ended.
    std::optional<PVPMessage> Next(std::chrono::milliseconds limit = k_wait) {
        std::unique_lock lock(m_mutex);
        m_arrived.wait_for(lock, limit, [this] { return !m_inbox.empty() || m_ended; });
        if (m_inbox.empty()) return std::nullopt;
        const std::string text = std::move(m_inbox.front());
        m_inbox.pop_front();
        PVPMessage message;
        EXPECT_TRUE(json::Read(text, message)) << text;
        m_texts.push_back(text);
        return message;
    }

    // Reads until a message of that status; none when the channel ends first.
    std::optional<PVPMessage> NextWith(const std::string& status) {
        for (int guard = 0; guard < 1000; ++guard) {
            std::optional<PVPMessage> message = Next();
            if (!message || message->status == status) return message;
        }
        return std::nullopt;
    }

    bool Ended() {
        std::lock_guard lock(m_mutex);
        return m_ended;
    }

    // Drops the connection; ready for another Open.
    void Reset() {
        if (m_thread.joinable()) {
            asio::post(*m_context, [this] {
                beast::error_code ignored;
                beast::get_lowest_layer(*m_ws).close(ignored);
            });
            m_thread.join();
        }
        m_ws.reset();
        m_context.reset();
        std::lock_guard lock(m_mutex);
        m_inbox.clear();
        m_texts.clear();
        m_ended = false;
    }

    // What Next has handed out, in order.
    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    void Read() {
        m_ws->async_read(m_buffer, [this](beast::error_code error, std::size_t) {
            std::lock_guard lock(m_mutex);
            if (error) {
                m_ended = true;
            } else {
                m_inbox.push_back(beast::buffers_to_string(m_buffer.data()));
                m_buffer.consume(m_buffer.size());
            }
            m_arrived.notify_all();
            if (!error) Read();
        });
    }

    std::unique_ptr<asio::io_context> m_context;
    std::optional<websocket::stream<tcp::socket>> m_ws;
    beast::flat_buffer m_buffer;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::deque<std::string> m_inbox;
    bool m_ended = false;
    std::vector<std::string> m_texts;
};

struct Account {
    std::string userId;
    std::string email;
    std::string token;
};

class PvpServerTest : public testing::Test {
protected:
    void SetUp() override {
        for (const Account& account : {m_a, m_b}) {
            m_backend.Accounts().SeedAccount(account.userId, account.token, account.email);
            data::ProfileData profile = FixtureProfile();
            profile.Nickname = "nick-" + account.userId;
            m_backend.Profiles().Put(account.userId, profile);
        }
        m_backend.Pvp().SetClock([this] { return m_now.load(); });
        m_backend.Pvp().SetSeedSource([] { return 7; });
    }

    HttpResponse Post(const std::string& path, const Account& account, std::optional<std::string> name = {}) {
        platform::HttpHeaders headers;
        if (!account.token.empty()) headers.emplace_back("X-Access-Token", account.token);
        return Exchange(
            m_client,
            HttpRequest::PostForm(m_backend.BaseUrl() + path,
                                  {{"name", name.value_or(account.email)}, {"Inviter", ""}, {"Invited", ""}}, headers));
    }

    // The reply's (result, matchId, status).
    std::vector<std::string> Reply(const HttpResponse& response) {
        json::Value value;
        if (!json::Read(response.body, value) || !value.IsObject()) return {"unreadable: " + response.body};
        std::vector<std::string> fields;
        for (const char* key : {"result", "matchId", "status"}) {
            const json::Value* field = value.Find(key);
            fields.push_back(field != nullptr && field->IsString() ? field->Text() : std::string());
        }
        return fields;
    }

    // Both players joined, paired and on their channels, at "Game Ready".
    void Pair() {
        ASSERT_EQ(Post("/mm/joinlobby", m_a).status, 200);
        ASSERT_EQ(Post("/mm/joinlobby", m_b).status, 200);
        ASSERT_FALSE(Reply(Post("/mm/userStatus", m_a))[1].empty());
        ASSERT_EQ(m_channelA.Open(m_backend.Port(), m_a.email, m_a.token), 101u);
        ASSERT_EQ(m_channelB.Open(m_backend.Port(), m_b.email, m_b.token), 101u);
        m_readyA = m_channelA.NextWith("Game Ready");
        m_readyB = m_channelB.NextWith("Game Ready");
        ASSERT_TRUE(m_readyA && m_readyB);
    }

    // Paired and past "matchready"; the first mover's channel and the other's.
    void Start() {
        Pair();
        m_channelA.Send(PVPClientMessage::PlayerReady());
        m_channelB.Send(PVPClientMessage::PlayerReady());
        ASSERT_TRUE(m_channelA.NextWith("matchready"));
        ASSERT_TRUE(m_channelB.NextWith("matchready"));
    }
    bool AMovesFirst() const { return m_readyA->currentPlayer == m_a.email; }

    // The move the snapshot's board suggests.
    static PVPClientMessage Suggested(const PVPMessage& message) {
        const auto& step = message.gameSnapshot->boardSnapshots.back();
        return PVPClientMessage::Move(step.suggestedMatch->Item1, step.suggestedMatch->Item2, -1);
    }

    data::ProfileData Stored(const Account& account) { return *m_backend.Profiles().Get(account.userId); }

    // "GetLastPVPResult" of the account; answers the reply's loot.
    std::optional<data::PvpLoot> LastResult(const Account& account) {
        const HttpResponse response =
            Exchange(m_client, HttpRequest::PostForm(m_backend.BaseUrl() + "/enqueued-command",
                                                     {{"queue", "[" + Entry("GetLastPVPResult", "\"\"", "null") + "]"}},
                                                     {{"X-Access-Token", account.token}}));
        EXPECT_EQ(response.status, 200) << response.body;
        data::ProfileResolverResponse reply;
        data::PvpLoot loot;
        if (!json::Read(response.body, reply) || !reply.meta || !json::Read(*reply.meta, loot)) return std::nullopt;
        return loot;
    }

    logging::ScopedLogCapture m_log;
    // Read by the server's clock thread too, so it outlives the backend.
    std::atomic<std::chrono::steady_clock::time_point> m_now{std::chrono::steady_clock::time_point{} +
                                                             std::chrono::hours(1)};
    void Advance(std::chrono::steady_clock::duration by) { m_now.store(m_now.load() + by); }
    TestBackend m_backend;
    platform::BeastHttpClient m_client;
    Account m_a{"u-a", "ana@x.com", "token-a"};
    Account m_b{"u-b", "bo+1@x.com", "token-b"};
    Channel m_channelA;
    Channel m_channelB;
    std::optional<PVPMessage> m_readyA;
    std::optional<PVPMessage> m_readyB;
};

TEST_F(PvpServerTest, MatchmakingAnswersThePlayerOfTheToken) {
    EXPECT_EQ(Post("/mm/joinlobby", Account{"", m_a.email, ""}).status, 401);
    EXPECT_EQ(Post("/mm/joinlobby", Account{"", m_a.email, "forged"}).status, 401);
    EXPECT_EQ(Post("/mm/joinlobby", m_a, m_b.email).status, 403);
    EXPECT_TRUE(m_backend.Pvp().Queue().empty());

    EXPECT_EQ(Reply(Post("/mm/userStatus", m_a))[0], "KO");
    EXPECT_EQ(Reply(Post("/mm/joinlobby", m_a)), (std::vector<std::string>{"OK", "", "Joined"}));
    EXPECT_EQ(Reply(Post("/mm/userStatus", m_a)), (std::vector<std::string>{"OK", "", "Waiting"}));
    EXPECT_EQ(Reply(Post("/mm/userStatus-humans-only", m_a))[1], "");
    EXPECT_EQ(Post("/mm/matchmakingstatus", m_b).body, R"({"matchmaking-status":"OK","players":"1"})");
    EXPECT_EQ(Post("/mm/leave-queue", m_a).status, 200);
    EXPECT_TRUE(m_backend.Pvp().Queue().empty());

    m_backend.Pvp().SetMaintenance(true);
    const HttpResponse join = Post("/mm/joinlobby", m_a);
    EXPECT_EQ(join.status, 200);
    EXPECT_EQ(Reply(join)[2], "Maintenance");
    EXPECT_EQ(Post("/mm/matchmakingstatus", m_a).body, R"({"matchmaking-status":"Maintenance","players":"0"})");
    m_backend.Pvp().SetMaintenance(false);

    // A scripted answer serves the account's next join only, and queues nobody.
    m_backend.Pvp().AnswerNextJoin(m_a.email, "NoInvitationFound");
    const HttpResponse scripted = Post("/mm/joinlobby", m_a);
    EXPECT_EQ(scripted.status, 200);
    EXPECT_EQ(Reply(scripted), (std::vector<std::string>{"KO", "", "NoInvitationFound"}));
    EXPECT_TRUE(m_backend.Pvp().Queue().empty());

    ASSERT_EQ(Post("/mm/joinlobby", m_a).status, 200);
    ASSERT_EQ(Post("/mm/joinlobby", m_b).status, 200);
    const std::string matchId = Reply(Post("/mm/userStatus", m_b))[1];
    EXPECT_FALSE(matchId.empty());
    EXPECT_EQ(Reply(Post("/mm/userStatus", m_a))[1], matchId);
    EXPECT_TRUE(m_backend.Pvp().Queue().empty());
}

// Each player is its own Ally under its e-mail and knows the rival only by an opaque ID;
// the channel opens only with the account's own token.
TEST_F(PvpServerTest, GameReadyDescribesTheMatchInEachPlayersTerms) {
    ASSERT_EQ(Post("/mm/joinlobby", m_a).status, 200);
    ASSERT_EQ(Post("/mm/joinlobby", m_b).status, 200);
    ASSERT_FALSE(Reply(Post("/mm/userStatus", m_a))[1].empty());
    Channel forged;
    EXPECT_EQ(forged.Open(m_backend.Port(), m_a.email, m_b.token), 401u);
    ASSERT_EQ(m_channelA.Open(m_backend.Port(), m_a.email, m_a.token), 101u);
    ASSERT_EQ(m_channelB.Open(m_backend.Port(), "bo%2B1@x.com", m_b.token), 101u);
    m_readyA = m_channelA.NextWith("Game Ready");
    m_readyB = m_channelB.NextWith("Game Ready");
    ASSERT_TRUE(m_readyA && m_readyB);

    for (const auto& [self, rival, ready] : {std::tuple{m_a, m_b, *m_readyA}, std::tuple{m_b, m_a, *m_readyB}}) {
        ASSERT_TRUE(ready.Ally && ready.Enemy);
        EXPECT_EQ(ready.Ally->ID, self.email);
        EXPECT_EQ(ready.Ally->publicID, "nick-" + self.userId);
        EXPECT_EQ(ready.Enemy->publicID, "nick-" + rival.userId);
        EXPECT_FALSE(ready.Ally->AliensData.empty());
        EXPECT_EQ(ready.Enemy->AliensData.size(), ready.Ally->AliensData.size());
        EXPECT_EQ(ready.seed, 7);
        EXPECT_EQ(ready.cologbag, m_readyA->cologbag);
        for (const std::string& text : {json::Write(ready)}) {
            EXPECT_EQ(text.find(rival.email), std::string::npos) << "the rival's e-mail leaked: " << text;
        }
    }
    EXPECT_EQ(m_readyA->Enemy->ID.empty(), false);
    EXPECT_NE(m_readyA->Enemy->ID, m_readyB->Ally->ID);
    // One first player, named as each receiver knows it.
    const bool aFirst = m_readyA->currentPlayer == m_a.email;
    EXPECT_EQ(m_readyA->currentPlayer, aFirst ? m_a.email : m_readyA->Enemy->ID);
    EXPECT_EQ(m_readyB->currentPlayer, aFirst ? m_readyB->Enemy->ID : m_b.email);
}

// A checked move of the player on turn reaches both, each with its own snapshot; a move
// out of turn, one whose cells are neither adjacent nor equal, an unreadable text and a
// double tap on no special are not relayed. A changed turn starts once both finished it.
TEST_F(PvpServerTest, RelaysOnlyCheckedMovesOfThePlayerOnTurn) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Channel& mover = AMovesFirst() ? m_channelA : m_channelB;
    Channel& waiting = AMovesFirst() ? m_channelB : m_channelA;
    const std::string moverEmail = AMovesFirst() ? m_a.email : m_b.email;
    const PVPMessage& moverReady = AMovesFirst() ? *m_readyA : *m_readyB;

    PVPClientMessage good = Suggested(moverReady);
    waiting.Send(good);
    mover.Send(PVPClientMessage::Move({0, 0}, {2, 0}, -1));
    mover.Send(PVPClientMessage::Move({0, 0}, {0, 9}, -1));
    mover.SendText("{not json");
    mover.Send(PVPClientMessage::Move({0, 0}, {1, 0}, 7));
    mover.Send(PVPClientMessage::DoubleTap({0, 0}, -1));
    mover.Send(PVPClientMessage::Ultimate(0, -1));  // no creature's ultimate is ready yet
    mover.Send(PVPClientMessage::Ultimate(9, -1));
    mover.Send(good);
    for (Channel* channel : {&mover, &waiting}) {
        std::optional<PVPMessage> echo = channel->Next();
        ASSERT_TRUE(echo);
        EXPECT_EQ(echo->status, "move");
        EXPECT_EQ(echo->action, good);
        ASSERT_TRUE(echo->gameSnapshot);
        const bool own = echo->currentPlayer == moverEmail;
        EXPECT_EQ(own, channel == &mover);
        // Its own perspective: the mover acted as Ally in its own snapshot.
        EXPECT_EQ(echo->gameSnapshot->combatSnapshot.actualPlayerGroup,
                  own ? battle::GroupType::Ally : battle::GroupType::Enemy);
    }

    // Play on until the turn changes, then both finish it.
    std::optional<PVPMessage> last;
    for (int moves = 0; moves < 10; ++moves) {
        PVPMessage latest;
        ASSERT_TRUE(json::Read(mover.Texts().back(), latest));
        if (latest.gameSnapshot->turnSnapshot.turnChanged) break;
        mover.Send(Suggested(latest));
        ASSERT_TRUE(mover.Next());
        ASSERT_TRUE(waiting.Next());
    }
    mover.Send(PVPClientMessage::TurnFinished());
    EXPECT_FALSE(waiting.Next(std::chrono::milliseconds(300))) << "a new turn before both finished";
    waiting.Send(PVPClientMessage::TurnFinished());
    for (Channel* channel : {&mover, &waiting}) {
        const std::optional<PVPMessage> next = channel->Next();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->status, "startnewturn");
        EXPECT_EQ(next->currentPlayer == moverEmail, false) << "the turn passed to the rival";
    }
}

TEST_F(PvpServerTest, TheTurnClockAndTheHookTimeTheTurnOut) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Advance(std::chrono::seconds(24));
    m_backend.Pvp().Tick();
    EXPECT_FALSE(m_channelA.Next(std::chrono::milliseconds(200)));
    Advance(std::chrono::seconds(2));  // past the tables' 25 s
    m_backend.Pvp().Tick();
    for (Channel* channel : {&m_channelA, &m_channelB}) {
        const std::optional<PVPMessage> timeout = channel->Next();
        ASSERT_TRUE(timeout);
        EXPECT_EQ(timeout->status, "timeout");
        EXPECT_TRUE(timeout->gameSnapshot->turnSnapshot.turnChanged);
        channel->Send(PVPClientMessage::TurnFinished());
    }
    ASSERT_TRUE(m_channelA.NextWith("startnewturn"));
    ASSERT_TRUE(m_channelB.NextWith("startnewturn"));

    // The hook, with an altered snapshot for one player at the next new turn.
    ASSERT_TRUE(
        m_backend.Pvp().AlterNextSnapshot(m_a.email, [](battle::GameSnapshot& snapshot) { snapshot.tavinCnt += 5; }));
    ASSERT_TRUE(m_backend.Pvp().ExpireTurn(m_b.email));
    const std::optional<PVPMessage> timeoutA = m_channelA.NextWith("timeout");
    const std::optional<PVPMessage> timeoutB = m_channelB.NextWith("timeout");
    ASSERT_TRUE(timeoutA && timeoutB);
    m_channelA.Send(PVPClientMessage::TurnFinished());
    m_channelB.Send(PVPClientMessage::TurnFinished());
    const std::optional<PVPMessage> turnA = m_channelA.NextWith("startnewturn");
    const std::optional<PVPMessage> turnB = m_channelB.NextWith("startnewturn");
    ASSERT_TRUE(turnA && turnB);
    EXPECT_EQ(turnA->gameSnapshot->tavinCnt, turnB->gameSnapshot->tavinCnt + 5);
}

// Surrender, a closed channel and the bot's lost connection each end the match for the
// other side, named as each receiver knows the winner; the result waits for
// "GetLastPVPResult".
TEST_F(PvpServerTest, TheMatchEndsForTheOtherSide) {
    ASSERT_NO_FATAL_FAILURE(Start());
    m_channelA.Send(PVPClientMessage::Surrender());
    const std::optional<PVPMessage> endA = m_channelA.NextWith("matchended");
    const std::optional<PVPMessage> endB = m_channelB.NextWith("matchended");
    ASSERT_TRUE(endA && endB);
    EXPECT_EQ(endA->currentPlayer, m_readyA->Enemy->ID);
    EXPECT_EQ(endB->currentPlayer, m_b.email);
    EXPECT_EQ(m_backend.Pvp().RunningMatches(), 0u);
    m_channelA.Send(PVPClientMessage::TurnFinished());  // after the end: dropped, no crash
    EXPECT_FALSE(m_channelB.Next(std::chrono::milliseconds(200)));
}

TEST_F(PvpServerTest, AClosedChannelGivesTheRivalTheMatch) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(m_backend.Pvp().CloseChannel(m_b.email));
    const std::optional<PVPMessage> end = m_channelA.NextWith("matchended");
    ASSERT_TRUE(end);
    EXPECT_EQ(end->currentPlayer, m_a.email);
}

TEST_F(PvpServerTest, ASecondChannelThatNeverOpensCancelsTheGame) {
    ASSERT_EQ(Post("/mm/joinlobby", m_a).status, 200);
    ASSERT_EQ(Post("/mm/joinlobby", m_b).status, 200);
    ASSERT_FALSE(Reply(Post("/mm/userStatus", m_a))[1].empty());
    ASSERT_EQ(m_channelA.Open(m_backend.Port(), m_a.email, m_a.token), 101u);
    // The handshake's answer can reach the client before the server has
    // noted the channel: the wait must run out only once it has.
    const auto deadline = std::chrono::steady_clock::now() + k_wait;
    while (!m_backend.Pvp().HasOpenChannel(m_a.email) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(m_backend.Pvp().HasOpenChannel(m_a.email));
    Advance(PvpServer::k_defaultChannelWait);
    m_backend.Pvp().Tick();
    const std::optional<PVPMessage> cancelled = m_channelA.Next();
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->status, "Game Cancelled");
    EXPECT_EQ(m_backend.Pvp().Queue(), (std::vector<std::string>{m_a.email}));
    EXPECT_EQ(m_backend.Pvp().RunningMatches(), 0u);
}

// What a player saw of a whole match against the bot rival, playing the board's
// suggestion whenever it is on turn: every snapshot as text, and the rival's moves.
struct BotMatchRun {
    bool ended = false;
    int rivalMoves = 0;
    std::string snapshots;
};

BotMatchRun PlayAgainstTheBot(Channel& channel, const std::string& email) {
    BotMatchRun run;
    const std::optional<PVPMessage> ready = channel.NextWith("Game Ready");
    if (!ready) return run;
    channel.Send(PVPClientMessage::PlayerReady());
    std::optional<PVPMessage> message = channel.NextWith("matchready");
    bool myTurn = ready->currentPlayer == email;
    for (int guard = 0; message && guard < 2000 && !run.ended; ++guard) {
        if (myTurn) {
            const auto& step = message->gameSnapshot->boardSnapshots.back();
            channel.Send(PVPClientMessage::Move(step.suggestedMatch->Item1, step.suggestedMatch->Item2, -1));
            myTurn = false;
        }
        message = channel.Next();
        if (!message) break;  // the server went silent: not ended
        if (message->gameSnapshot) run.snapshots += json::Write(*message->gameSnapshot);
        if (message->status == "matchended") {
            run.ended = true;
        } else if (message->status == "move" || message->status == "ultimate") {
            const bool own = message->currentPlayer == email;
            run.rivalMoves += own ? 0 : 1;
            if (message->gameSnapshot->turnSnapshot.turnChanged) {
                channel.Send(PVPClientMessage::TurnFinished());
            } else {
                myTurn = own;
            }
        } else if (message->status == "startnewturn") {
            myTurn = message->gameSnapshot->turnSnapshot.currentPlayer == battle::GroupType::Ally;
        } else if (message->status == "timeout") {
            channel.Send(PVPClientMessage::TurnFinished());
        }
    }
    return run;
}

// The backend's bot rival plays its side of the same road; a player who plays the board's
// suggestions to the end gets "matchended", and the bot's lost connection hands the player
// the win.
TEST_F(PvpServerTest, TheBotRivalPlaysAMatchToItsEnd) {
    m_backend.Pvp().SetBotRival(true);
    ASSERT_EQ(Post("/mm/joinlobby", m_a).status, 200);
    ASSERT_FALSE(Reply(Post("/mm/userStatus", m_a))[1].empty());
    ASSERT_EQ(m_channelA.Open(m_backend.Port(), m_a.email, m_a.token), 101u);
    const BotMatchRun run = PlayAgainstTheBot(m_channelA, m_a.email);
    EXPECT_TRUE(run.ended);
    EXPECT_GT(run.rivalMoves, 0);

    // Once more, and the bot's side drops.
    ASSERT_EQ(Post("/mm/joinlobby", m_a).status, 200);
    ASSERT_FALSE(Reply(Post("/mm/userStatus", m_a))[1].empty());
    Channel again;
    ASSERT_EQ(again.Open(m_backend.Port(), m_a.email, m_a.token), 101u);
    ASSERT_TRUE(again.NextWith("Game Ready"));
    ASSERT_TRUE(m_backend.Pvp().CloseBotChannel(m_a.email));
    const std::optional<PVPMessage> end = again.NextWith("matchended");
    ASSERT_TRUE(end);
    EXPECT_EQ(end->currentPlayer, m_a.email);
}

// Matches share nothing: two played at once, each on a thread of its own, give every
// snapshot (hints included) exactly as each played alone.
TEST_F(PvpServerTest, TwoMatchesAtOncePlayAsEachAlone) {
    std::mutex seedsMutex;
    std::deque<std::int32_t> seeds{7, 11, 7, 11};
    m_backend.Pvp().SetSeedSource([&] {
        std::lock_guard lock(seedsMutex);
        const std::int32_t seed = seeds.front();
        seeds.pop_front();
        return seed;
    });
    m_backend.Pvp().SetBotRival(true);
    const auto join = [&](const Account& account, Channel& channel) {
        ASSERT_EQ(Post("/mm/joinlobby", account).status, 200);
        ASSERT_FALSE(Reply(Post("/mm/userStatus", account))[1].empty());
        ASSERT_EQ(channel.Open(m_backend.Port(), account.email, account.token), 101u);
    };
    std::vector<BotMatchRun> alone;
    for (const Account* account : {&m_a, &m_b}) {
        Channel channel;
        ASSERT_NO_FATAL_FAILURE(join(*account, channel));
        alone.push_back(PlayAgainstTheBot(channel, account->email));
        ASSERT_TRUE(alone.back().ended);
    }
    ASSERT_NE(alone[0].snapshots, alone[1].snapshots);

    ASSERT_NO_FATAL_FAILURE(join(m_a, m_channelA));
    ASSERT_NO_FATAL_FAILURE(join(m_b, m_channelB));
    BotMatchRun togetherA;
    BotMatchRun togetherB;
    std::thread a([&] { togetherA = PlayAgainstTheBot(m_channelA, m_a.email); });
    std::thread b([&] { togetherB = PlayAgainstTheBot(m_channelB, m_b.email); });
    a.join();
    b.join();
    EXPECT_TRUE(togetherA.ended && togetherB.ended);
    EXPECT_EQ(togetherA.snapshots, alone[0].snapshots);
    EXPECT_EQ(togetherB.snapshots, alone[1].snapshots);
    m_backend.Pvp().SetSeedSource(nullptr);
}

// The server decides the result: a win gives 25 x the multiplier and lengthens the
// streak, a loss takes 25 (never below 0) and ends it; a league reached offers its
// milestones unclaimed. Asked again, the result is not given twice.
TEST_F(PvpServerTest, GetLastPvpResultAppliesTheMatchOnce) {
    struct Row {
        const char* name;
        bool aWins;
        int trophies;
        int multiplier;
        int streak;
        int expectedTrophies;
        int expectedStreak;
    };
    const Row rows[] = {
        {"win at multiplier 3", true, 1190, 3, 2, 1265, 3},
        {"loss at 10 trophies", false, 10, 3, 4, 0, 0},
    };
    for (const Row& row : rows) {
        data::ProfileData profile = Stored(m_a);
        profile.Trophies = row.trophies;
        profile.TrophiesMultiplier = row.multiplier;
        profile.WinStreak = row.streak;
        profile.ClaimedRewards.emplace();
        (*profile.ClaimedRewards)["Silver"][1250] = true;
        m_backend.Profiles().Put(m_a.userId, profile);
        m_channelA.Reset();
        m_channelB.Reset();
        ASSERT_NO_FATAL_FAILURE(Start()) << row.name;
        (row.aWins ? m_channelB : m_channelA).Send(PVPClientMessage::Surrender());
        ASSERT_TRUE(m_channelA.NextWith("matchended")) << row.name;

        const std::optional<data::PvpLoot> loot = LastResult(m_a);
        ASSERT_TRUE(loot) << row.name;
        const data::ProfileData after = Stored(m_a);
        EXPECT_EQ(after.Trophies, row.expectedTrophies) << row.name;
        EXPECT_EQ(loot->Trophies, row.expectedTrophies - row.trophies) << row.name;
        EXPECT_EQ(after.WinStreak, row.expectedStreak) << row.name;
        if (row.aWins) {
            // 1265 is in Silver: its milestones join, the claimed one stays claimed.
            ASSERT_TRUE(after.ClaimedRewards);
            const auto* silver = after.ClaimedRewards->FindValue("Silver");
            ASSERT_NE(silver, nullptr);
            EXPECT_EQ(json::Write(*silver), R"({"1250":true,"1300":false})");
        }
        const std::optional<data::PvpLoot> again = LastResult(m_a);
        ASSERT_TRUE(again) << row.name;
        EXPECT_EQ(again->Trophies, 0) << row.name;
        EXPECT_EQ(Stored(m_a).Trophies, row.expectedTrophies) << row.name;
    }
}

}  // namespace
}  // namespace devbackend
