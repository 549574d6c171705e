#pragma once

// The PvP result screen on a canvas of its own, its command queue on the scripted
// transport: a test answers "GetLastPVPResult" and steps the fake clock. The game
// tables are the fixture's (leagues Bronze 1000, Silver 1200, Gold 1500).

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "backend/CommandManager.h"
#include "backend/Constants.h"
#include "backend/WebRequestHelperTestSupport.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileResolverResponse.h"
#include "data/PropsData.h"
#include "data/TablesFixture.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "json/Json.h"
#include "modes/EndPVP.h"
#include "shell/LocKit.h"
#include "platform/testing/ScriptedHttpClient.h"
#include "shell/PopupLayout.h"
#include "shell/SceneTable.h"

namespace matchmaking_test {

class EndPVPRig {
public:
    using Reply = platform::ScriptedHttpClient::Reply;

    // `texts`: the fixture's English texts, loaded before the screen is built.
    explicit EndPVPRig(bool texts = false) : m_rig(MakeClient()) {
        EXPECT_TRUE(backend::Constants::SetBackend(
            R"({"login":"https://login.test","props":"https://props.test","aeon":"https://aeon.test","pvp":"wss://pvp.test"})"));
        data::PropsData::Instance().Reset();
        const json::Result loaded = data::PropsData::Instance().LoadProps(data::testing::FixtureTablesText());
        EXPECT_TRUE(loaded) << loaded.Message();
        data::PlayerProgressController& progress = data::PlayerProgressController::Instance();
        progress.Reset();
        progress.SetDeviceClock([] { return std::int64_t{1709287200} * 1000; });
        m_commands = std::make_unique<backend::CommandManager>(Harness().GetEngine(),
                                                               [] { return std::optional<std::string>("token-1"); });
        m_rig.Helper().SetQueueReset([this] { m_commands->ResetQueue(); });
        if (texts) {
            const json::Result read =
                shell::LocKit::Instance().LoadLocKit(data::testing::ReadFixture("tables/texts_en.json"));
            EXPECT_TRUE(read) << read.Message();
        }
        Harness()->CreateObject("EventSystem").AddComponent<engine::EventSystem>();
        engine::GameObject& canvas = Harness()->CreateObject("Canvas_Game");
        shell::PopupLayout::AddCanvas(canvas, 10);
        screen = modes::EndPVP::Build(canvas);
    }
    ~EndPVPRig() {
        Harness()->DestroyAllObjects();
        m_commands.reset();
        data::PlayerProgressController::Instance().Reset();
        data::PropsData::Instance().Reset();
    }

    engine::TestHarness& Harness() { return m_rig.Harness(); }
    platform::ScriptedHttpClient& Client() { return *m_client; }

    void SetProfile(int trophies, int multiplier) {
        data::ProfileData profile;
        profile.Trophies = trophies;
        profile.TrophiesMultiplier = multiplier;
        data::PlayerProgressController::Instance().SetProfileData(std::make_shared<data::ProfileData>(profile));
    }
    // The server's answer: the profile with the new trophies, the change as its meta.
    void AnswerResult(int newTrophies, int change) {
        data::ProfileResolverResponse reply;
        reply.result = data::ProfileResolverResult::OK;
        reply.profile = *data::PlayerProgressController::Instance().ProfileData();
        reply.profile.Trophies = newTrophies;
        reply.meta = R"({"Trophies":)" + std::to_string(change) + "}";
        Answer(Reply::Ok(json::Write(reply)));
    }
    void Answer(Reply reply) {
        m_client->Script(std::move(reply));
        Harness().Step();
        Harness().Step();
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
    std::unique_ptr<platform::HttpClient> MakeClient() {
        auto client = std::make_unique<platform::ScriptedHttpClient>();
        m_client = client.get();
        return client;
    }

    platform::ScriptedHttpClient* m_client = nullptr;
    backend::helpertest::HelperRig m_rig;
    std::unique_ptr<backend::CommandManager> m_commands;
};

}  // namespace matchmaking_test
