// Arriving in the lobby as a player does, against the development backend: a prize link
// the attribution SDK delivers during the start-up waits while the start-up popups show
// one at a time; the queue's end claims it, and the same link brought again at the next
// arrival is refused with the already-claimed notice. The side panel's mission page
// clears its new-content flags with the backend. Every press goes through the hit test;
// the frames land under render-frames/.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "data/ClaimDeeplinkArgument.h"
#include "data/LootRecords.h"
#include "data/MissionAssigner.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "devbackend/TestBackend.h"
#include "economy/ProtoPopup.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/testing/UiTestDriver.h"
#include "platform/ScopedTempFolder.h"
#include "platform/testing/FakeAttributionSdk.h"
#include "render/DrawnGameRun.h"
#include "shell/DeepLinkListener.h"
#include "shell/DeepLinkManager.h"
#include "shell/GameApp.h"
#include "shell/LoadingType.h"
#include "shell/ManageScenes.h"
#include "shell/NewLobbyManager.h"
#include "shell/PopupManager.h"
#include "json/Json.h"
#include "json/Value.h"

namespace render {
namespace {

constexpr int k_width = 540;
constexpr int k_height = 960;
constexpr const char* k_prizeId = "arrival-gift";
constexpr const char* k_prizeMeta = "arrival_pack";
constexpr int k_prizeGems = 120;
// The starter offer's title and the popup mail's body, in English.
constexpr const char* k_offerTitle = "Welcome, tamer!";
constexpr const char* k_mailBody = "Version 1.4.2 brings new creatures to tame.";

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool ReadTree(const std::filesystem::path& path, json::Value& tree) {
    if (const json::Result read = json::Read(ReadText(path), tree); !read) {
        ADD_FAILURE() << path << ": " << read.Message();
        return false;
    }
    return true;
}

// The shared fixtures, copied to `folder`, with the starter offer changed: its loot is
// taken off (an offer with loot can only be claimed, and its claim ends the queue before
// the mail), and its texts name their keys with the "#" that the text table translates.
// The English table gets the texts of the popup mail, so each frame reads as it would
// for a player.
bool CopyFixturesForTheArrival(const std::filesystem::path& folder) {
    std::error_code failed;
    std::filesystem::copy(KARVO_FIXTURES_DIR, folder, std::filesystem::copy_options::recursive, failed);
    if (failed) {
        ADD_FAILURE() << "the fixtures were not copied: " << failed.message();
        return false;
    }
    const std::filesystem::path propsFile = folder / "tables" / "props.json";
    json::Value tables;
    if (!ReadTree(propsFile, tables)) return false;
    json::Value popups = json::Value::MakeArray();
    bool found = false;
    for (const json::Value& popup : tables["Popups"].Items()) {
        const json::Value* id = popup.Find("id");
        if (id == nullptr || id->Text() != "popup_starter") {
            popups.PushBack(popup);
            continue;
        }
        std::vector<json::Value::Member> members = popup.Members();
        std::erase_if(members, [](const json::Value::Member& member) { return member.first == "loot"; });
        for (json::Value::Member& member : members) {
            const bool key = member.first == "message" || member.first == "subject" || member.first == "headerText" ||
                             member.first == "subtittleText";
            if (key && member.second.IsString() && !member.second.Text().starts_with("#")) {
                member.second = json::Value("#" + member.second.Text());
            }
        }
        popups.PushBack(json::Value::MakeObject(std::move(members)));
        found = true;
    }
    if (!found) {
        ADD_FAILURE() << "the fixtures have no \"popup_starter\" offer";
        return false;
    }
    tables.Set("Popups", std::move(popups));
    std::ofstream(propsFile, std::ios::binary | std::ios::trunc) << json::Write(tables);

    const std::filesystem::path textsFile = folder / "tables" / "texts_en.json";
    json::Value texts;
    if (!ReadTree(textsFile, texts)) return false;
    texts.Set("mail_update_subject", json::Value("A new version"));
    texts.Set("mail_update_body", json::Value(k_mailBody));
    std::ofstream(textsFile, std::ios::binary | std::ios::trunc) << json::Write(texts);
    return true;
}

data::Loot PrizeLoot() {
    data::Loot loot;
    loot.Currencies["Gems"] = k_prizeGems;
    return loot;
}

platform::AttributionSdk::AttributionData PrizeLink() {
    platform::AttributionSdk::AttributionData data;
    data.insert("link", std::string("karvo://open?action=prize&id=") + k_prizeId + "&meta=" + k_prizeMeta);
    return data;
}

class LobbyArrivalTest : public testing::Test {
protected:
    LobbyArrivalTest() {
        EXPECT_TRUE(support::FinishEveryTutorial(m_backend));
        m_backend.Deeplinks().RegisterPrize(k_prizeId, PrizeLoot());
    }

