/*
 * Gives tests a live command queue whose POSTs go to a scripted client. A test runs game code,
 * reads what was posted through Batch or SentCommands, and moves on with Answer or Step. Tables
 * and player progress are process-wide singletons, filled on construction and reset on
 * destruction, so two rigs alive together would overwrite each other's state.
 */
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "backend/CommandManager.h"
#include "backend/Constants.h"
#include "backend/WebRequestHelperTestSupport.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileResolverResponse.h"
#include "data/PropsData.h"
#include "data/QueuedCommand.h"
#include "devbackend/UrlForm.h"
#include "json/Json.h"
#include "platform/testing/ScriptedHttpClient.h"
#include "shell/AnalyticsHooks.h"

namespace shell::testing {

// A file that can't be opened gives an empty string, not an error, so callers check the result of
// parsing it.
inline std::string ReadFixture(const std::string& relativePath) {
    std::ifstream file(std::string(KARVO_FIXTURES_DIR) + "/" + relativePath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline data::ProfileData FixtureProfile() {
    data::ProfileData profile;
    EXPECT_TRUE(json::Read(ReadFixture("profiles/profile.json"), profile));
    return profile;
}

// A profile reply as the backend writes one.
inline std::string ProfileReply(const data::ProfileData& profile,
                                data::ProfileResolverResult result = data::ProfileResolverResult::OK,
                                std::optional<std::string> meta = std::nullopt) {
    data::ProfileResolverResponse reply;
    reply.result = result;
    reply.profile = profile;
    reply.meta = std::move(meta);
    return json::Write(reply);
}

// An engine on the fake clock with the command queue on a scripted transport (every
// POST waits until the test answers it), the fixture tables and profile, and the
// tracked actions recorded as "action|trigger|type".
class QueueRig {
public:
    static constexpr std::int64_t k_nowSeconds = 1709287200;

    QueueRig() : m_helper(MakeClient()) {
        EXPECT_TRUE(backend::Constants::SetBackend(
            R"({"login":"https://login.test","props":"https://props.test","aeon":"https://aeon.test",)"
            R"("pvp":"wss://pvp.test","friends":"https://friends.test"})"));
        EXPECT_TRUE(data::PropsData::Instance().LoadProps(ReadFixture("tables/props.json")));
        data::PlayerProgressController& progress = data::PlayerProgressController::Instance();
        progress.Reset();
        // The constant is in seconds and the clock returns milliseconds: 1709287200 becomes
        // 1709287200000.
        progress.SetDeviceClock([] { return k_nowSeconds * 1000; });
        progress.SetProfileData(std::make_shared<data::ProfileData>(FixtureProfile()));
        commands = std::make_unique<backend::CommandManager>(Engine(), [] { return std::string("token-1"); });
        AnalyticsHooks::Of(Engine()).SendAction = [this](const std::string& action, const std::string& trigger,
                                                         const std::string& type) {
            actions.push_back(action + "|" + trigger + "|" + type);
        };
    }
    ~QueueRig() {
        // commands is declared before m_helper and would otherwise be destroyed after it.
        // Resetting it here ends the queue while the engine it was given still exists.
        commands.reset();
        data::PlayerProgressController::Instance().Reset();
        data::PropsData::Instance().Reset();
    }

    engine::TestHarness& Harness() { return m_helper.Harness(); }
    engine::Engine& Engine() { return m_helper.Harness().GetEngine(); }
    void Step() { m_helper.Harness().Step(); }

    // Answers the oldest unanswered POST and runs the frame that delivers it.
    void Answer(platform::ScriptedHttpClient::Reply reply) {
        m_client->Script(std::move(reply));
        Step();
    }
    std::size_t Posts() const { return m_client->Requests().size(); }
    // The commands of one POST.
    std::vector<data::QueuedCommand> Batch(std::size_t index) const {
        // The batch is the JSON in the first form field, whose name is not checked. A body that
        // doesn't decode fails the test without stopping it, and the caller gets whatever was
        // read, possibly nothing.
        const std::optional<devbackend::Fields> fields =
            devbackend::UrlForm::Decode(m_client->Requests().at(index).request.body);
        std::vector<data::QueuedCommand> batch;
        EXPECT_TRUE(fields && !fields->empty() && json::Read(fields->front().second, batch));
        return batch;
    }
    // "command arguments" of every command sent so far, in order.
    std::vector<std::string> SentCommands() const {
        std::vector<std::string> sent;
        for (std::size_t post = 0; post < Posts(); ++post) {
            for (const data::QueuedCommand& command : Batch(post)) {
                // Nothing is filtered out: a command posted twice is listed twice. Absent values
                // become "?" and "null" so that each entry keeps its two parts.
                sent.push_back(command.command.value_or("?") + " " + command.arguments.value_or("null"));
            }
        }
        return sent;
    }
    static data::ProfileData& LiveProfile() { return *data::PlayerProgressController::Instance().ProfileData(); }

    std::unique_ptr<backend::CommandManager> commands;
    std::vector<std::string> actions;

private:
    std::unique_ptr<platform::HttpClient> MakeClient() {
        auto client = std::make_unique<platform::ScriptedHttpClient>();
        // Ownership leaves with the return value, so the plain pointer is taken first.
        m_client = client.get();
        return client;
    }

    // Must stay declared before m_helper: members are initialised in this order, and MakeClient,
    // called for m_helper, sets this pointer. Declared later, its nullptr initialiser would wipe
    // that value.
    platform::ScriptedHttpClient* m_client = nullptr;
    backend::helpertest::HelperRig m_helper;
};

}  // namespace shell::testing
