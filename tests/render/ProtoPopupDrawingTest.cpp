// The remote popup's plain look as a player sees it over the lobby: every button it
// offers can be seen and hit, every label with text shows. The frames land under the
// build tree (render-frames/).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "economy/ProtoPopup.h"
#include "economy/ProtoPopupResources.h"
#include "engine/GameObject.h"
#include "engine/testing/TestHarness.h"
#include "engine/ui/Button.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "render/PixelHarness.h"
#include "shell/LocKit.h"
#include "shell/SceneTable.h"
#include "json/Value.h"

namespace render {
namespace {

using economy::ProtopopupItem;

// Each row runs the whole course on its own: texts, lobby, popup, half a second of play, an
// optional claim, then one frame that is drawn, checked and saved. The rows differ only in the
// record and the two flags.
TEST(ProtoPopupDrawing, EveryButtonCanBeSeenAndHitAndEveryTextShows) {
    struct Row {
        const char* frame;
        std::function<void(ProtopopupItem&)> set;
        bool removable;
        bool claim;  // the frame after the claim button
    };
    const Row rows[] = {
        {"ProtoPopup-offer",
         [](ProtopopupItem& r) {
             // The record holds the key with a leading '#', while AddKey below registers it
             // without one.
             r.headerText = "#offer_title";
             r.subtittleText = "#offer_subtitle";
             r.message = "#offer_body";
             r.shopItemID = "starter_pack";
         },
         false, false},
        {"ProtoPopup-mail",
         [](ProtopopupItem& r) {
             r.headerText = "#mail_title";
             r.message = "#mail_body";
             // An empty object still sets the loot, which the offer and notice rows leave alone.
             r.loot = json::Value::MakeObject();
         },
         false, false},
        {"ProtoPopup-mail-claimed",
         [](ProtopopupItem& r) {
             r.headerText = "#mail_title";
             r.message = "#mail_body";
             r.loot = json::Value::MakeObject();
         },
         true, true},
        {"ProtoPopup-notice", [](ProtopopupItem& r) { r.message = "#notice_body"; }, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frame);
        // Built anew for each row, so no popup of an earlier row is in the frame. The pixel
        // harness keeps a reference to this engine, so it has to be declared after it and go
        // first.
        engine::TestHarness harness;
        PixelHarness pixels(harness.GetEngine(), 540, 960);
        shell::LocKit& texts = shell::LocKit::Instance();
        texts.AddKey("offer_title", "Starter Pack");
        texts.AddKey("offer_subtitle", "Only this week");
        // The doubled backslash puts a backslash and an n into the text, not a line break.
        texts.AddKey("offer_body", "Food, gems and a rare egg\\nto start your adventure.");
        texts.AddKey("mail_title", "A gift for you");
        texts.AddKey("mail_body", "Thank you for playing! Open the chest for your reward.");
        texts.AddKey("notice_body", "The servers will be down for maintenance tonight.");
        texts.AddKey("popup.see_offer", "See offer");
        texts.AddKey("mails_claim", "Claim");
        texts.AddKey("generic_accept", "OK");

        // The lobby behind: its own canvas with a title and a button the popup must cover.
        engine::GameObject& lobby = harness->CreateObject("Canvas");
        shell::SceneTable::AddCanvas(lobby);
        lobby.AddComponent<engine::GraphicRaycaster>();
        engine::GameObject& background = lobby.CreateChild("Background");
        shell::SceneTable::Stretch(background);
        background.AddComponent<engine::Image>().SetColor({0.2f, 0.45f, 0.3f, 1.f});
        engine::GameObject& popups = lobby.CreateChild("CNT_Popups");
        shell::SceneTable::Stretch(popups);

        // Every row takes the look under the same name, "offer", so what differs on screen comes
        // from the record and flags.
        const auto look = economy::ProtoPopupResources::Plain()->GetProtoPopup("offer");
        economy::ProtoPopup& popup = *harness->Instantiate(*look, &popups).GetComponent<economy::ProtoPopup>();
        ProtopopupItem record;
        row.set(record);
        // The callbacks do nothing because only the drawing is under test.
        popup.ShowPopup(
            record, [] {}, [] {}, row.removable, [] {});
        harness.RunFor(0.5);
        if (row.claim) {
            // Pressed directly, not by touch; the step then gives the popup a frame to change
            // before the render.
            popup.m_claimButton->Press();
            harness.Step();
        }

        // The checks read the last drawn frame, so this must follow every change to the popup.
        pixels.Render();
        // Comparing with an empty list, not asking for emptiness, prints the failing buttons'
        // lines.
        EXPECT_EQ(pixels.CheckButtons(), std::vector<std::string>{});
        EXPECT_EQ(pixels.CheckLabels(), std::vector<std::string>{});
        // Descendants count too, so any visible pixel of the body's parent or of what it holds is
        // enough.
        EXPECT_TRUE(pixels.Shows(*popup.m_textBody->GetGameObject().Parent()));
        // CheckLabels hides labels as it works but draws the frame again at the end, so the
        // picture is whole. Failed expectations do not stop the test, so the PNG is written for a
        // bad frame too.
        pixels.SavePng(row.frame);
    }
}

}  // namespace
}  // namespace render
