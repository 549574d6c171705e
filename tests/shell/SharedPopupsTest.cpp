/*
 * Tests popups on a bare engine, without loading scenes. A popup is cloned from its template,
 * built on an object or, for the tooltip, made from a registered resource; its buttons are then
 * pressed directly through Press, with no hit test. A common fixture supplies the engine, a few
 * texts and a recorder of analytics actions, and the suites extend it, except for the one that
 * chooses a link, which needs no engine. The text table and the game tables are process-wide, so
 * entries put there outlive a test unless they are reset.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/PropsData.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/input/Camera.h"
#include "engine/input/Input.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "platform/testing/MemoryPreferences.h"
#include "shell/AnalyticsHooks.h"
#include "shell/BackButtonManager.h"
#include "shell/ConfirmationPopup.h"
#include "shell/DiscordPopup.h"
#include "shell/GenericNotificationPopup.h"
#include "shell/LocKit.h"
#include "shell/RequestNotificationPermissionsManager.h"
#include "shell/Tooltip.h"

namespace shell {
namespace {

// The defaulted comparison lets whole vectors of actions be compared, so the order and the number
// of reports are checked too.
struct Action {
    std::string action, trigger, type;
    bool operator==(const Action&) const = default;
};

// An engine with the popups' services wired to recorders and a few texts.
class SharedPopupsTest : public ::testing::Test {
protected:
    SharedPopupsTest() {
        AnalyticsHooks::Of(m_harness.GetEngine()).SendAction = [this](const std::string& action,
                                                                      const std::string& trigger,
                                                                      const std::string& type) {
            m_actions.push_back({action, trigger, type});
        };
        LocKit& texts = LocKit::Instance();
        // Keys are added without the leading # that callers write. A # text whose key is not in
        // the table is shown as it stands, which the confirmation and tooltip tests rely on.
        texts.AddKey("body", "The body");
        texts.AddKey("title", "The title");
        texts.AddKey("generic_ok", "OK");
        texts.AddKey("generic_cancel", "Cancel");
        texts.AddKey("tooltip_shop_gems", "A pile of gems");
    }

    template <class T>
    T& Instantiate(const std::shared_ptr<engine::ObjectTemplate>& source) {
        engine::GameObject& object = m_harness->Instantiate(*source);
        // T must sit on the template's root object, since the result of the lookup is dereferenced
        // without a check.
        return *object.GetComponent<T>();
    }

    engine::TestHarness m_harness;
    std::vector<Action> m_actions;
};

// ---- generic message ------------------------------------------------------

bool Active(const engine::GameObject* object) { return object != nullptr && object->ActiveInHierarchy(); }

// An empty text means that its part is hidden. The last flag, rowShown, is for the object two
// levels above the accept button, which is on when either button is.
struct GenericRow {
    const char* name;
    const char* title;
    const char* accept;
    const char* cancel;
    bool titleShown, acceptShown, cancelShown, rowShown;
};

class GenericMessageLayout : public SharedPopupsTest, public ::testing::WithParamInterface<GenericRow> {};

TEST_P(GenericMessageLayout, ShowsOnlyThePartsWithText) {
    const GenericRow& row = GetParam();
    auto& popup = Instantiate<GenericNotificationPopup>(GenericNotificationPopup::MakeTemplate());
    // A second showing must not keep what the first one showed.
    popup.ShowGenericNotification("#body", "#title", "#generic_ok", {}, "#generic_cancel", {});
    // The call before this one turned every part on, so here an empty text must actively hide its
    // part, not just leave it alone.
    popup.ShowGenericNotification("#body", row.title, row.accept, {}, row.cancel, {});

    EXPECT_TRUE(popup.GetGameObject().ActiveSelf());
    EXPECT_TRUE(Active(popup.m_parent.Get()));
    EXPECT_TRUE(Active(&popup.m_bodyTxt->GetGameObject()));
    EXPECT_EQ(popup.m_bodyTxt->Text(), "The body");
    EXPECT_EQ(Active(&popup.m_titleTxt->GetGameObject()), row.titleShown);
    EXPECT_EQ(Active(&popup.m_acceptButton->GetGameObject()), row.acceptShown);
    EXPECT_EQ(Active(&popup.m_cancelButton->GetGameObject()), row.cancelShown);
    EXPECT_EQ(popup.m_acceptButton->GetGameObject().Parent()->Parent()->ActiveSelf(), row.rowShown);
    if (row.titleShown) {
        // Get returns a text without # unchanged, so the same check serves a plain title such as
        // "Reward already claimed".
        EXPECT_EQ(popup.m_titleTxt->Text(), LocKit::Instance().Get(row.title));
    }
    if (row.acceptShown) {
        EXPECT_EQ(popup.m_acceptButton->GetComponentInChildren<engine::Label>()->Text(),
                  LocKit::Instance().Get(row.accept));
    }
}

// CancelOnly shows why the row of buttons has a state of its own: with no accept text it must stay
// on for the one button that is left, while BodyAlone turns it off.
INSTANTIATE_TEST_SUITE_P(
    Rows, GenericMessageLayout,
    ::testing::Values(GenericRow{"BodyAlone", "", "", "", false, false, false, false},
                      GenericRow{"TitleAndBothButtons", "#title", "#generic_ok", "#generic_cancel", true, true, true, true},
                      GenericRow{"PlainTextsAsTheyStand", "Reward already claimed", "ok", "", true, true, false, true},
                      GenericRow{"CancelOnly", "", "", "#generic_cancel", false, false, true, true}),
    [](const ::testing::TestParamInfo<GenericRow>& info) { return std::string(info.param.name); });

struct ButtonRow {
    const char* name;
    bool accept;     // else the cancel button
    bool hasAction;  // the action stays open; without one the popup hides itself
};

class GenericMessageButtons : public SharedPopupsTest, public ::testing::WithParamInterface<ButtonRow> {};

TEST_P(GenericMessageButtons, AnActionKeepsThePopupOpenElseItHides) {
    const ButtonRow& row = GetParam();
    auto& popup = Instantiate<GenericNotificationPopup>(GenericNotificationPopup::MakeTemplate());
    m_harness.Step();
    int acceptRan = 0;
    int cancelRan = 0;
    GenericNotificationPopup::Action accept = [&acceptRan] { ++acceptRan; };
    GenericNotificationPopup::Action cancel = [&cancelRan] { ++cancelRan; };
    // Assigns from right to left: both callbacks become empty, so neither button has an action.
    if (!row.hasAction) accept = cancel = {};
    popup.ShowGenericNotification("#body", "", "#generic_ok", accept, "#generic_cancel", cancel);

    (row.accept ? popup.m_acceptButton : popup.m_cancelButton)->Press();

    EXPECT_EQ(popup.GetGameObject().ActiveSelf(), row.hasAction);
    // The condition is hasAction and accept together. CancelWithAction gives 0 here and 1 below;
    // without an action both counts stay 0 and the hidden popup is the one visible effect.
    EXPECT_EQ(acceptRan, row.hasAction && row.accept ? 1 : 0);
    EXPECT_EQ(cancelRan, row.hasAction && !row.accept ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, GenericMessageButtons,
                         ::testing::Values(ButtonRow{"AcceptWithAction", true, true},
                                           ButtonRow{"AcceptWithoutAction", true, false},
                                           ButtonRow{"CancelWithAction", false, true},
                                           ButtonRow{"CancelWithoutAction", false, false}),
                         [](const ::testing::TestParamInfo<ButtonRow>& info) { return std::string(info.param.name); });

// The camera is looked up at every showing, not kept from the first: while OrtoCamera_UI is alone
// it is used, and once OrtoCamera exists the next showing switches to it.
TEST_F(SharedPopupsTest, GenericMessageTakesTheFirstOrthoCameraThatExists) {
    engine::GameObject& uiCamera = m_harness->CreateObject("OrtoCamera_UI");
    engine::Camera& camera = uiCamera.AddComponent<engine::Camera>();
    auto& popup = Instantiate<GenericNotificationPopup>(GenericNotificationPopup::MakeTemplate());
    popup.ShowGenericNotification("#body", "", "", {}, "", {});
    EXPECT_EQ(popup.GetComponent<engine::Canvas>()->WorldCamera(), &camera);

    engine::GameObject& mapCamera = m_harness->CreateObject("OrtoCamera");
    engine::Camera& preferred = mapCamera.AddComponent<engine::Camera>();
    popup.ShowGenericNotification("#body", "", "", {}, "", {});
    EXPECT_EQ(popup.GetComponent<engine::Canvas>()->WorldCamera(), &preferred);
}

// ---- confirmation ---------------------------------------------------------

TEST_F(SharedPopupsTest, ConfirmationShownTwiceKeepsTheFirstTextAndBindsOnlyTheSecondCallbacks) {
    auto& popup = Instantiate<ConfirmationPopup>(ConfirmationPopup::MakeTemplate());
    std::vector<std::string> ran;
    popup.ShowPopup("#not_translated", [&ran] { ran.push_back("ok1"); }, [&ran] { ran.push_back("cancel1"); });
    // Hidden in between to see that a new showing switches it back on.
    popup.GetGameObject().SetActive(false);
    // An empty text keeps the old one, while the callbacks are replaced, not added. Had they been
    // added, the two presses would leave four entries in ran.
    popup.ShowPopup("", [&ran] { ran.push_back("ok2"); }, [&ran] { ran.push_back("cancel2"); });

    EXPECT_TRUE(popup.GetGameObject().ActiveSelf());
    EXPECT_EQ(popup.m_popupText->Text(), "#not_translated");
    popup.m_okButton->Press();
    popup.m_cancelButton->Press();
    EXPECT_EQ(ran, (std::vector<std::string>{"ok2", "cancel2"}));
    // The popup does not hide itself, and a button without a callback does nothing.
    EXPECT_TRUE(popup.GetGameObject().ActiveSelf());
    // Empty callbacks replace the old ones as well, so this press adds nothing and ran stays at 2
    // entries.
    popup.ShowPopup("Sure?", {}, {});
    popup.m_okButton->Press();
    EXPECT_EQ(ran.size(), 2u);
    EXPECT_EQ(popup.m_popupText->Text(), "Sure?");
}

// ---- tooltip --------------------------------------------------------------

class TooltipTest : public SharedPopupsTest {
protected:
    TooltipTest() {
        // The tooltip is made from this resource on demand, so it has to be registered before a
        // test asks for the instance.
        Tooltip::RegisterResource(m_harness->Resources());
        engine::GameObject& cameraObject = m_harness->CreateObject("Main Camera");
        cameraObject.SetTag(engine::Camera::k_mainCameraTag);
        // An orthographic size is half the visible height, so the limit of 7.5 used below is three
        // quarters of the way from the centre to the top edge.
        cameraObject.AddComponent<engine::Camera>().SetOrthographicSize(10.f);
        m_shop = &m_harness->CreateObject("ShopContent");
        m_shop->UiRect();
    }

    engine::GameObject& Item(const std::string& name, engine::Vector3 position) {
        engine::GameObject& item = m_shop->CreateChild(name);
        item.UiRect();
        item.SetPosition(position);
        return item;
    }

    // Returns the scale itself and not just its sign, so a comparison with 1 or -1 also proves
    // that the tooltip keeps its size.
    static engine::Vector2 Signs(const engine::GameObject& object) {
        return {object.LocalScale().x, object.LocalScale().y};
    }

    engine::GameObject* m_shop = nullptr;
};

// The expected scale on x and y is in signs: -1 for a mirrored axis, 1 for one left alone.
struct MirrorRow {
    const char* name;
    engine::Vector3 item;
    engine::Vector2 signs;
};

class TooltipMirroring : public TooltipTest, public ::testing::WithParamInterface<MirrorRow> {};

// The camera's orthographic size is 10: items above y = 7.5 open downward.
TEST_P(TooltipMirroring, OpensTowardTheScreensCentre) {
    const MirrorRow& row = GetParam();
    engine::GameObject& item = Item("Gems", row.item);
    // Created after the item, so a place right behind the item is not enough: the tooltip must
    // come later than the shop's last child.
    engine::GameObject& last = m_shop->CreateChild("AfterTheItems");
    Tooltip* tooltip = Tooltip::Instance();
    ASSERT_NE(tooltip, nullptr);

    tooltip->ShowTooltip(*m_shop, item, "#tooltip_shop_gems");

    engine::GameObject& object = tooltip->GetGameObject();
    EXPECT_TRUE(object.ActiveSelf());
    EXPECT_EQ(object.Parent(), m_shop);
    EXPECT_GT(object.SiblingIndex(), last.SiblingIndex());
    EXPECT_NEAR(object.Position().x, row.item.x, 1e-4f);
    EXPECT_NEAR(object.Position().y, row.item.y, 1e-4f);
    EXPECT_EQ(Signs(object), row.signs);
    // The frame is mirrored back, so the text reads the right way round.
    EXPECT_EQ(Signs(*object.Child(1)), row.signs);
    // Scales multiply down the hierarchy: -1 on the tooltip times -1 on the frame gives 1, just as
    // 1 times 1 does.
    EXPECT_EQ(object.Child(1)->LossyScale().x, 1.f);
    EXPECT_EQ(object.GetComponentInChildren<engine::Label>()->Text(), "A pile of gems");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TooltipMirroring,
    ::testing::Values(MirrorRow{"RightAndHigh", {3.f, 8.f, 0.f}, {-1.f, -1.f}},
                      MirrorRow{"LeftAndLow", {-3.f, -8.f, 0.f}, {1.f, 1.f}},
                      MirrorRow{"RightOnly", {0.5f, 2.f, 0.f}, {-1.f, 1.f}},
                      MirrorRow{"HighOnly", {-4.f, 7.6f, 0.f}, {1.f, -1.f}},
                      MirrorRow{"AtTheCentreLineNotMirrored", {0.f, 0.f, 0.f}, {1.f, 1.f}},
                      MirrorRow{"AtThreeQuartersNotMirrored", {-1.f, 7.5f, 0.f}, {1.f, 1.f}}),
    [](const ::testing::TestParamInfo<MirrorRow>& info) { return std::string(info.param.name); });

TEST_F(TooltipTest, ASecondCallForTheSameItemHidesItAndATouchHidesItToo) {
    engine::GameObject& gems = Item("Gems", {2.f, 1.f, 0.f});
    engine::GameObject& food = Item("Food", {-2.f, 1.f, 0.f});
    Tooltip& tooltip = *Tooltip::Instance();

    tooltip.ShowTooltip(*m_shop, gems, "#tooltip_shop_gems");
    // A repeated call works as a toggle: it hides the tooltip and forgets the item, which is why
    // the next call for gems shows it again.
    tooltip.ShowTooltip(*m_shop, gems, "#tooltip_shop_gems");
    EXPECT_FALSE(tooltip.GetGameObject().ActiveSelf());
    EXPECT_EQ(tooltip.SelectedItem(), nullptr);

    tooltip.ShowTooltip(*m_shop, gems, "#tooltip_shop_gems");
    // A different item while the tooltip is open takes it over instead of hiding it. The food key
    // is not in the text table, so it appears as written.
    tooltip.ShowTooltip(*m_shop, food, "#tooltip_shop_food");
    EXPECT_TRUE(tooltip.GetGameObject().ActiveSelf());
    EXPECT_EQ(tooltip.GetGameObject().GetComponentInChildren<engine::Label>()->Text(), "#tooltip_shop_food");
    m_harness.RunFrames(3);
    EXPECT_TRUE(tooltip.GetGameObject().ActiveSelf()) << "only a touch hides it";

    engine::Input::Of(m_harness.GetEngine()).TouchDown(0, {10.f, 10.f});
    m_harness.RunFrames(2);
    EXPECT_FALSE(tooltip.GetGameObject().ActiveSelf());
    // Hidden by the touch, it still remembers the item: the next call for it only forgets it.
    EXPECT_EQ(tooltip.SelectedItem(), &food);
    tooltip.ShowTooltip(*m_shop, food, "#tooltip_shop_food");
    EXPECT_FALSE(tooltip.GetGameObject().ActiveSelf());
    EXPECT_EQ(tooltip.SelectedItem(), nullptr);
}

TEST_F(TooltipTest, IsRemadeFromTheResourceOnceDestroyedAndMissingWithoutIt) {
    Tooltip* first = Tooltip::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Tooltip::Instance(), first);
    EXPECT_EQ(first->GetGameObject().Name(), "CNT_Tooltip(Clone)");
    first->ShowTooltip(*m_shop, Item("Gems", {1.f, 1.f, 0.f}), "#tooltip_shop_gems");
    // Gone with the screen it was moved into.
    m_harness->Destroy(m_shop);
    m_harness.Step();
    // The tooltip behind the first pointer is gone by now, so asking again has to build a new one,
    // which starts with no item selected.
    Tooltip* second = Tooltip::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->SelectedItem(), nullptr);

    // This engine has no tooltip resource registered, so Instance answers null and a caller has to
    // be ready for that.
    engine::TestHarness bare;
    EXPECT_EQ(Tooltip::Instance(bare.GetEngine()), nullptr);
}

// ---- notification opt-in --------------------------------------------------

struct OptInRow {
    const char* name;
    bool toggleOn;
    const char* action;
    // Empty means that the key must be absent, not that it holds zero.
    std::optional<int> stored;
};

class OptInCancel : public SharedPopupsTest, public ::testing::WithParamInterface<OptInRow> {};

// The "egg" passed to Init serves twice: as the trigger of the reported action and as the key the
// opt-out is stored under. ToggleOn expects an action ending in True and the value 1, ToggleOff
// one ending in False and no key.
TEST_P(OptInCancel, ReportsTheToggleAndKeepsTheOptOutOnlyWhenOn) {
    const OptInRow& row = GetParam();
    platform::MemoryPreferences preferences;
    // Set before the popup exists, so that whatever it stores lands in the preferences this test
    // can read.
    RequestNotificationPermissionsManager::OptOutStoreOf(m_harness.GetEngine()).preferences = &preferences;
    auto& popup = Instantiate<RequestNotificationPermissionsManager>(RequestNotificationPermissionsManager::MakeTemplate());
    int closed = 0;
    popup.Init("#notification_eggs_title", "#notification_eggs_body", "egg", [&closed] { ++closed; });
    // A later Init without a callback keeps the first one.
    popup.Init("#notification_eggs_title", "#notification_eggs_body", "egg");
    m_harness.Step();
    EXPECT_FALSE(popup.m_askAgainToggle->IsOn());
    if (row.toggleOn) popup.m_askAgainToggle->SetIsOn(true);
    // A Ref notices when its object is destroyed; a plain pointer could not be tested once the
    // popup has gone.
    const engine::Ref<engine::GameObject> object(&popup.GetGameObject());

    popup.m_cancelButton->Press();
    m_harness.Step();

    EXPECT_EQ(m_actions, (std::vector<Action>{{row.action, "egg", "user"}}));
    EXPECT_EQ(preferences.HasKey("egg"), row.stored.has_value());
    if (row.stored) {
        EXPECT_EQ(preferences.GetInt("egg"), *row.stored);
    }
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(object) << "the popup is destroyed when it closes";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OptInCancel,
    ::testing::Values(OptInRow{"ToggleOn", true, "popup.requestnotification.localnotificationsmanager.cancel.True", 1},
                      OptInRow{"ToggleOff", false, "popup.requestnotification.localnotificationsmanager.cancel.False",
                               std::nullopt}),
    [](const ::testing::TestParamInfo<OptInRow>& info) { return std::string(info.param.name); });

// Accepting must not count as closing: the callback count stays at 0 and no action is reported.
TEST_F(SharedPopupsTest, OptInAcceptAsksAndStaysOpen) {
    auto& popup = Instantiate<RequestNotificationPermissionsManager>(RequestNotificationPermissionsManager::MakeTemplate());
    int closed = 0;
    popup.Init("#notification_lifes_title", "#notification_lifes_body", "lifes.pve", [&closed] { ++closed; });
    m_harness.Step();
    popup.m_acceptButton->Press();
    m_harness.Step();
    EXPECT_TRUE(popup.GetGameObject().ActiveSelf());
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(m_actions.empty());
}

// ---- community popup ------------------------------------------------------

struct LinkRow {
    const char* name;
    std::optional<std::string> tables;  // the tables' "DiscordUrl"; none: no such text
    const char* opened;
};

class CommunityLink : public ::testing::TestWithParam<LinkRow> {};

TEST_P(CommunityLink, OpensTheTablesLinkOnlyWhenItIsHttps) {
    const LinkRow& row = GetParam();
    const std::string configured = "https://configured.example/community";
    // A missing table text is passed as a null pointer. That is a different input from an empty
    // string, but the rows expect the same answer for both.
    EXPECT_EQ(DiscordPopup::CommunityAddress(row.tables ? &*row.tables : nullptr, configured), row.opened);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CommunityLink,
    ::testing::Values(LinkRow{"HttpsFromTheTables", "https://tables.example/k", "https://tables.example/k"},
                      LinkRow{"SchemeInCapitals", "HTTPS://tables.example", "HTTPS://tables.example"},
                      LinkRow{"Missing", std::nullopt, "https://configured.example/community"},
                      LinkRow{"Empty", "", "https://configured.example/community"},
                      LinkRow{"PlainHttp", "http://tables.example", "https://configured.example/community"},
                      LinkRow{"OtherScheme", "file:///etc/passwd", "https://configured.example/community"},
                      LinkRow{"ScriptScheme", "javascript:alert(1)", "https://configured.example/community"},
                      LinkRow{"NoHost", "https://", "https://configured.example/community"},
                      LinkRow{"ShellText", "https://x.example/;rm -rf ~", "https://configured.example/community"},
                      LinkRow{"LineBreak", "https://x.example/\nother", "https://configured.example/community"}),
    [](const ::testing::TestParamInfo<LinkRow>& info) { return std::string(info.param.name); });

// A file that can't be opened gives an empty string and reports nothing here.
std::string ReadFixture(const std::string& path) {
    std::ifstream in(std::string(KARVO_FIXTURES_DIR) + "/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(SharedPopupsTest, CommunityPopupOpensThePageAndTheBackKeyClosesIt) {
    // The back-key stack has to exist before the popup opens and stores its action there.
    engine::GameObject& backObject = m_harness->CreateObject("BackButtonManager");
    BackButtonManager& back = backObject.AddComponent<BackButtonManager>();
    std::vector<std::string> opened;
    DiscordPopup::CommunityLink& link = DiscordPopup::CommunityLinkOf(m_harness.GetEngine());
    link.fallbackUrl = "https://configured.example/community";
    // The recorder stands where the page would be opened, so the presses leave a list to compare.
    link.openUrl = [&opened](const std::string& url) { opened.push_back(url); };
    DiscordPopup& popup = DiscordPopup::Build(m_harness->CreateObject("CNT_DiscordPopup"));
    EXPECT_FALSE(popup.GetGameObject().ActiveSelf());

    popup.Open();
    m_harness.Step();
    EXPECT_TRUE(popup.GetGameObject().ActiveSelf());
    EXPECT_EQ(back.StoredActionCount(), 1u);
    // Found by its path below the popup. A renamed object would end in a null dereference here,
    // not in a failed check.
    engine::Button* join = popup.GetGameObject().FindChild("IMG_Panel/BTN_Join")->GetComponent<engine::Button>();
    // With the tables reset there is no table link, so the first press opens the fallback. The
    // link is looked up at press time, which is why the second press, after the tables are loaded,
    // opens their address without a new Open.
    data::PropsData::Instance().Reset();
    join->Press();
    ASSERT_TRUE(data::PropsData::Instance().LoadProps(ReadFixture("tables/props.json")));
    join->Press();
    // The tables are process-wide, so they are cleared again for the tests that follow.
    data::PropsData::Instance().Reset();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://configured.example/community",
                                                "https://community.example.org/karvo"}));

    engine::Input::Of(m_harness.GetEngine()).PressKey(engine::KeyCode::Escape);
    m_harness.RunFrames(2);
    EXPECT_FALSE(popup.GetGameObject().ActiveSelf());
    // The action stored by Open has to go with the popup; left behind, it would take a later back
    // press.
    EXPECT_EQ(back.StoredActionCount(), 0u);
}

}  // namespace
}  // namespace shell
