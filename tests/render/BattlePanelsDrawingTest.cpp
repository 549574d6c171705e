// The battle's panels as a player sees them on a 540 x 960 screen with the fixture
// texts: the turn panel with the PvP timer and names, the turns-left label, the
// settings overlay, the continue popup, its gem top-up and the socket debugger. Every
// button each frame offers can be seen and hit, every label shows. The frames land
// under the build tree (render-frames/).

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "backend/LoginHandler.h"
#include "backend/LoginIdentities.h"
#include "backend/StaffAccounts.h"
#include "backend/WebSocketWrapper.h"
#include "battle/rules/TurnSnapshot.h"
#include "battle/view/CombatSettings.h"
#include "battle/view/ContinuePopup.h"
#include "battle/view/TimeController.h"
#include "battle/view/TurnManager.h"
#include "battle/view/TurnsLeftTooltip.h"
#include "battle/view/WebSocketDebugger.h"
#include "battlepanels/PanelsRig.h"
#include "economy/BuyGemsPopup.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "platform/WebSocketBeastClient.h"
#include "render/PixelHarness.h"
#include "shell/LocKit.h"
#include "shell/Localize.h"
#include "shell/SceneTable.h"

namespace render {
namespace {

// Path below the canvas; ExpectSeenAndReadable puts "Canvas_Aliens/" in front of it to match the
// harness's report.
constexpr const char* k_settingsButton = "Panel/IMG_Settings";

// The panels over a battle-coloured backdrop, translated.
class BattlePanelsScreen {
public:
    // pixels is built from rig's engine, so rig has to stay declared before pixels: members are
    // initialised in declaration order, not in the order written here.
    BattlePanelsScreen() : pixels(rig.Engine(), 540, 960) {
        // EXPECT, not ASSERT: a fatal assertion returns from its function, which a constructor
        // does not allow. The texts are loaded before any panel is built.
        EXPECT_TRUE(shell::LocKit::Instance().LoadLocKit(shell::testing::ReadFixture("tables/texts_en.json")));
        // Created before the panels, so that they are drawn over it as later siblings.
        engine::GameObject& backdrop = rig.canvas->CreateChild("Backdrop");
        shell::SceneTable::Stretch(backdrop);
        backdrop.AddComponent<engine::Image>().SetColor({0.22f, 0.3f, 0.26f, 1.f});
#if KARVO_DEVTOOLS
        // The domain and the address in the identity below must agree for the login to count as
        // staff. Both are in place before TimeController::Build, whose debug button the last test
        // expects to be active.
        backend::StaffAccounts::Of(rig.Engine()).domains = {"studio.example"};
        backend::LoginIdentity identity;
        identity.insert("provider", "email");
        identity.insert("id", "dev@studio.example");
        backend::LoginIdentities::identities = std::vector<backend::LoginIdentity>{identity};
#endif
        turns = &battle::TurnManager::Build(*rig.canvas);
        // The lambda captures this and hands out the address of the channel member, so the screen
        // must stay where it was constructed for as long as the timer can ask for the channel.
        timer = &battle::TimeController::Build(*rig.canvas, [this] { return &channel; });
        tooltip = &battle::TurnsLeftTooltip::Build(*rig.canvas, {-330.f, 120.f});
        settings = &battle::CombatSettings::Build(*rig.canvas);
        popup = &battle::ContinuePopup::Build(*rig.canvas, nullptr);
        // Added after the builders have run, when the labels it is to translate already exist.
        rig.canvas->AddComponent<shell::Localize>();
        // The identities are static and would leak into later tests, so the login lasts only while
        // the screen is being built.
        backend::LoginIdentities::identities.reset();
        rig.Harness().RunFrames(2);
    }

    // The harness's checks and the frame's PNG. With an overlay open, the buttons
    // `covered` names are meant to be out of reach; every other button must be seen and hit.
    void ExpectSeenAndReadable(const std::string& frame, const std::vector<std::string>& covered = {}) {
        // The checks below read the captured frame, so the capture comes first and the caller must
        // already have run the frames that settle the scene.
        pixels.Render();
        std::vector<std::string> problems = pixels.CheckButtons();
        // Drops a report only when its whole text matches. For "Panel/IMG_Settings" that is
        // "button Canvas_Aliens/Panel/IMG_Settings cannot be both seen and hit". A covered button
        // that turns out to be reachable is tolerated, not reported.
        std::erase_if(problems, [&](const std::string& problem) {
            for (const std::string& button : covered) {
                if (problem == "button Canvas_Aliens/" + button + " cannot be both seen and hit") return true;
            }
            return false;
        });
        // Comparing with an empty list, rather than asking for its size, makes a failure print the
        // offending buttons by name.
        EXPECT_EQ(problems, std::vector<std::string>{}) << frame;
        EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{}) << frame;
        pixels.SavePng("BattlePanels-" + frame);
    }

