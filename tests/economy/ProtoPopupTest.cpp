/*
 * Tests the popup that shows one record from its creation through its appearance, a button press
 * and its removal. The fixture makes a popup from the plain template on a fresh canvas, shows a
 * record with three actions that only count their calls, and advances time until the popup is
 * visible. The record decides the label, the buttons and what pressing them does, and the tests
 * read the outcome from the counters, the object's state and the hand-over for the next scene.
 * Console output and analytics are captured, and the last test checks how a template is chosen by
 * type.
 */
#include "economy/ProtoPopup.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/ConsoleLines.h"
#include "economy/ProtoPopupResources.h"
#include "engine/GameObject.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "logging/Console.h"
#include "shell/AnalyticsHooks.h"
#include "shell/InputBlocker.h"
#include "shell/ManageScenes.h"
#include "shell/SceneTable.h"
#include "json/Value.h"

namespace economy {
namespace {

// The defaulted comparison lets whole lists of tracked actions be compared with one EXPECT_EQ.
struct Tracked {
    std::string action, trigger, type;
    bool operator==(const Tracked&) const = default;
};

class ProtoPopupTest : public testing::Test {
protected:
    ProtoPopupTest() {
        // SetOut returns the writer it replaces, which the destructor needs to restore the console
        // for later tests.
        m_previousOut = logging::Console::SetOut(m_console);
        shell::AnalyticsHooks::Of(m_harness.GetEngine()).SendAction =
            [this](const std::string& action, const std::string& trigger, const std::string& type) {
                m_tracked.push_back({action, trigger, type});
            };
    }
    ~ProtoPopupTest() override {
        // The hand-over is shared outside the fixture, and the row that opens the shop fills it,
        // so it is cleared here for the tests that follow.
        shell::ManageScenes::HandOver().MoveToPack.clear();
        logging::Console::SetOut(m_previousOut);
    }

    // A popup of the plain look on a canvas, as the queue makes it.
    ProtoPopup& Make() {
        engine::GameObject& canvas = m_harness->CreateObject("Canvas");
        shell::SceneTable::AddCanvas(canvas);
        const std::shared_ptr<engine::ObjectTemplate> look = ProtoPopupResources::Plain()->GetProtoPopup("");
        // The look's name gives no type, which selects the first template. The returned popup
        // belongs to the harness and may only be used until it is destroyed.
        return *m_harness->Instantiate(*look, &canvas).GetComponent<ProtoPopup>();
    }

    // Shows `record` with counting actions and lets it appear.
    ProtoPopup& Show(const ProtopopupItem& record, bool removable = false) {
        ProtoPopup& popup = Make();
        popup.ShowPopup(
            record, [this] { ++m_claims; }, [this] { ++m_closes; }, removable, [this] { ++m_removes; });
        // Half a second is comfortably longer than the quarter second the popup waits before it
        // appears, so callers get a visible popup.
        m_harness.RunFor(0.5);
        return popup;
    }

    // Asks for the whole hierarchy, so a button that is active itself still counts as not shown
    // while a parent is hidden.
    static bool Shown(const engine::Ref<engine::Button>& button) { return button->GetGameObject().ActiveInHierarchy(); }

