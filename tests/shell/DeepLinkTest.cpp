/*
 * Follows a deep link from raw text to a claimed prize. The parameterized rows at the top check
 * parsing alone: which texts become an OnDeepLink and which are refused with an error. The fixture
 * tests then push data through the fake SDK, from which the listener hands a parsed link to the
 * manager. The manager keeps one pending link until ConsumeLastDeepLink sends it as a
 * ClaimDeeplink command, so a test delivers first, consumes second and scripts the server's answer
 * last. The outcome is read from the recorded events, the tracked actions, the live profile and
 * the notice on screen.
 */
#include "shell/DeepLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QueueRig.h"
#include "data/ConsoleLines.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "logging/Console.h"
#include "logging/Logger.h"
#include "platform/testing/FakeAttributionSdk.h"
#include "shell/DeepLinkListener.h"
#include "shell/DeepLinkManager.h"

namespace shell {
namespace {

using Reply = platform::ScriptedHttpClient::Reply;
using Data = platform::AttributionSdk::AttributionData;

struct ParseRow {
    const char* name;
    const char* link;
    // In these three fields nullopt means the key was absent from the query, while an empty string
    // means it was there with nothing after the equals sign. The comparison tells the two apart,
    // as the PiecesWithoutValues row needs.
    std::optional<std::string> id;
    std::optional<std::string> action;
    std::optional<std::string> meta;
};

class DeepLinkParseTest : public ::testing::TestWithParam<ParseRow> {};

TEST_P(DeepLinkParseTest, KeepsActionIdAndMetaOfTheQuery) {
    const ParseRow& row = GetParam();
    std::string error;
    const std::optional<OnDeepLink> link = OnDeepLink::Parse(row.link, &error);
    // Must be an ASSERT: the next line dereferences the optional, and the parser's own error text
    // explains a failing row.
    ASSERT_TRUE(link) << error;
    EXPECT_EQ(*link, (OnDeepLink{row.id, row.action, row.meta}));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DeepLinkParseTest,
    ::testing::Values(
        ParseRow{"PrizeWithMeta", "karvo://open?action=prize&id=gift-1&meta=gems_100", "gift-1", "prize", "gems_100"},
        ParseRow{"EscapedSlashes", R"(https:\/\/karvo.test\/open?id=7&action=prize)", "7", "prize", std::nullopt},
        ParseRow{"UnicodeEscapes", R"(karvo://x?action=\u0070rize&meta=caf\u00e9)", std::nullopt, "prize",
                 "caf\xC3\xA9"},
        ParseRow{"SurrogatePair", R"(karvo://x?meta=\uD83D\uDE00)", std::nullopt, std::nullopt, "\xF0\x9F\x98\x80"},
        ParseRow{"FormDecoding", "karvo://x?meta=two+words%21%u00e9&id=%zz", "%zz", std::nullopt, "two words!\xC3\xA9"},
        ParseRow{"RepeatedKeysJoined", "karvo://x?id=a&id=b&action=prize", "a,b", "prize", std::nullopt},
        ParseRow{"BrokenUtf8Replaced", "karvo://x?meta=%FF", std::nullopt, std::nullopt, "\xEF\xBF\xBD"},
        ParseRow{"FragmentIsNotQuery", "karvo://x?id=1#action=prize", "1", std::nullopt, std::nullopt},
        ParseRow{"MarkInsideFragment", "karvo://x#frag?id=1", std::nullopt, std::nullopt, std::nullopt},
        ParseRow{"PiecesWithoutValues", "karvo://x?prize&&action=", std::nullopt, "", std::nullopt},
        ParseRow{"KeysAreExact", "karvo://x?Action=prize&ID=1", std::nullopt, std::nullopt, std::nullopt}),
    [](const ::testing::TestParamInfo<ParseRow>& info) { return std::string(info.param.name); });

struct RefusedRow {
    const char* name;
    const char* link;
};

class DeepLinkRefusedTest : public ::testing::TestWithParam<RefusedRow> {};

TEST_P(DeepLinkRefusedTest, IsRefusedWithAReason) {
    std::string error;
    EXPECT_FALSE(OnDeepLink::Parse(GetParam().link, &error));
    // Only the presence of a reason is checked, so its wording can change freely.
    EXPECT_FALSE(error.empty());
}

// A malformed backslash escape refuses the whole link, unlike a malformed percent escape, which
// the rows above keep as text. The ControlCharacter row is a raw literal, so the parser receives a
// backslash and an n and has to reject the newline they stand for. TrailingBackslash is an
// ordinary literal and ends in a single backslash.
INSTANTIATE_TEST_SUITE_P(Rows, DeepLinkRefusedTest,
                         ::testing::Values(RefusedRow{"NoScheme", "open?action=prize&id=1"},
                                           RefusedRow{"EmptyScheme", "://x?id=1"},
                                           RefusedRow{"BadSchemeSign", "ka rvo://x?id=1"},
                                           RefusedRow{"NothingAfterScheme", "karvo:"},
                                           RefusedRow{"ShortUnicodeEscape", R"(karvo://x?id=\u12)"},
                                           RefusedRow{"NonHexUnicodeEscape", R"(karvo://x?id=\u12zz)"},
                                           RefusedRow{"LoneHighSurrogate", R"(karvo://x?id=\uD83Dx)"},
                                           RefusedRow{"LoneLowSurrogate", R"(karvo://x?id=\uDE00)"},
                                           RefusedRow{"UnknownEscape", R"(karvo://x?id=\q)"},
                                           RefusedRow{"TrailingBackslash", "karvo://x?id=1\\"},
                                           RefusedRow{"ControlCharacter", R"(karvo://x?id=\n)"}),
                         [](const ::testing::TestParamInfo<RefusedRow>& info) { return std::string(info.param.name); });

// The listener on a kept object, the SDK fake, and the queue on a scripted transport.
class DeepLinkTest : public ::testing::Test {
protected:
    DeepLinkTest() {
        engine::GameObject& kept = rig.Engine().CreateObject("DeepLinkListener");
        rig.Engine().DontDestroyOnLoad(kept);
        listener = &DeepLinkListener::AddTo(kept, sdk);
        // One frame runs here, so every fixture test starts with a listener that is past its first
        // frame. The test that needs an earlier delivery builds its own rig.
        rig.Step();
        // All three signals write to one vector with different prefixes, so a single comparison
        // checks which of them fired, in what order and how often.
        manager().OnStartClaim.Add([this](const std::string& text) { events.push_back("start:" + text); });
        manager().OnClaimDeepLinkCompleted.Add([this](const std::string& meta) { events.push_back("done:" + meta); });
        manager().OnAlreadyClaimed.Add([this] { events.push_back("already"); });
    }

