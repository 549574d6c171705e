/*
 * Sends deeplink claims from the client's command manager over loopback HTTP to a development
 * backend and compares each reply with the stored profile. The fixture registers one prize for the
 * suite, seeds an account per test, and points both the backend addresses and the player's
 * progress at that setup. Claim then sends one command and pumps the client until its completion
 * arrives. Two further tests check that client and backend agree on a checksum, and how loot is
 * added to a profile without any server.
 */
#include "devbackend/DeeplinkHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/CommandManager.h"
#include "backend/Constants.h"
#include "backend/WebRequestHelperTestSupport.h"
#include "data/LootGrant.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileResolverResponse.h"
#include "devbackend/LoopbackExchange.h"
#include "devbackend/TestBackend.h"
#include "json/Json.h"

namespace devbackend {
namespace {

constexpr std::int64_t k_nowSeconds = 1709287200;

data::ProfileData FixtureProfile() {
    data::ProfileData profile;
    EXPECT_TRUE(json::Read(FixtureText("profiles/profile.json"), profile));
    return profile;
}

// Gives 0 both when the profile has no essences and when the element is absent, so amounts before
// and after a grant can be compared without further checks.
int Essence(const data::ProfileData& profile, const std::string& element) {
    const int* amount = profile.EssenceCollected ? profile.EssenceCollected->FindValue(element) : nullptr;
    return amount != nullptr ? *amount : 0;
}

// Serves both to register the prize and to predict the reply's meta, so the two stay equal when
// the loot is changed.
data::Loot PrizeLoot() {
    data::Loot loot;
    loot.Currencies["Gems"] = 100;
    loot.Currencies["Food"] = 50;
    loot.Essences["Fire"] = 20;
    return loot;
}

// The client's command queue against the development backend over loopback, each test
// on an account of its own (claims are remembered per account for the whole suite).
class DeeplinkHandlerTest : public DevBackendSuite {
protected:
    static void SetUpTestSuite() {
        // This function hides the base's static one, so the base has to be called by name, and
        // first: the backend must exist before a prize can be registered on it.
        DevBackendSuite::SetUpTestSuite();
        s_backend->Deeplinks().RegisterPrize("gift-1", PrizeLoot());
    }

    DeeplinkHandlerTest() : m_rig(MakeClient()) {
        // For the parameterised tests the name includes the row's name, so each row gets an
        // account of its own and no earlier claim spoils it.
        m_user = std::string("player-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        s_backend->SeedAccount(m_user, m_user + "-token", FixtureProfile());
        const std::string base = s_backend->BaseUrl();
        EXPECT_TRUE(backend::Constants::SetBackend(R"({"login":")" + base + R"(","props":")" + base +
                                                       R"(","aeon":")" + base + R"(","pvp":"ws://127.0.0.1:1/pvp","friends":")" + base + R"("})",
                                                   true));
        data::PlayerProgressController& progress = data::PlayerProgressController::Instance();
        // The progress controller is a singleton, so it is reset here and again in the destructor
        // to keep one test's profile from reaching the next.
        progress.Reset();
        // The device clock counts milliseconds: 1709287200 seconds become 1709287200000, which
        // needs the constant's 64-bit type.
        progress.SetDeviceClock([] { return k_nowSeconds * 1000; });
        progress.SetProfileData(std::make_shared<data::ProfileData>(FixtureProfile()));
        m_commands = std::make_unique<backend::CommandManager>(
            m_rig.Harness().GetEngine(), [this] { return m_user + "-token"; }, m_resolver, progress);
    }
    ~DeeplinkHandlerTest() override { data::PlayerProgressController::Instance().Reset(); }

    std::unique_ptr<platform::HttpClient> MakeClient() {
        auto client = std::make_unique<platform::BeastHttpClient>();
        // The rig takes ownership of the client; this raw pointer is kept for pumping and is valid
        // only while the rig lives.
        m_client = client.get();
        return client;
    }

    // Sends "ClaimDeeplink" with these arguments and answers the reply.
    data::ProfileResolverResponse Claim(const std::string& argumentsJson) {
        // A test may claim more than once, so the wait is for one completion beyond those already
        // there.
        const std::size_t before = m_rig.completions.size();
        m_commands->ProfileBackendCommandJson("ClaimDeeplink", argumentsJson, "", m_rig.Record());
        EXPECT_TRUE(backend::helpertest::PumpUntil(m_rig, *m_client,
                                                   [&] { return m_rig.completions.size() > before; }));
        data::ProfileResolverResponse reply;
        EXPECT_FALSE(m_rig.completions.back().error) << m_rig.completions.back().text;
        EXPECT_TRUE(json::Read(m_rig.completions.back().text, reply));
        return reply;
    }
    data::ProfileData Stored() const { return s_backend->Profiles().Get(m_user).value_or(data::ProfileData{}); }

    data::ProfileResolver m_resolver{{}, {}};
    // Must stay declared before m_rig. MakeClient sets it while m_rig is being initialised, and a
    // later declaration would let the nullptr initialiser overwrite it.
    platform::BeastHttpClient* m_client = nullptr;
    backend::helpertest::HelperRig m_rig;
    // Declared after the resolver and the rig it is built on, so it is destroyed before them.
    std::unique_ptr<backend::CommandManager> m_commands;
    std::string m_user;
};