    DrawnGameRun& Run() {
        if (!m_run) {
            m_run = std::make_unique<DrawnGameRun>(
                m_backend, m_data.Path(), k_width, k_height,
                [this](shell::GamePlatform& platform) { platform.attributionSdk = m_sdk; });
        }
        return *m_run;
    }
    engine::Engine& GetEngine() { return Run().harness.GetEngine(); }

    // The remote popup that shows now, if any.
    economy::ProtoPopup* ShownPopup() {
        for (economy::ProtoPopup* popup : Run().harness->FindObjectsOfType<economy::ProtoPopup>()) {
            if (popup->m_parent && popup->m_parent->ActiveInHierarchy()) return popup;
        }
        return nullptr;
    }
    std::string ShownPopupId() {
        economy::ProtoPopup* popup = ShownPopup();
        return popup != nullptr && popup->protoItem ? popup->protoItem->id.value_or("") : "";
    }
    shell::PopupManager* Queue() { return Run().harness->FindObjectOfType<shell::PopupManager>(); }

    // What each queue entry is, in queue order: the scene's own popups by their object's
    // name, the remote ones by their record's id.
    std::vector<std::string> QueueEntries() {
        std::vector<std::string> entries;
        shell::PopupManager* queue = Queue();
        if (queue == nullptr) return entries;
        for (const engine::Ref<engine::GameObject>& entry : queue->m_popupsToHandle) {
            engine::GameObject* object = entry.Get();
            if (object == nullptr) {
                entries.emplace_back("(gone)");
                continue;
            }
            const economy::ProtoPopup* popup = object->GetComponent<economy::ProtoPopup>();
            entries.push_back(popup != nullptr && popup->protoItem ? popup->protoItem->id.value_or("?")
                                                                   : object->Name());
        }
        return entries;
    }