    DeepLinkManager& manager() { return DeepLinkManager::Of(rig.Engine()); }
    // Takes the conversion data route, with the link beside an unrelated status entry. Tests of
    // the direct route call DeliverAppOpen themselves.
    void Deliver(const std::string& link) { sdk->DeliverConversionData(Data{{"af_status", "Non-organic"}, {"link", link}}); }

    testing::QueueRig rig;
    std::shared_ptr<platform::FakeAttributionSdk> sdk = std::make_shared<platform::FakeAttributionSdk>();
    // Not owned: the component belongs to the kept object, so the pointer must not be used once
    // that object is destroyed.
    DeepLinkListener* listener = nullptr;
    std::vector<std::string> events;
};

// Start-up: the SDK may deliver before any frame has run on the kept object.
TEST(DeepLinkListener, ALinkDeliveredBeforeTheFirstFrameIsKept) {
    // Uses its own rig because the DeepLinkTest constructor already steps a frame before the test
    // body starts.
    testing::QueueRig rig;
    auto sdk = std::make_shared<platform::FakeAttributionSdk>();
    engine::GameObject& kept = rig.Engine().CreateObject("DeepLinkListener");
    rig.Engine().DontDestroyOnLoad(kept);
    DeepLinkListener::AddTo(kept, sdk);
    sdk->DeliverConversionData(Data{{"link", "karvo://open?action=prize&id=early"}});
    rig.Step();
    ASSERT_TRUE(DeepLinkManager::Of(rig.Engine()).LastDeepLink());
    EXPECT_EQ(DeepLinkManager::Of(rig.Engine()).LastDeepLink()->id, "early");
}

TEST_F(DeepLinkTest, EachCallbackWritesItsConsoleLineAndOnlyALinkBecomesPending) {
    auto console = std::make_shared<data::testing::ConsoleLines>();
    const auto previous = logging::Console::SetOut(console);
    sdk->DeliverConversionData(Data{{"af_status", "Organic"}});
    EXPECT_FALSE(manager().LastDeepLink());
    sdk->DeliverAppOpen(Data{{"link", "karvo://open?action=prize&id=gift-1"}});
    // Runs while the console is still captured, so the expected list of two lines also shows that
    // a failure prints nothing there.
    sdk->OnConversionDataFail.Invoke("timeout");
    // Restored before the checks, because a failing ASSERT returns from the test and would
    // otherwise leave the capture installed for later tests.
    logging::Console::SetOut(previous);

    EXPECT_EQ(console->lines,
              (std::vector<std::string>{R"(Parsing Deferred Deeplink: {"af_status":"Organic"})",
                                        R"(Parsing Direct Deeplink: {"link":"karvo://open?action=prize&id=gift-1"})"}));
    ASSERT_TRUE(manager().LastDeepLink());
    EXPECT_EQ(manager().LastDeepLink()->id, "gift-1");
    // Conversion data without a link leaves the pending one in place.
    sdk->DeliverConversionData(Data{{"af_status", "Organic"}});
    EXPECT_EQ(manager().LastDeepLink()->id, "gift-1");
}

TEST_F(DeepLinkTest, AnUnparsableLinkIsDroppedWithALogLineAndThePendingOneStays) {
    Deliver("karvo://open?action=prize&id=gift-1");
    logging::ScopedLogCapture log;
    // Three bad links, each sent by both routes, give the 3 x 2 = 6 dropped lines counted below.
    // The good link delivered first must survive all six.
    for (const char* bad : {"not a link", R"(karvo://x?id=\u00)", R"(karvo://x?id=\uD800)"}) {
        EXPECT_NO_THROW(Deliver(bad));
        EXPECT_NO_THROW(sdk->DeliverAppOpen(Data{{"link", bad}}));
    }
    int dropped = 0;
    // The comparison yields 1 for a matching text and 0 otherwise, so other log lines do not
    // disturb the count.
    for (const std::string& text : log.Texts()) dropped += text.find("deep link dropped") != std::string::npos;
    EXPECT_EQ(dropped, 6);
    ASSERT_TRUE(manager().LastDeepLink());
    EXPECT_EQ(manager().LastDeepLink()->id, "gift-1");
}

TEST_F(DeepLinkTest, APrizeIsClaimedOnceTheQueueEndsAndItsProfileBecomesCurrent) {
    Deliver("karvo://open?action=prize&id=gift-1&meta=gems_100");
    // Delivery alone sends nothing; the post appears only after the link is consumed.
    EXPECT_EQ(rig.Posts(), 0u);
    manager().ConsumeLastDeepLink();
    EXPECT_FALSE(manager().LastDeepLink());
    EXPECT_EQ(events, (std::vector<std::string>{"start:deeplink"}));
    ASSERT_EQ(rig.Posts(), 1u);
    const std::vector<data::QueuedCommand> batch = rig.Batch(0);
    ASSERT_EQ(batch.size(), 1u);
    EXPECT_EQ(batch[0].command, "ClaimDeeplink");
    EXPECT_EQ(batch[0].arguments, R"({"deeplink":"gift-1","meta":"gems_100"})");
    EXPECT_EQ(batch[0].hash, "");
    EXPECT_EQ(batch[0].endPoint, "/v1/command");

    data::ProfileData granted = testing::FixtureProfile();
    // Makes the answered profile differ from the fixture one, so the Gems check passes only if the
    // reply's profile was taken over.
    granted.Gems += 100;
    rig.Answer(Reply::Ok(testing::ProfileReply(granted, data::ProfileResolverResult::OK,
                                               R"({"Currencies":{"Gems":100}})")));
    EXPECT_EQ(testing::QueueRig::LiveProfile().Gems, granted.Gems);
    // The text given to the completion event is the reply's meta, character for character, not the
    // gems_100 meta of the link. The link's meta shows up in the tracked action instead.
    EXPECT_EQ(events, (std::vector<std::string>{"start:deeplink", R"(done:{"Currencies":{"Gems":100}})"}));
    EXPECT_EQ(rig.actions,
              (std::vector<std::string>{"section.shop.purchase.ok.gems_100|button.shop.package.gems_100|user"}));
}

struct ClaimRow {
    const char* name;
    std::vector<std::string> links;  // delivered in order before the queue ends
    std::vector<std::string> sent;   // "ClaimDeeplink" arguments sent
    std::vector<std::string> actions;
};

// DeepLinkTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DeepLinkClaimTest : public DeepLinkTest, public ::testing::WithParamInterface<ClaimRow> {};

TEST_P(DeepLinkClaimTest, ClaimsOnlyThePendingPrize) {
    const ClaimRow& row = GetParam();
    for (const std::string& link : row.links) Deliver(link);
    manager().ConsumeLastDeepLink();
    // The link is gone in every case: the next queue end claims nothing.
    manager().ConsumeLastDeepLink();
    std::vector<std::string> sent;
    for (const std::string& command : rig.SentCommands()) sent.push_back(command);
    std::vector<std::string> expected;
    for (const std::string& arguments : row.sent) expected.push_back("ClaimDeeplink " + arguments);
    EXPECT_EQ(sent, expected);
    // Only a row that sent a command has a request waiting for an answer.
    if (!row.sent.empty()) rig.Answer(Reply::Ok(testing::ProfileReply(testing::FixtureProfile())));
    EXPECT_EQ(rig.actions, row.actions);
}

// A missing meta travels as JSON null in the command but as empty text in the tracked action,
// which leaves the bare dots in the first row. The action must equal "prize" exactly, so "Prize"
// and "shop" send and track nothing. Of two links delivered before the claim, the later replaces
// the earlier.
INSTANTIATE_TEST_SUITE_P(
    Rows, DeepLinkClaimTest,
    ::testing::Values(
        ClaimRow{"WithoutMetaSendsNull",
                 {"karvo://open?action=prize&id=gift-1"},
                 {R"({"deeplink":"gift-1","meta":null})"},
                 {"section.shop.purchase.ok.|button.shop.package.|user"}},
        ClaimRow{"LetterCaseDiffers", {"karvo://open?action=Prize&id=gift-1"}, {}, {}},
        ClaimRow{"AnotherAction", {"karvo://open?action=shop&id=gift-1"}, {}, {}},
        ClaimRow{"OnlyTheSecondOfTwo",
                 {"karvo://open?action=prize&id=first&meta=a", "karvo://open?action=prize&id=second&meta=b"},
                 {R"({"deeplink":"second","meta":"b"})"},
                 {"section.shop.purchase.ok.b|button.shop.package.b|user"}}),
    [](const ::testing::TestParamInfo<ClaimRow>& info) { return std::string(info.param.name); });

TEST_F(DeepLinkTest, AClaimAnsweredKoKeepsTheProfileAndShowsTheNoticeAboveEveryCanvas) {
    Deliver("karvo://open?action=prize&id=gift-1&meta=m");
    manager().ConsumeLastDeepLink();
    const int gems = testing::QueueRig::LiveProfile().Gems;
    data::ProfileData other = testing::FixtureProfile();
    // A marker value: if the profile in a KO reply were applied, Gems would turn into 1 and the
    // comparison with the amount read earlier would fail.
    other.Gems = 1;
    rig.Answer(Reply::Ok(testing::ProfileReply(other, data::ProfileResolverResult::KO)));

    EXPECT_EQ(testing::QueueRig::LiveProfile().Gems, gems);
    EXPECT_EQ(events, (std::vector<std::string>{"start:deeplink", "already"}));
    engine::GameObject* notice = listener->LastNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->ActiveInHierarchy());
    ASSERT_NE(notice->GetComponent<engine::Canvas>(), nullptr);
    EXPECT_EQ(notice->GetComponent<engine::Canvas>()->SortingOrder(), 10000);
    std::vector<std::string> texts;
    for (const engine::Label* label : notice->GetComponentsInChildren<engine::Label>()) texts.push_back(label->Text());
    // Comparing whole vectors fixes the number of labels and their order as well as their texts:
    // title, message, button.
    EXPECT_EQ(texts, (std::vector<std::string>{"Reward already claimed",
                                               "The reward you are trying to open is already claimed", "ok"}));
}

TEST_F(DeepLinkTest, AFailedClaimIsTrackedAsKoAndNotTriedAgain) {
    Deliver("karvo://open?action=prize&id=gift-1&meta=m");
    manager().ConsumeLastDeepLink();
    rig.Answer(Reply::Status(500));  // the queue's one resend
    rig.Answer(Reply::Status(500));
    // Gives the queue time to post again if it were going to; the count of two posts at the end
    // covers this second as well.
    rig.Harness().RunFor(1.0);
    EXPECT_EQ(rig.actions, (std::vector<std::string>{"section.shop.purchase.ko.m|button.shop.package.m|user"}));
    // A failed request raises neither the completion event nor the already-claimed one, so the
    // start event stays alone.
    EXPECT_EQ(events, (std::vector<std::string>{"start:deeplink"}));
    manager().ConsumeLastDeepLink();
    // Two posts are the first attempt and its one resend. Consuming again adds none, because the
    // failed claim did not put the link back.
    EXPECT_EQ(rig.Posts(), 2u);
}

TEST_F(DeepLinkTest, ADestroyedListenerLeavesNoHandlerBehind) {
    // One handler is the listener's and the other is the one the fixture's constructor added,
    // which is why one remains after the listener is gone.
    EXPECT_EQ(manager().OnAlreadyClaimed.Count(), 2u);
    rig.Engine().Destroy(&listener->GetGameObject());
    // The handler counts are read only after a frame has followed the Destroy call.
    rig.Step();
    EXPECT_EQ(manager().OnAlreadyClaimed.Count(), 1u);
    EXPECT_TRUE(sdk->OnConversionDataSuccess.Empty());
    EXPECT_TRUE(sdk->OnAppOpenAttribution.Empty());
    EXPECT_TRUE(sdk->OnConversionDataFail.Empty());
    EXPECT_TRUE(sdk->OnAppOpenAttributionFailure.Empty());
    // A refusal after it is gone shows nothing and breaks nothing.
    EXPECT_NO_THROW(manager().OnAlreadyClaimed.Invoke());
}

}  // namespace
}  // namespace shell