TEST_F(DeeplinkHandlerTest, ARegisteredPrizeIsGrantedOnceWithItsLootAsMeta) {
    const data::ProfileData before = Stored();
    const data::ProfileResolverResponse granted = Claim(R"({"deeplink":"gift-1","meta":"gems_100"})");
    EXPECT_EQ(granted.result, data::ProfileResolverResult::OK);
    // The meta in the reply is the prize's loot as JSON, not the "gems_100" text sent with the
    // claim.
    EXPECT_EQ(granted.meta, json::Write(PrizeLoot()));
    EXPECT_EQ(granted.profile.Gems, before.Gems + 100);
    EXPECT_EQ(granted.profile.Food, before.Food + 50);
    EXPECT_EQ(Essence(granted.profile, "Fire"), Essence(before, "Fire") + 20);
    EXPECT_EQ(Stored(), granted.profile);

    const std::vector<DeeplinkHandler::Claim> claims = s_backend->Deeplinks().Claims();
    // The list holds the claims of all accounts on the backend, so only this test's are counted.
    const auto mine = std::count_if(claims.begin(), claims.end(),
                                    [&](const DeeplinkHandler::Claim& claim) { return claim.userId == m_user; });
    EXPECT_EQ(mine, 1);
}

struct RefusedClaimRow {
    const char* name;
    const char* first;   // claimed before, or "" for nothing
    const char* second;  // the claim answered KO
};

class RefusedClaimTest : public DeeplinkHandlerTest, public ::testing::WithParamInterface<RefusedClaimRow> {};

TEST_P(RefusedClaimTest, IsAnsweredKoWithTheProfileUnchanged) {
    const RefusedClaimRow& row = GetParam();
    if (*row.first != '\0') EXPECT_EQ(Claim(row.first).result, data::ProfileResolverResult::OK);
    // Taken after the first claim, so in the Repeat row it already includes the granted loot and
    // the second claim must add nothing to it.
    const data::ProfileData before = Stored();
    const data::ProfileResolverResponse refused = Claim(row.second);
    EXPECT_EQ(refused.result, data::ProfileResolverResult::KO);
    EXPECT_EQ(refused.meta, std::nullopt);
    EXPECT_EQ(refused.profile, before);
    EXPECT_EQ(Stored(), before);
}

// The Repeat row changes the meta between its claims, showing that the id alone marks a prize as
// taken. NotAnObject sends a bare JSON string, which is answered KO and not with an error.
INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedClaimTest,
    ::testing::Values(RefusedClaimRow{"Repeat", R"({"deeplink":"gift-1","meta":"a"})", R"({"deeplink":"gift-1","meta":"b"})"},
                      RefusedClaimRow{"UnknownId", "", R"({"deeplink":"gift-404","meta":null})"},
                      RefusedClaimRow{"NoId", "", R"({"deeplink":null,"meta":"x"})"},
                      RefusedClaimRow{"NotAnObject", "", R"("gift-1")"}),
    [](const ::testing::TestParamInfo<RefusedClaimRow>& info) { return std::string(info.param.name); });

// The client's checksum of "UpdateNewness" is the backend's, and both profiles agree.
TEST_F(DeeplinkHandlerTest, UpdateNewnessChecksumsAgree) {
    const std::size_t mismatches = s_backend->Commands().Mismatches().size();
    // Unlike a claim, this command is also applied on the client, so its checksum can be compared;
    // an unchanged mismatch count means the backend computed the same one.
    m_commands->ProfileCommandJson("UpdateNewness", R"({"Item1":1,"Item2":2})", "", m_rig.Record());
    ASSERT_TRUE(backend::helpertest::PumpUntil(m_rig, *m_client, [&] { return !m_rig.completions.empty(); }));
    ASSERT_FALSE(m_rig.completions[0].error) << m_rig.completions[0].text;
    EXPECT_EQ(s_backend->Commands().Mismatches().size(), mismatches);
    const data::ProfileData& live = *data::PlayerProgressController::Instance().ProfileData();
    EXPECT_EQ(static_cast<int>(live.NewNewnessEventStruct->Missions.Event), 2);
    EXPECT_EQ(json::Write(Stored()), json::Write(live));
}

TEST(LootGrant, AddsCurrenciesAndEssencesWithinThirtyTwoBits) {
    data::ProfileData profile;
    // Adding 100 to a value 5 below the maximum would overflow an int; the sum stops at 2147483647
    // instead.
    profile.Gems = std::numeric_limits<int>::max() - 5;
    profile.Food = 10;
    data::Loot loot;
    loot.Currencies["Gems"] = 100;
    // Negative amounts are subtracted, so 10 becomes 6.
    loot.Currencies["Food"] = -4;
    // A currency the profile does not have is skipped and its name returned, while the rest of the
    // loot is still added.
    loot.Currencies["Stardust"] = 7;
    loot.Essences["Water"] = 12;
    EXPECT_EQ(data::LootGrant::AddTo(profile, loot), (std::vector<std::string>{"Stardust"}));
    EXPECT_EQ(profile.Gems, std::numeric_limits<int>::max());
    EXPECT_EQ(profile.Food, 6);
    ASSERT_TRUE(profile.EssenceCollected);
    EXPECT_EQ(*profile.EssenceCollected->FindValue("Water"), 12);
}

}  // namespace
}  // namespace devbackend