    // The commands the backend applied for the game's account, by name.
    std::vector<devbackend::CommandEndpoint::AppliedCommand> Applied(const std::string& command) {
        std::vector<devbackend::CommandEndpoint::AppliedCommand> applied = m_backend.Commands().Applied();
        std::erase_if(applied, [&](const auto& entry) { return entry.command != command; });
        return applied;
    }
    bool Sent(const std::string& command) {
        for (const devbackend::ServerRequest& request : m_backend.RequestLog()) {
            const std::string* queue = request.Field("queue");
            if (request.path == devbackend::CommandEndpoint::k_route && queue != nullptr &&
                queue->find("\"" + command + "\"") != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // The frame as the player sees it with `overlay` (a popup) over the lobby: every
    // button of the overlay can be seen and hit (the lobby's own are covered by it),
    // every label shows; saved under `frame`.
    void ExpectOverlaySeenAndReadable(const std::string& frame, const engine::GameObject& overlay) {
        DrawnGameRun& run = Run();
        run.pixels.Render();
        std::vector<std::string> problems = run.pixels.CheckButtons();
        const std::string path = overlay.Path();
        std::erase_if(problems, [&](const std::string& problem) {
            return !problem.starts_with("button " + path + "/") && !problem.starts_with("button " + path + " ");
        });
        EXPECT_EQ(problems, std::vector<std::string>{}) << frame;
        EXPECT_EQ(run.pixels.CheckLabels(), std::vector<std::string>{}) << frame;
        EXPECT_TRUE(run.pixels.Shows(overlay)) << frame;
        run.pixels.SavePng(frame);
    }

    static std::vector<std::string> ShownTexts(const engine::GameObject& object) {
        std::vector<std::string> texts;
        for (engine::Label* label : object.GetComponentsInChildren<engine::Label>(false))
            texts.push_back(label->Text());
        return texts;
    }

    // Waits for the remote popup `id` to show with `text` among its labels, checks its
    // frame and closes it with its close action.
    void SeeAndClose(const std::string& id, const std::string& text, const std::string& frame) {
        DrawnGameRun& run = Run();
        ASSERT_TRUE(run.RunUntil([&] { return ShownPopupId() == id; }))
            << "waiting for " << id << ", shown: \"" << ShownPopupId() << "\"";
        run.RunUntil([] { return false; }, 2);
        economy::ProtoPopup* popup = ShownPopup();
        ASSERT_NE(popup, nullptr);
        const std::vector<std::string> texts = ShownTexts(popup->GetGameObject());
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << testing::PrintToString(texts);
        ExpectOverlaySeenAndReadable(frame, popup->GetGameObject());
        // The offer's main button would open the shop and end the queue; closing goes on.
        // A mail without loot is closed by its accept button, its only one.
        engine::Button* close = popup->m_backButton && popup->m_backButton->GetGameObject().ActiveInHierarchy()
                                    ? popup->m_backButton.Get()
                                    : popup->m_claimButton.Get();
        ASSERT_NE(close, nullptr);
        engine::UiTestDriver ui(run.harness);
        const engine::Ref<engine::GameObject> shown(popup->GetGameObject());
        ASSERT_TRUE(ui.Press(close->GetGameObject())) << id;
        ASSERT_TRUE(run.RunUntil([&] { return shown.Get() == nullptr; })) << id << " did not close";
    }

    platform::ScopedTempFolder m_fixtures;
    bool m_copied = CopyFixturesForTheArrival(m_fixtures.Path());
    devbackend::TestBackend m_backend{devbackend::DevBackendOptions{m_fixtures.Path(), 0}};
    platform::ScopedTempFolder m_data;
    std::shared_ptr<platform::FakeAttributionSdk> m_sdk = std::make_shared<platform::FakeAttributionSdk>();
    std::unique_ptr<DrawnGameRun> m_run;
};

TEST_F(LobbyArrivalTest, ALinkFromTheStartUpWaitsForTheQueueIsClaimedOnceAndRefusedTheNextTime) {
    ASSERT_TRUE(m_copied);
    DrawnGameRun& run = Run();
    const shell::OnDeepLink expectedLink{k_prizeId, "prize", k_prizeMeta};

    // The SDK answers while the splash screen logs in.
    ASSERT_TRUE(run.RunUntil([&] { return run.IsLoaded("Splash"); }));
    ASSERT_FALSE(run.IsLoaded("WorldMap"));
    m_sdk->DeliverConversionData(PrizeLink());
    ASSERT_TRUE(run.RunUntil([&] { return run.ReachedWorldMap(); }));
    EXPECT_EQ(shell::DeepLinkManager::Of(GetEngine()).LastDeepLink(), expectedLink);
    EXPECT_FALSE(Sent("ClaimDeeplink"));

    // The fixtures' order: the daily rewards at k_DailyRewardOrder 1, the active offer
    // (order 1) after them, then the mail that asks for a popup (order 2). The mail
    // without "popup" and the offer whose dates have passed are left out.
    ASSERT_TRUE(run.RunUntil([&] { return !ShownPopupId().empty(); }));
    EXPECT_EQ(QueueEntries(), (std::vector<std::string>{"DailyRewards", "popup_starter", "mail_update"}));
    const std::shared_ptr<data::ProfileData> before = data::PlayerProgressController::Instance().ProfileData();
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(!before->Mails || before->Mails->FindValue("mail_update") == nullptr);
    const int gemsBefore = before->Gems;

    ASSERT_NO_FATAL_FAILURE(SeeAndClose("popup_starter", k_offerTitle, "Arrival-Offer"));
    // Closing an offer goes on to the next popup; the link still waits.
    EXPECT_EQ(shell::DeepLinkManager::Of(GetEngine()).LastDeepLink(), expectedLink);
    EXPECT_FALSE(Sent("ClaimDeeplink"));
    ASSERT_NO_FATAL_FAILURE(SeeAndClose("mail_update", k_mailBody, "Arrival-Mail"));
    EXPECT_EQ(ShownPopup(), nullptr);

    // The last one closed: the claim goes out and its reply becomes the profile.
    ASSERT_TRUE(run.RunUntil([&] { return !Applied("ClaimDeeplink").empty(); }));
    EXPECT_TRUE(Sent("ClaimDeeplink"));
    data::ClaimDeeplinkArgument argument;
    ASSERT_TRUE(json::Read(Applied("ClaimDeeplink").front().arguments, argument));
    EXPECT_EQ(argument.deeplink, k_prizeId);
    EXPECT_EQ(argument.meta, k_prizeMeta);
    ASSERT_TRUE(run.RunUntil([&] { return data::PlayerProgressController::Instance().ProfileData() != before; }));
    EXPECT_EQ(data::PlayerProgressController::Instance().ProfileData()->Gems, gemsBefore + k_prizeGems);
    EXPECT_FALSE(shell::DeepLinkManager::Of(GetEngine()).LastDeepLink().has_value());
    ASSERT_EQ(m_backend.Deeplinks().Claims().size(), 1u);
    run.RunUntil([] { return false; }, 120);  // the gem counter counts up
    run.ExpectSeenAndReadable("Arrival-Claimed");

    // The next arrival, 43,201 s of device time after the first gathering, with the same
    // link brought again by an app open.
    const std::optional<std::int64_t> firstGathering = shell::PopupManager::lastOffersTs;
    ASSERT_TRUE(firstGathering.has_value());
    m_sdk->DeliverAppOpen(PrizeLink());
    run.onSceneLoaded = [&](engine::Scene& scene) {
        if (scene.Name() == "WorldMap") {
            run.harness.SetWallClockUnixSeconds(*firstGathering + shell::PopupManager::k_offersInterval);
        }
    };
    const engine::Ref<shell::PopupManager> firstQueue(*Queue());
    ASSERT_TRUE(shell::ManageScenes::RequestChangeScene("WorldMap", shell::LoadingType::Worldmap));
    ASSERT_TRUE(run.RunUntil([&] { return firstQueue.Get() == nullptr && run.ReachedWorldMap(); }));
    run.onSceneLoaded = {};
    ASSERT_TRUE(run.RunUntil([&] { return !ShownPopupId().empty(); }));
    EXPECT_EQ(shell::PopupManager::lastOffersTs, *firstGathering + shell::PopupManager::k_offersInterval);
    EXPECT_EQ(QueueEntries(), (std::vector<std::string>{"DailyRewards", "popup_starter", "mail_update"}));
    ASSERT_NO_FATAL_FAILURE(SeeAndClose("popup_starter", k_offerTitle, "Arrival-Again-Offer"));
    EXPECT_EQ(Applied("ClaimDeeplink").size(), 1u);
    ASSERT_NO_FATAL_FAILURE(SeeAndClose("mail_update", k_mailBody, "Arrival-Again-Mail"));

    shell::DeepLinkListener* listener = run.harness->FindObjectOfType<shell::DeepLinkListener>();
    ASSERT_NE(listener, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return listener->LastNotice() != nullptr; }));
    EXPECT_EQ(Applied("ClaimDeeplink").size(), 2u);
    EXPECT_EQ(m_backend.Deeplinks().Claims().size(), 1u);
    EXPECT_EQ(data::PlayerProgressController::Instance().ProfileData()->Gems, gemsBefore + k_prizeGems);
    engine::GameObject& notice = *listener->LastNotice();
    const engine::Canvas* canvas = notice.GetComponentInChildren<engine::Canvas>(true);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->EffectiveSortingOrder(), 10000);
    const std::vector<std::string> texts = ShownTexts(notice);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Reward already claimed"), texts.end())
        << testing::PrintToString(texts);
    run.RunUntil([] { return false; }, 2);
    ExpectOverlaySeenAndReadable("Arrival-AlreadyClaimed", notice);
    engine::UiTestDriver ui(run.harness);
    ASSERT_TRUE(ui.PressButton("BTN_Accept"));
    run.RunUntil([] { return false; }, 2);
    EXPECT_FALSE(notice.ActiveInHierarchy());
}

TEST_F(LobbyArrivalTest, TheMissionPageClearsItsFlagsWithTheBackendWhoseChecksumAgrees) {
    ASSERT_TRUE(m_copied);
    DrawnGameRun& run = Run();
    ASSERT_TRUE(run.RunUntil([&] { return run.ReachedWorldMap(); }));
    ASSERT_NO_FATAL_FAILURE(SeeAndClose("popup_starter", k_offerTitle, "Arrival-Panel-Offer"));
    ASSERT_NO_FATAL_FAILURE(SeeAndClose("mail_update", k_mailBody, "Arrival-Panel-Mail"));
    EXPECT_TRUE(Applied("UpdateNewness").empty());
    const std::shared_ptr<data::ProfileData> arrived = data::PlayerProgressController::Instance().ProfileData();
    ASSERT_TRUE(arrived && arrived->NewNewnessEventStruct);
    ASSERT_TRUE(arrived->NewNewnessEventStruct->Missions.hasUpdate(data::MissionAssigner::EventFrequency::Daily));

    engine::UiTestDriver ui(run.harness);
    ASSERT_TRUE(ui.PressButton("BTN_MissionTab"));
    run.RunUntil([] { return false; }, 2);
    shell::NewLobbyManager* panel = run.harness->FindObjectOfType<shell::NewLobbyManager>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->_currentTab, shell::NewLobbyManager::LeftTabs::mision);
    ASSERT_TRUE(run.RunUntil([&] { return !Applied("UpdateNewness").empty(); }));
    const std::shared_ptr<data::ProfileData> live = data::PlayerProgressController::Instance().ProfileData();
    ASSERT_NE(live, nullptr);
    ASSERT_TRUE(live->NewNewnessEventStruct.has_value());
    EXPECT_FALSE(live->NewNewnessEventStruct->Missions.hasUpdate(data::MissionAssigner::EventFrequency::Daily));
    // The open page lies over the world cards, which are out of reach meanwhile.
    run.ExpectSeenAndReadable("Arrival-MissionPage", "WorldMapRoot/Canvas/WorldScreen");