    // Outlives the scene, as the run's one channel does.
    backend::WebSocketWrapper channel{std::make_unique<platform::WebSocketBeastClient>()};
    // Destruction runs in reverse: pixels, then the rig with its scene, then the channel. Moving
    // the channel below the rig would leave the timer's lambda pointing at a dead object during
    // teardown.
    battlepanels::PanelsRig rig;
    PixelHarness pixels;
    // These five point at components that live in the rig's scene; the screen does not own them
    // and must not delete them.
    battle::TurnManager* turns = nullptr;
    battle::TimeController* timer = nullptr;
    battle::TurnsLeftTooltip* tooltip = nullptr;
    battle::CombatSettings* settings = nullptr;
    battle::ContinuePopup* popup = nullptr;
};

TEST(BattlePanelsDrawing, TheTurnPanelShowsWhoseTurnItIsTheTimerAndBothNames) {
    BattlePanelsScreen screen;
    screen.turns->ShowPlayerBars("Ana", "Bea");
    screen.turns->LoadSnapshot(battle::TurnSnapshot{battle::GroupType::Enemy, 2, 2, true});
    screen.timer->EnableTimer(true);
    screen.timer->RunTimer();
    screen.tooltip->SetTurns(3);
    // Lets the started timer run on before the capture, so the frame shows it under way and not at
    // its first instant.
    screen.rig.Harness().RunFor(5.0);
    screen.ExpectSeenAndReadable("EnemyTurn");
    EXPECT_TRUE(screen.pixels.Shows(*screen.turns->m_TurnPanel));
    // Looks at the nickname's parent object, so the enemy's whole name bar must show, not just its
    // text.
    EXPECT_TRUE(screen.pixels.Shows(*screen.turns->m_enemyNickname->GetGameObject().Parent()));
    EXPECT_TRUE(screen.pixels.Shows(screen.timer->GetGameObject()));

    // The same screen goes on to the ally's turn without a rebuild, so this also proves that a new
    // snapshot takes the enemy's turn panel away again.
    screen.turns->LoadSnapshot(battle::TurnSnapshot{battle::GroupType::Ally, 3, 2, true});
    screen.tooltip->SetTurns(1);
    screen.rig.Harness().RunFrames(1);
    screen.ExpectSeenAndReadable("AllyTurn");
    EXPECT_FALSE(screen.pixels.Shows(*screen.turns->m_TurnPanel));
}

TEST(BattlePanelsDrawing, TheSettingsOverlayOffersTheSwitchesSurrenderAndClose) {
    BattlePanelsScreen screen;
    // Calls the handler directly; that the opening button can really be hit is covered by the
    // frames without an overlay.
    screen.settings->OnOpenClicked();
    screen.rig.Harness().RunFrames(2);
    // The overlay lies over the button that opened it, so that one button may be out of reach; the
    // overlay's own buttons may not.
    screen.ExpectSeenAndReadable("Settings", {k_settingsButton});
    EXPECT_TRUE(screen.pixels.Shows(*screen.settings->m_settingsParent));
}

TEST(BattlePanelsDrawing, TheContinuePopupAndItsGemTopUp) {
    BattlePanelsScreen screen;
    // The balance is set before the popup opens. With 6 gems, Continue() below is expected to lead
    // to the top-up and not straight back into the battle.
    battlepanels::PanelsRig::LiveProfile().Gems = 6;
    screen.popup->ShowPopup({}, {});
    screen.rig.Harness().RunFrames(2);
    screen.ExpectSeenAndReadable("Continue", {k_settingsButton});

    screen.popup->Continue();
    screen.rig.Harness().RunFrames(2);
    screen.ExpectSeenAndReadable("BuyGems", {k_settingsButton});
    // The top-up takes the popup's place: if both stayed up, the popup's own content would still
    // have pixels here.
    EXPECT_FALSE(screen.pixels.Shows(*screen.popup->m_parent));
}

#if KARVO_DEVTOOLS
TEST(BattlePanelsDrawing, TheStaffDebugButtonOpensTheSocketDebugger) {
    BattlePanelsScreen screen;
    // Pins the wall clock to one instant, so nothing on the frame can vary with the time of the
    // run.
    screen.rig.Engine().Clock().SetWallClock(
        [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1767348000)); });
    screen.timer->EnableTimer(true);
    screen.rig.Harness().RunFrames(2);
    // Fatal, because the rest of the test clicks this button. It holds only if the staff login set
    // in the constructor was recognised.
    ASSERT_TRUE(screen.timer->m_webSocketDebuggerBtn->ActiveInHierarchy());
    screen.ExpectSeenAndReadable("StaffTimer");

    // The channel's events are raised by hand in place of real traffic, one message sent and two
    // received, so the debugger has both directions to list when it opens.
    screen.channel.OnSent.Invoke(R"({"action":"playerready"})");
    screen.channel.OnReceived.Invoke(R"({"status":"matchready","matchid":"m-1"})");
    screen.channel.OnReceived.Invoke(
        R"({"status":"move","matchid":"m-1","currentPlayer":"rival@x","action":{"action":"move","orb1":{"x":2,"y":1},"orb2":{"x":3,"y":1}}})");
    // Invoking OnClick skips the hit test; the StaffTimer frame above has already shown that the
    // button can be reached.
    screen.timer->m_webSocketDebuggerBtn->GetComponent<engine::Button>()->OnClick().Invoke();
    screen.rig.Harness().RunFrames(2);
    // The open debugger also covers the button that opened it, so two buttons are excused here.
    screen.ExpectSeenAndReadable("SocketDebugger", {k_settingsButton, "TimerBar/BTN_WebSocketDebugger"});
    EXPECT_TRUE(screen.pixels.Shows(*screen.timer->m_webSocketDebuggerPopup));
}
#endif

}  // namespace
}  // namespace render
