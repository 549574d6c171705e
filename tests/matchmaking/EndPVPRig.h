#pragma once

// The PvP result screen on a canvas of its own, over the command queue's scripted
// rig: a test answers "GetLastPVPResult" and steps the fake clock. The game tables
// are the fixture's (leagues Bronze 1000, Silver 1200, Gold 1500).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "json/Json.h"
#include "modes/EndPVP.h"
#include "shell/LocKit.h"
#include "shell/PopupLayout.h"
#include "shell/QueueRig.h"

namespace matchmaking_test {

class EndPVPRig {
public:
    using Reply = platform::ScriptedHttpClient::Reply;

    // `texts`: the fixture's English texts, loaded before the screen is built.
    explicit EndPVPRig(bool texts = false) {
        if (texts) {
            const json::Result read =
                shell::LocKit::Instance().LoadLocKit(shell::testing::ReadFixture("tables/texts_en.json"));
            EXPECT_TRUE(read) << read.Message();
        }
        Harness()->CreateObject("EventSystem").AddComponent<engine::EventSystem>();
        engine::GameObject& canvas = Harness()->CreateObject("Canvas_Game");
        shell::PopupLayout::AddCanvas(canvas, 10);
        screen = modes::EndPVP::Build(canvas);
    }
    ~EndPVPRig() { Harness()->DestroyAllObjects(); }

    engine::TestHarness& Harness() { return m_queue.Harness(); }
    shell::testing::QueueRig& Queue() { return m_queue; }

    void SetProfile(int trophies, int multiplier) {
        data::ProfileData& profile = shell::testing::QueueRig::LiveProfile();
        profile.Trophies = trophies;
        profile.TrophiesMultiplier = multiplier;
    }
    // The server's answer: the profile with the new trophies, the change as its meta.
    void AnswerResult(int newTrophies, int change) {
        data::ProfileData profile = shell::testing::QueueRig::LiveProfile();
        profile.Trophies = newTrophies;
        Answer(Reply::Ok(shell::testing::ProfileReply(profile, data::ProfileResolverResult::OK,
                                                      R"({"Trophies":)" + std::to_string(change) + "}")));
    }
    void Answer(Reply reply) {
        m_queue.Answer(std::move(reply));
        m_queue.Step();
    }

    bool Shown() const { return screen && screen->GetGameObject().ActiveInHierarchy(); }
    std::string WonText() const { return screen->wonTrophiesText->Text(); }
    std::string TrophiesText() const {
        return screen->trophiesText->Children().front()->GetComponent<engine::Label>()->Text();
    }
    float Bar() const { return screen->progressSlider->Value(); }

    // The screen goes with its scene when a failure loads "Error".
    engine::Ref<modes::EndPVP> screen;

private:
    shell::testing::QueueRig m_queue;
};

}  // namespace matchmaking_test