    // The weekly sub-tab: one more, for the weekly list now shown.
    ASSERT_TRUE(ui.PressButton("BTN_MissionWeekly"));
    ASSERT_TRUE(run.RunUntil([&] { return Applied("UpdateNewness").size() >= 2; }));
    run.RunUntil([] { return false; }, 60);
    EXPECT_EQ(Applied("UpdateNewness").size(), 2u);
    const std::vector<devbackend::CommandEndpoint::ChecksumMismatch> mismatches = m_backend.Commands().Mismatches();
    EXPECT_TRUE(mismatches.empty()) << mismatches.front().command << ": client "
                                    << mismatches.front().clientHash.value_or("none") << ", backend "
                                    << mismatches.front().backendHash;
    // Both sides hold the same flags once the replies are in.
    const std::optional<data::ProfileData> stored = m_backend.Profiles().Get(Applied("UpdateNewness").back().userId);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(json::Write(stored->NewNewnessEventStruct),
              json::Write(data::PlayerProgressController::Instance().ProfileData()->NewNewnessEventStruct));
    engine::GameObject* close = panel->m_misionsPanel->Child(1);
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(ui.Press(*close));
    run.RunUntil([] { return false; }, 2);
    EXPECT_EQ(panel->_currentTab, shell::NewLobbyManager::LeftTabs::none);
}

}  // namespace
}  // namespace render