    engine::TestHarness m_harness;
    std::shared_ptr<data::testing::ConsoleLines> m_console = std::make_shared<data::testing::ConsoleLines>();
    std::shared_ptr<logging::TextWriter> m_previousOut;
    std::vector<Tracked> m_tracked;
    int m_claims = 0;
    int m_closes = 0;
    int m_removes = 0;
};

TEST_F(ProtoPopupTest, TheMainButtonDoesWhatTheRecordAsks) {
    // Hidden and Destroyed are kept apart: a hidden popup still exists but is inactive, while a
    // destroyed one leaves the Ref empty.
    enum class After { Stays, Hidden, Destroyed };
    struct Row {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*set)(ProtopopupItem&);
        const char* label;
        bool backShown;
        int claims, closes, removes;
        After after;
    };
    const Row rows[] = {
        {"a pack waits for the shop's purchase button", [](ProtopopupItem& r) { r.shopItemID = "starter_pack"; },
         "#popup.see_offer", true, 0, 0, 0, After::Stays},
        {"a chest is claimed and opens", [](ProtopopupItem& r) { r.loot = json::Value::MakeObject(); }, "#mails_claim",
         false, 1, 0, 0, After::Stays},
        {"a pack wins over a chest for the label; the chest still opens",
         [](ProtopopupItem& r) {
             r.shopItemID = "starter_pack";
             r.loot = json::Value::MakeObject();
         },
         "#popup.see_offer", false, 1, 0, 0, After::Stays},
        {"a shop tab opens the shop", [](ProtopopupItem& r) { r.openShopTab = "Gems"; }, "#shop_go", true, 1, 0, 1,
         After::Hidden},
        {"the quest, even named by an empty text", [](ProtopopupItem& r) { r.openQuest = ""; }, "#quest_go", true, 1, 0,
         1, After::Hidden},
        {"nothing to do: accept closes", [](ProtopopupItem&) {}, "#generic_accept", false, 0, 1, 0, After::Destroyed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The counters belong to the fixture and would add up over the rows without this reset.
        m_claims = m_closes = m_removes = 0;
        ProtopopupItem record;
        record.message = "body";
        row.set(record);
        ProtoPopup& popup = Show(record);
        // Taken before the press, because the popup reference dangles if the press destroys the
        // object; the Ref then reads null.
        const engine::Ref<engine::GameObject> object(popup.GetGameObject());

        EXPECT_EQ(popup.m_claimText->Text(), row.label);
        EXPECT_TRUE(Shown(popup.m_claimButton));
        EXPECT_EQ(Shown(popup.m_backButton), row.backShown);
        EXPECT_FALSE(Shown(popup.m_removeButton));

        popup.m_claimButton->Press();
        // Destruction takes effect with the frame, so the outcome is checked after one step and
        // not straight after the press.
        m_harness.Step();

        EXPECT_EQ(m_claims, row.claims);
        EXPECT_EQ(m_closes, row.closes);
        EXPECT_EQ(m_removes, row.removes);
        // An ASSERT, because the lines below use the object and would dereference null if it had
        // gone unexpectedly.
        ASSERT_EQ(object.Get() != nullptr, row.after != After::Destroyed);
        if (row.after == After::Destroyed) continue;
        EXPECT_EQ(object->ActiveSelf(), row.after == After::Stays);
        // Both rows with loot come here, including the one that also sells a pack: the loot
        // decides what the press does, even though the pack decides the label.
        if (record.loot) {
            // Claimed: the opened chest, the claimed label and a way out.
            EXPECT_TRUE(popup.m_mailOpenedLoot->ActiveSelf());
            EXPECT_FALSE(popup.m_mailClosedLoot->ActiveSelf());
            EXPECT_TRUE(popup.m_claimedLootText->ActiveSelf());
            EXPECT_FALSE(Shown(popup.m_claimButton));
            EXPECT_TRUE(Shown(popup.m_backButton));
            EXPECT_TRUE(Shown(popup.m_removeButton));
        }
        // Rows that leave the popup alive remove it here, so the next row starts without it.
        m_harness->Destroy(object.Get());
        m_harness.Step();
    }
    // The shop tab's row set this, and the quest and accept rows that ran after it did not
    // overwrite it.
    EXPECT_EQ(shell::ManageScenes::HandOver().MoveToPack, "Gems");
}

TEST_F(ProtoPopupTest, ARecordSellingAPackIsTrackedEachTimeItShows) {
    ProtopopupItem record;
    record.shopItemID = "starter_pack";
    Show(record);
    // The first popup is still there, so the second tracking entry comes from showing again and
    // not from a different record.
    Show(record);
    const Tracked opened{"section.shop.open.starter_pack", "protopopup.package.starter_pack", "user"};
    EXPECT_EQ(m_tracked, (std::vector<Tracked>{opened, opened}));
}

TEST_F(ProtoPopupTest, TheKeptRecordWinsAndItsTextsShow) {
    ProtopopupItem kept;
    // The doubled backslash puts a backslash and the letter n into the record, not a line break;
    // the popup has to turn the pair into a real one.
    kept.message = "first line\\nsecond line";
    kept.bodyTextSize = "28";
    kept.subtittleText = "a subtitle";
    ProtopopupItem given;
    given.message = "given";
    given.headerText = "a title";

    ProtoPopup& popup = Make();
    // InitPopup must come before ShowPopup here: the record kept by it is the one shown, and the
    // one given to ShowPopup is ignored.
    popup.InitPopup(kept);
    popup.ShowPopup(given, {}, {}, false, {});
    m_harness.RunFor(0.5);

    EXPECT_EQ(popup.m_textBody->Text(), "first line\nsecond line");
    EXPECT_EQ(popup.m_textBody->FontSize(), 28.f);
    // The kept record has no header text, so the title is hidden even though the given record has
    // one. The records are not merged.
    EXPECT_FALSE(popup.m_textTittle[0]->GetGameObject().ActiveSelf());
    EXPECT_TRUE(popup.m_subtittleText->GetGameObject().ActiveSelf());
    EXPECT_EQ(popup.m_subtittleText->Text(), "a subtitle");

    // A size that is not a number falls back to the default size, where "28" above became 28.
    given.bodyTextSize = "large";
    ProtoPopup& other = Make();
    other.ShowPopup(given, {}, {}, false, {});
    // No frame has run since ShowPopup, so the texts are filled in during the call and not when
    // the popup appears.
    EXPECT_EQ(other.m_textBody->Text(), "given");
    EXPECT_EQ(other.m_textBody->FontSize(), ProtoPopup::k_defaultTextSize);
    EXPECT_EQ(other.m_textTittle[0]->Text(), "a title");
    EXPECT_FALSE(other.m_subtittleText->GetGameObject().ActiveSelf());
}

TEST_F(ProtoPopupTest, ItAppearsAfterAQuarterSecondOrOnceItsPicturesHaveArrived) {
    ProtopopupItem record;
    ProtoPopup& quick = Make();
    quick.ShowPopup(record, {}, {}, false, {});
    // 0.2 s is before the quarter second and the next 0.1 s makes 0.3 s, so the appearance is
    // caught between the two checks.
    m_harness.RunFor(0.2);
    EXPECT_FALSE(quick.m_parent->ActiveSelf());
    m_harness.RunFor(0.1);
    EXPECT_TRUE(quick.m_parent->ActiveSelf());

    // Present with any text, even one that reads as no.
    record.waitImages = "false";
    ProtoPopup& waiting = Make();
    waiting.ShowPopup(record, {}, {}, false, {});
    EXPECT_FALSE(waiting.m_parent->ActiveSelf());
    // With no pictures to fetch, waiting for them ends at the next frame, well before the quarter
    // second of the ordinary case.
    m_harness.Step();
    EXPECT_TRUE(waiting.m_parent->ActiveSelf());
}

TEST_F(ProtoPopupTest, HiddenWithItsSceneBeforeItShowsItReleasesTheBlockerAndAppearsWhenBack) {
    engine::GameObject& blockerObject = m_harness->CreateObject("InputBlocker");
    shell::InputBlocker& blocker = blockerObject.AddComponent<shell::InputBlocker>();
    // The blocking part is a child that starts inactive, so its active state tells whether the
    // popup is holding the input.
    blocker.Blocker = &blockerObject.CreateChild("Blocker");
    blocker.Blocker->SetActive(false);
    ProtoPopup& popup = Make();
    // The canvas above the popup stands in for its scene; switching it off hides the popup without
    // touching its own active flag.
    engine::GameObject& scene = *popup.GetGameObject().Parent();

    popup.ShowPopup(ProtopopupItem{}, {}, {}, false, {});
    m_harness.RunFor(0.1);
    EXPECT_TRUE(blocker.Blocker->ActiveSelf());
    scene.SetActive(false);
    // Must already hold right after the scene is switched off, with no frame run, or the input
    // would stay blocked by a popup nobody can see.
    EXPECT_FALSE(blocker.Blocker->ActiveSelf());
    m_harness.RunFor(1.0);

    scene.SetActive(true);
    // The popup takes the blocker again as soon as it is back, so the second spent hidden did not
    // finish the wait. Another 0.3 s does, and then the blocker is released.
    EXPECT_TRUE(blocker.Blocker->ActiveSelf());
    m_harness.RunFor(0.3);
    EXPECT_TRUE(popup.m_parent->ActiveSelf());
    EXPECT_FALSE(blocker.Blocker->ActiveSelf());
}

TEST_F(ProtoPopupTest, ClosingRunsTheCloseActionOnceAndDestroysThePopup) {
    ProtopopupItem record;
    record.openQuest = "quest";
    ProtoPopup& popup = Show(record, true);
    const engine::Ref<engine::GameObject> object(popup.GetGameObject());
    EXPECT_TRUE(Shown(popup.m_removeButton));

    popup.m_backButton->Press();
    // Both presses fall within one frame, while the popup still exists, so the popup itself has to
    // refuse the second close.
    popup.m_bgButton->Press();
    EXPECT_EQ(m_closes, 1);
    m_harness.Step();
    EXPECT_EQ(object.Get(), nullptr);
    EXPECT_EQ(m_claims, 0);
}

TEST_F(ProtoPopupTest, WithoutARecordTheQueuesPopupClosesAtOnce) {
    ProtoPopup& popup = Make();
    const engine::Ref<engine::GameObject> object(popup.GetGameObject());
    int closes = 0;
    popup.TryShowPopup([&closes] { ++closes; }, {});
    // The close action runs inside the call, so the queue hears of it before the object goes with
    // the next frame.
    EXPECT_EQ(closes, 1);
    m_harness.Step();
    EXPECT_EQ(object.Get(), nullptr);
}

TEST(ProtoPopupResources, AnEmptyOrUnknownTypeGetsTheFirstTemplate) {
    ProtoPopupResources resources;
    // With no templates there is no first one to fall back on, and the result is null.
    EXPECT_EQ(resources.GetProtoPopup("offer"), nullptr);
    const auto first = std::make_shared<engine::ObjectTemplate>("first", nullptr);
    const auto offer = std::make_shared<engine::ObjectTemplate>("offer", nullptr);
    resources.m_popupTypes = {{"news", first}, {"offer", offer}};
    // The match is exact in case: "Offer" is not "offer" and gets the first template, just as an
    // empty type does.
    const std::pair<const char*, std::shared_ptr<engine::ObjectTemplate>> rows[] = {
        {"offer", offer}, {"news", first}, {"", first}, {"Offer", first}, {"quest", first}};
    for (const auto& [type, expected] : rows) EXPECT_EQ(resources.GetProtoPopup(type), expected) << type;
}

}  // namespace
}  // namespace economy
