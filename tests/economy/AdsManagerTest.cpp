/*
 * Tests of rewarded adverts against a fake advert SDK, run frame by frame on an engine harness. A
 * request hands over a callback and gets one bool: false once the reward was earned, true when the
 * advert ended without it or could not be shown. SDK events and load outcomes are triggered by
 * hand, and a frame is run afterwards before their effect is checked. Loading is followed through
 * the count of the SDK's loads, which shows both the next advert after a show and the retries
 * after failures.
 */
#include "economy/AdsManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "analytics/AdMediationInit.h"
#include "engine/testing/TestHarness.h"
#include "platform/testing/FakeAdvertSdk.h"

namespace economy {
namespace {

using platform::FakeAdvertSdk;
using Show = FakeAdvertSdk::ShowEvent;

class RewardedAds : public ::testing::Test {
protected:
    void InitializedWithAdvertReady() {
        ads.InitializeRewardedAds("0123456789abcdef");
        sdk.FinishLoad();
        harness.RunFrames(1);
    }
    // Results received by one request.
    std::vector<bool> Request() {
        // The callback may run inside ShowRewardedAd or frames later, so it shares ownership of
        // the vector with m_requests instead of pointing into the fixture's list.
        auto results = std::make_shared<std::vector<bool>>();
        ads.ShowRewardedAd([results](bool result) { results->push_back(result); });
        m_requests.push_back(results);
        // A copy of what has arrived so far: empty while an advert is on screen, {true} when the
        // request was answered at once. Later results are read through ResultsOf, by the request's
        // position.
        return *results;
    }
    const std::vector<bool>& ResultsOf(std::size_t request) const { return *m_requests.at(request); }

    engine::TestHarness harness;
    FakeAdvertSdk sdk{harness.GetEngine()};
    // Built from the two members above, so it is declared last of the three and destroyed first.
    AdsManager ads{sdk, harness.GetEngine()};

private:
    std::vector<std::shared_ptr<std::vector<bool>>> m_requests;
};

TEST_F(RewardedAds, EveryRequestGetsExactlyOneResult) {
    struct Row {
        const char* name;
        std::vector<Show> events;
        bool result;
    };
    const std::vector<Row> rows = {
        {"reward then hidden", {Show::Displayed, Show::Reward, Show::Hidden}, false},
        {"hidden without reward", {Show::Displayed, Show::Clicked, Show::Hidden}, true},
        {"display failed", {Show::DisplayFailed}, true},
    };
    InitializedWithAdvertReady();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        // Counted per row, because the earlier rows have already added loads of their own.
        const std::size_t loadsBefore = sdk.Loads().size();
        EXPECT_TRUE(Request().empty()) << "the result waits for the advert";
        sdk.Play(rows[i].events);
        harness.RunFrames(1);
        EXPECT_EQ(ResultsOf(i), std::vector<bool>{rows[i].result});
        EXPECT_EQ(sdk.Loads().size(), loadsBefore + 1) << "the next advert is loaded";
        // Makes the advert for the next row ready; without it the next request would be answered
        // at once and the check for an empty result would fail.
        sdk.FinishLoad();
        harness.RunFrames(1);
    }
}

TEST_F(RewardedAds, NotReadyOrBeforeTheSdkStartedAnswersTrueAtOnce) {
    EXPECT_EQ(Request(), std::vector<bool>{true});
    ads.InitializeRewardedAds("0123456789abcdef");
    // The advert is still loading here, as no FinishLoad was called, so initialization alone does
    // not make one showable.
    EXPECT_EQ(Request(), std::vector<bool>{true});
    EXPECT_TRUE(sdk.Shows().empty());
    EXPECT_FALSE(ads.CanShowAd("accelerateEgg"));
}

TEST_F(RewardedAds, SecondShowWhileOneShowsAnswersTrueAndTheFirstKeepsItsResult) {
    InitializedWithAdvertReady();
    Request();
    sdk.FinishLoad();  // a fresh advert is ready while the first is still on screen
    harness.RunFrames(1);
    // An advert is ready at this point, so the refusal comes from the one on screen and not from a
    // missing load.
    EXPECT_EQ(Request(), std::vector<bool>{true});
    sdk.Play({Show::Reward, Show::Hidden});
    harness.RunFrames(1);
    EXPECT_EQ(ResultsOf(0), std::vector<bool>{false});
    EXPECT_EQ(ResultsOf(1), std::vector<bool>{true});
    EXPECT_EQ(sdk.Shows().size(), 1u);
}

TEST_F(RewardedAds, FailedLoadsRetryWithGrowingDelaysUntilOneLoads) {
    ads.InitializeRewardedAds("0123456789abcdef");
    // The delay doubles from 2 s and stays at 64 s; the second 64 checks the cap.
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    for (double delay : expected) {
        const std::size_t loads = sdk.Loads().size();
        sdk.FailLoad(-1009);
        harness.RunFrames(1);
        // The two runs bracket the due time: for the 8 s delay the count is checked after 7.9 s,
        // when nothing may have happened, and again after 8.1 s, when exactly one more load must
        // exist.
        harness.RunFor(delay - 0.1);
        EXPECT_EQ(sdk.Loads().size(), loads) << "too early for the " << delay << " s retry";
        harness.RunFor(0.2);
        EXPECT_EQ(sdk.Loads().size(), loads + 1) << "retry after " << delay << " s";
    }
    sdk.FinishLoad();
    harness.RunFrames(1);
    EXPECT_EQ(ads.RewardedRetryAttempt(), 0);
    sdk.FailLoad(-1009);
    harness.RunFrames(1);
    const std::size_t loads = sdk.Loads().size();
    harness.RunFor(2.1);
    EXPECT_EQ(sdk.Loads().size(), loads + 1) << "a successful load starts the delays again at 2 s";
}

TEST(AdMediationInit, SetsUpRewardedAdvertsOnlyOnceTheSdkIsReady) {
    engine::TestHarness harness;
    FakeAdvertSdk sdk(harness.GetEngine());
    AdsManager ads(sdk, harness.GetEngine());
    engine::GameObject& object = harness->CreateObject("AdMediation");
    object.AddComponent<analytics::AdMediationInit>(sdk, ads, "sdk-key", "0123456789abcdef");
    harness.RunFrames(1);
    EXPECT_EQ(sdk.SdkKey(), "sdk-key");
    EXPECT_EQ(sdk.InitializeCalls(), 1);
    // The start has passed the SDK key on, but the advert unit waits for the SDK to report that it
    // is initialized.
    EXPECT_TRUE(sdk.Loads().empty());
    sdk.FinishInitialization();
    harness.RunFrames(1);
    EXPECT_EQ(sdk.Loads(), std::vector<std::string>{"0123456789abcdef"});
    harness->Destroy(&object);  // before the SDK it follows goes away
    harness.RunFrames(1);
}

}  // namespace
}  // namespace economy
