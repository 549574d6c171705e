#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend/LoginHandler.h"
#include "backend/WebSocketWrapper.h"
#include "battle/rules/GameResolver.h"
#include "battle/rules/PVPClientMessage.h"
#include "battle/rules/PVPMessage.h"
#include "battle/view/TimeController.h"
#include "battleflow/BattleFlowRig.h"
#include "devbackend/TestBackend.h"
#include "json/Json.h"
#include "modes/MatchmakingManager.h"
#include "platform/WebSocketBeastClient.h"

namespace pvpbattle_test {

using battleflow_test::BattleFlowRig;
using battleflow_test::MatchSpec;

inline constexpr const char* k_localId = "id-A";
inline constexpr const char* k_rivalId = "id-B";

// A PvP battle whose channel is a real connection to the development backend's
// endpoint, with no match behind it: the test is the server. It sends what it likes
// (the endpoint's own sends) and reads what the client sent. Waits on the network
// step frames of no game time, so the turn clock only moves when a test runs time.
class ScriptedChannelRig {
public:
    static constexpr std::chrono::seconds k_networkLimit{20};

    explicit ScriptedChannelRig(MatchSpec spec = Spec()) {
        m_backend.Sockets().SetTokenCheck([](const std::string&, const std::string&) { return true; });
        spec.beforeLoad = [this](engine::Engine& engine) {
            backend::LoginHandler::LoginData()->Email = k_localId;
            backend::WebSocketWrapper& channel =
                modes::MatchmakingManager::UseWebSocketClient(std::make_unique<platform::WebSocketBeastClient>());
            channel.AttachTo(engine);
            channel.OnReceived.Add([this](const std::string&) { ++m_delivered; });
            channel.Init(ChannelAddress(), "token");
            const auto deadline = std::chrono::steady_clock::now() + k_networkLimit;
            while (std::chrono::steady_clock::now() < deadline) {
                const auto peers = m_backend.Sockets().Peers();
                if (channel.State() == platform::WebSocketState::Open && !peers.empty() && peers.front().open) {
                    m_peer = peers.front().id;
                    return;
                }
                engine.Tick(0.f);
                std::this_thread::yield();
            }
            ADD_FAILURE() << "the channel did not open";
        };
        rig = std::make_unique<BattleFlowRig>(spec);
    }
    ~ScriptedChannelRig() {
        // The channel is attached to the rig's engine: it goes first.
        modes::MatchmakingManager::ResetWebSocketWrapper();
        rig.reset();
        modes::MatchmakingManager::ResetWebSocketWrapper();
    }
    ScriptedChannelRig(const ScriptedChannelRig&) = delete;
    ScriptedChannelRig& operator=(const ScriptedChannelRig&) = delete;

    // Three allies against two creatures; the local player moves first.
    static MatchSpec Spec() {
        MatchSpec spec;
        spec.mode = battle::GameMode::PVP;
        spec.local = "A";
        spec.rival = "B";
        spec.enemies = {"Glimmit", "Duskit"};
        return spec;
    }

    std::string ChannelAddress() const {
        return backend::WebSocketWrapper::ChannelAddress("ws://127.0.0.1:" + std::to_string(m_backend.Port()) + "/pvp",
                                                         k_localId);
    }

    static battle::PVPMessage Message(const std::string& status, const std::string& currentPlayer = "",
                                      std::optional<battle::GameSnapshot> snapshot = std::nullopt,
                                      std::optional<battle::PVPClientMessage> action = std::nullopt) {
        battle::PVPMessage message;
        message.status = status;
        message.currentPlayer = currentPlayer;
        message.gameSnapshot = std::move(snapshot);
        message.action = std::move(action);
        message.matchid = "m-1";
        return message;
    }

    void SendText(const std::string& text) { ASSERT_TRUE(m_backend.Sockets().SendText(m_peer, text)); }
    void Send(const battle::PVPMessage& message) { SendText(json::Write(message)); }
    // Sends and runs the frames of no game time until the client has read it.
    void Deliver(const battle::PVPMessage& message) { DeliverText(json::Write(message)); }
    void DeliverText(const std::string& text) {
        const std::size_t before = m_delivered;
        SendText(text);
        EXPECT_TRUE(WaitNetwork([&] { return m_delivered > before; })) << "not delivered: " << text;
        Frames(1);
    }

    // The client's messages as the server read them.
    std::vector<std::string> Received() {
        const auto peer = m_backend.Sockets().FindPeer(m_peer);
        return peer ? peer->received : std::vector<std::string>{};
    }
    std::size_t CountReceived(const std::string& action) {
        std::size_t count = 0;
        for (const std::string& text : Received()) {
            battle::PVPClientMessage message;
            if (json::Read(text, message) && message.action == action) ++count;
        }
        return count;
    }

    // Frames of no game time until `condition` holds, bounded in real time.
    bool WaitNetwork(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + k_networkLimit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            rig->Harness().Step(0.f);
            std::this_thread::yield();
        }
        return true;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) rig->Harness().Step();
    }

    // Init done and "matchready" handled: the timer runs on the local player's turn.
    void StartMatch() {
        ASSERT_TRUE(rig->Start());
        Deliver(Message("matchready"));
        ASSERT_TRUE(WaitNetwork([&] { return Timer().IsRunning(); }));
    }

    battle::GameController& Controller() { return *rig->controller; }
    battle::GameResolver& Rules() { return rig->Rules(); }
    battle::TimeController& Timer() { return *rig->Harness()->FindObjectOfType<battle::TimeController>(true); }
    battle::GameSnapshot LocalLast() { return Rules().GetSnapshotManager().GetLastGameSnapshot(); }

    std::unique_ptr<BattleFlowRig> rig;

    // Counted by the client's channel: one per message it raised.
    std::size_t m_delivered = 0;

private:
    devbackend::TestBackend m_backend;
    devbackend::WebSocketEndpoint::PeerId m_peer = 0;
};

}  // namespace pvpbattle_test
