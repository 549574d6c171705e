/*
 * Posts batches of commands over loopback HTTP to a development backend and checks the replies,
 * the stored profiles and the backend's records. SetUp seeds an account named after the test; a
 * test then builds its queue text with Entry, sends it with PostQueue and reads the outcome with
 * Stored. The backend is shared by the tests, so its lists of applied commands and mismatches are
 * filtered by request id or compared with an earlier count.
 */
#include "devbackend/CommandEndpoint.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "data/ProfileData.h"
#include "data/ProfileResolver.h"
#include "devbackend/DevBackend.h"
#include "devbackend/LoopbackExchange.h"
#include "devbackend/QueueEntry.h"
#include "devbackend/TestBackend.h"

namespace devbackend {
namespace {

using platform::HttpRequest;
using platform::HttpResponse;

// Reads the file anew on each call, so a caller may change its copy and still compare with a fresh
// one. A missing file gives empty text, which the read expectation reports.
data::ProfileData FixtureProfile() {
    std::ifstream file(std::string(KARVO_FIXTURES_DIR) + "/profiles/profile.json", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    data::ProfileData profile;
    EXPECT_TRUE(json::Read(text.str(), profile));
    return profile;
}

// The checksum the client would send after applying the rule to `profile`.
std::string ClientHash(data::ProfileData& profile, const std::string& rule, const std::string& arguments) {
    const data::ProfileResolver resolver({}, {});
    std::string hash;
    // Changes the caller's profile as the client would and takes the checksum from the callback,
    // which has to run before ApplyRule returns for the hash to be filled.
    resolver.ApplyRule(rule, profile, arguments, 1709287200, "",
                       [&](data::ProfileResolver::AppliedCommand applied) { hash = applied.Hash; });
    // Entry takes the checksum as JSON text, so the quotes belong to the value, as in the literal
    // "\"0\"" used by other tests.
    return "\"" + hash + "\"";
}

class CommandEndpointTest : public devbackend::DevBackendSuite {
protected:
    void SetUp() override { s_backend->SeedAccount(m_user, m_token, FixtureProfile()); }

    HttpResponse PostQueue(const std::string& queue, const std::string& token, const std::string& requestId = {}) {
        platform::HttpHeaders headers{{"X-Access-Token", token}};
        // An empty id sends no header at all, which makes the batch one that is applied on every
        // post.
        if (!requestId.empty()) {
            headers.emplace_back("X-Request-Id", requestId);
        }
        return Exchange(m_client, HttpRequest::PostForm(s_backend->BaseUrl() + "/enqueued-command",
                                                        {{"queue", queue}}, std::move(headers)));
    }
    data::ProfileData Stored() const { return s_backend->Profiles().Get(m_user).value(); }
    std::size_t AppliedFor(const std::string& requestId) const {
        std::size_t count = 0;
        for (const CommandEndpoint::AppliedCommand& applied : s_backend->Commands().Applied()) {
            count += applied.requestId == requestId ? 1 : 0;
        }
        return count;
    }

    platform::BeastHttpClient m_client;
    // Each test has an account of its own.
    std::string m_user = std::string("user-") + testing::UnitTest::GetInstance()->current_test_info()->name();
    // Built from m_user, so it must stay declared after it: members are initialised in declaration
    // order.
    std::string m_token = "token-" + m_user;
};

TEST_F(CommandEndpointTest, ARepeatedRequestIdIsAppliedOnceAndAnsweredTheSame) {
    data::ProfileData expected = FixtureProfile();
    const std::string queue = "[" + Entry("BuyCoinsWithGems", "100", ClientHash(expected, "BuyCoinsWithGems", "100")) + "]";
    const std::string requestId = "once-" + m_user;
    const HttpResponse first = PostQueue(queue, m_token, requestId);
    const HttpResponse repeat = PostQueue(queue, m_token, requestId);
    ASSERT_FALSE(first.Failed()) << first.errorText;
    EXPECT_EQ(repeat.status, 200);
    EXPECT_EQ(repeat.body, first.body);
    EXPECT_EQ(AppliedFor(requestId), 1u);
    // This purchase costs one gem. Two posts under one id lower the stored gems by 1, not 2, and
    // the repeat returns the first reply's body.
    EXPECT_EQ(Stored().Gems, FixtureProfile().Gems - 1);

    // Without an id, or with another, the same batch is applied again.
    ASSERT_FALSE(PostQueue(queue, m_token).Failed());
    // The checksum in the queue was computed for the first purchase and is stale by now, yet the
    // batch is applied: a differing checksum does not refuse it.
    EXPECT_EQ(Stored().Gems, FixtureProfile().Gems - 2);
}

TEST_F(CommandEndpointTest, TheReplyCarriesTheFirstCommandsResultAndTheWholeBatchsProfile) {
    // The first command is answered KO and the second succeeds, so the test shows that a KO does
    // not stop the batch: the result comes from the first, while the profile already has squad 3
    // from the second.
    const std::string queue =
        "[" + Entry("BuyCoinsWithGems", "150", "\"0\"") + "," + Entry("SetCurrentSquad", "3", "\"0\"") + "]";
    const HttpResponse response = PostQueue(queue, m_token);
    ASSERT_FALSE(response.Failed()) << response.errorText;
    data::ProfileResolverResponse reply;
    ASSERT_TRUE(json::Read(response.body, reply));
    EXPECT_EQ(reply.result, data::ProfileResolverResult::KO);
    EXPECT_EQ(reply.profile.CurrentSquad, 3);
    EXPECT_EQ(json::Write(reply.profile), json::Write(Stored()));
}

TEST_F(CommandEndpointTest, ADifferentChecksumIsRecordedAndTheBackendsProfileWins) {
    // Other tests on the same backend also send checksums that differ, so only the growth by one
    // is meaningful.
    const std::size_t before = s_backend->Commands().Mismatches().size();
    const HttpResponse response = PostQueue("[" + Entry("SetCurrentSquad", "1", "\"7\"") + "]", m_token);
    ASSERT_FALSE(response.Failed()) << response.errorText;
    const std::vector<CommandEndpoint::ChecksumMismatch> mismatches = s_backend->Commands().Mismatches();
    ASSERT_EQ(mismatches.size(), before + 1);
    EXPECT_EQ(mismatches.back().userId, m_user);
    EXPECT_EQ(mismatches.back().clientHash, "7");
    // The backend's checksum is taken after the command is applied, so it equals that of the
    // profile now stored.
    EXPECT_EQ(mismatches.back().backendHash, data::ProfileResolver::GenerateMD5(Stored()));
    EXPECT_EQ(Stored().CurrentSquad, 1);
}

TEST_F(CommandEndpointTest, ServerDecidedCommandsAreAnsweredByTheirHandler) {
    // The handler works on the profile in the context and returns its result and meta text; the
    // endpoint stores the changed profile and puts both in the reply.
    s_backend->Commands().RegisterHandler("AddToGems", [](CommandEndpoint::Context& context) {
        // Arguments arrive as raw JSON text, here 15, so they can be parsed as a number and also
        // pasted unchanged into the meta object.
        context.profile.Gems += std::stoi(context.arguments);
        return CommandEndpoint::Outcome{data::ProfileResolverResult::OK, R"({"Gems":)" + context.arguments + "}", {}};
    });
    const HttpResponse response = PostQueue("[" + Entry("AddToGems", "15", "\"\"") + "]", m_token);
    ASSERT_FALSE(response.Failed()) << response.errorText;
    data::ProfileResolverResponse reply;
    ASSERT_TRUE(json::Read(response.body, reply));
    EXPECT_EQ(reply.meta, R"({"Gems":15})");
    EXPECT_EQ(reply.profile.Gems, FixtureProfile().Gems + 15);
    EXPECT_EQ(Stored().Gems, FixtureProfile().Gems + 15);
}

// Every refusal leaves the stored profile as it was, also when the batch's
// earlier commands went through.
TEST_F(CommandEndpointTest, RefusedBatchesChangeNothing) {
    // Sets squad 4, which must differ from the fixture's squad, or the unchanged check below could
    // not notice a leaked change.
    const std::string good = Entry("SetCurrentSquad", "4", "\"0\"");
    struct Case {
        const char* name;
        std::string queue;
        std::string token;
        std::int64_t status;
    };
    // Tokens that match no account give 401, batches that cannot be read or are malformed 400, and
    // commands nobody answers 501. The last four rows put the valid command first, to show that
    // its effect is dropped with the batch.
    const std::vector<Case> cases = {
        {"unknown token", "[" + good + "]", "not-a-token", 401},
        {"empty token", "[" + good + "]", "", 401},
        {"not JSON", "[{", m_token, 400},
        {"empty list", "[]", m_token, 400},
        {"wrong route", "[" + good + "," + Entry("SetCurrentSquad", "5", "\"0\"", "/v1/friends") + "]", m_token, 400},
        {"bad argument", "[" + good + "," + Entry("SetCurrentSquad", "\"five\"", "\"0\"") + "]", m_token, 400},
        {"no handler", "[" + good + "," + Entry("OpenMetalChest", "null", "\"\"") + "]", m_token, 501},
        {"unknown command", "[" + good + "," + Entry("MakeMeRich", "1", "\"\"") + "]", m_token, 501},
    };
    for (const Case& refused : cases) {
        const HttpResponse response = PostQueue(refused.queue, refused.token);
        EXPECT_EQ(response.status, refused.status) << refused.name;
        EXPECT_EQ(Stored().CurrentSquad, FixtureProfile().CurrentSquad) << refused.name;
    }
    // Built by hand because PostQueue always sends the queue field, and this request must lack it.
    const HttpResponse noField =
        Exchange(m_client, HttpRequest::PostForm(s_backend->BaseUrl() + "/enqueued-command", {{"other", "1"}},
                                                 {{"X-Access-Token", m_token}}));
    EXPECT_EQ(noField.status, 400);
}

}  // namespace
}  // namespace devbackend
