/*
 * Places the player in a league by trophy count, draws the PvP lobby panel from that, and claims
 * reached milestone chests one after another. The static lookups search the game tables, and Start
 * feeds their results to the medals, labels, sliders and milestone markers. OnEnable begins the
 * claim chain: a wait for the "Battle" scene, a walk over the unclaimed milestones, then one
 * command per chest. Each claim waits on m_continue, which the reply handler or the chest popup
 * sets, and afterwards the markers are redrawn from the stored profile.
 */
#include "modes/LeagueController.h"

#include <memory>
#include <utility>

#include "backend/CommandCaller.h"
#include "backend/CommandManager.h"
#include "backend/LoginData.h"
#include "backend/LoginHandler.h"
#include "data/GameTables.h"
#include "data/LootRecords.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileResolverResponse.h"
#include "data/PropsData.h"
#include "shell/TopBarManager.h"
#include "economy/LootBoxPopupManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ObjectTemplate.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/SpriteAtlas.h"
#include "json/Json.h"
#include "logging/Logger.h"
#include "shell/LocKit.h"

#if KARVO_DEVTOOLS
#include "backend/Constants.h"
#include "backend/WebRequestHelper.h"
#include "backend/WebSocketWrapper.h"
#include "modes/MatchmakingManager.h"
#include "modes/MatchmakingResponse.h"
#endif

namespace modes {

namespace {

logging::Logger& Log() { return logging::Logger::Instance(); }

// The result can refer to data inside `tables`, so callers keep their shared_ptr in a local while
// they use it. Without loaded leagues it refers to one static empty map, which stays valid for the
// whole run.
const LeagueController::Leagues& LeaguesOf(const std::shared_ptr<const data::GameTables>& tables) {
    static const LeagueController::Leagues k_none;
    return tables && tables->Leagues.Has() ? *tables->Leagues : k_none;
}

std::shared_ptr<data::ProfileData> Profile() { return data::PlayerProgressController::Instance().ProfileData(); }

// The same text on the label of every child of `holder`.
void SetChildLabels(const engine::Ref<engine::GameObject>& holder, const std::string& text) {
    engine::GameObject* object = holder.Get();
    if (object == nullptr) return;
    for (engine::GameObject* child : object->Children()) {
        if (engine::Label* label = child->GetComponent<engine::Label>()) label->SetText(text);
    }
}

// A missing object, or one without a UI rect, counts as position 0. If both bar ends are missing,
// the bar has length 0 and every marker lands on the same spot.
float AnchoredX(const engine::Ref<engine::GameObject>& object) {
    engine::GameObject* live = object.Get();
    return live != nullptr && live->HasUiRect() ? live->UiRect().anchoredPosition.x : 0.f;
}

}  // namespace

data::LeaguesInfo LeagueController::getCurrentLeague(int trophies) {
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    return getCurrentLeague(LeaguesOf(tables), trophies);
}

// One pass that does not rely on the table being sorted by goal. With goals 0, 2000 and 4000 and
// 2500 trophies, 0 is taken first, 2000 replaces it and 4000 is out of reach, so the 2000 league
// is returned. The strict comparison keeps the earlier of two equal goals.
data::LeaguesInfo LeagueController::getCurrentLeague(const Leagues& leagues, int trophies) {
    const data::LeaguesInfo* best = nullptr;
    for (const auto& [name, league] : leagues) {
        if (league.Goal <= trophies && (best == nullptr || league.Goal > best->Goal)) best = &league;
    }
    if (best != nullptr) return *best;
    return leagues.empty() ? data::LeaguesInfo{} : leagues.begin()->second;
}

data::LeaguesInfo LeagueController::getNextLeague(int trophies) {
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    return getNextLeague(LeaguesOf(tables), trophies);
}

// Measures from the current league's goal, not from the trophies. With goals 0, 2000 and 4000 and
// 2500 trophies, the current goal is 2000 and the result is the 4000 league. Callers recognise the
// top league by a goal difference of 0.
data::LeaguesInfo LeagueController::getNextLeague(const Leagues& leagues, int trophies) {
    const data::LeaguesInfo current = getCurrentLeague(leagues, trophies);
    const data::LeaguesInfo* next = nullptr;
    for (const auto& [name, league] : leagues) {
        if (league.Goal > current.Goal && (next == nullptr || league.Goal < next->Goal)) next = &league;
    }
    return next != nullptr ? *next : current;
}

std::string LeagueController::getLeagueName(int goal) {
    const std::shared_ptr<const data::GameTables> tables = data::PropsData::Instance().Tables();
    return getLeagueName(LeaguesOf(tables), goal);
}

// The league records are searched by goal because the name exists here only as the map key. Of two
// leagues with the same goal, the earlier one's name is returned.
std::string LeagueController::getLeagueName(const Leagues& leagues, int goal) {
    for (const auto& [name, league] : leagues) {
        if (league.Goal == goal) return name;
    }
    return "Unknown";
}

std::shared_ptr<engine::Sprite> LeagueController::getLeagueColor(const std::string& name) const {
    static const std::pair<const char*, const char*> k_medals[] = {
        {"Wood", "ICON_Medal_Wood"},     {"Bronze", "ICON_Medal_Bronze"}, {"Silver", "ICON_Medal_Silver"},
        {"Gold", "ICON_Medal_Gold"},     {"Platinum", "ICON_Medal_Diamond"},
    };
    if (!medalAtlas) return nullptr;
    for (const auto& [league, sprite] : k_medals) {
        if (name == league) return medalAtlas->GetSprite(sprite);
    }
    return nullptr;
}

// Called from both Awake and OnEnable, so the buttons are hidden again each time the panel is
// enabled. Buttons that are not set or are gone are skipped.
void LeagueController::HideCheatButtons() {
    for (const engine::Ref<engine::Button>* button : {&cheatLoose, &cheatWin, &playOnlyHumansBtn}) {
        if (engine::Button* live = button->Get()) live->GetGameObject().SetActive(false);
    }
}

void LeagueController::Awake() { HideCheatButtons(); }

void LeagueController::OnEnable() {
    HideCheatButtons();
    const std::shared_ptr<data::ProfileData> profile = Profile();
    // The trophy count is read once here and handed down the claim chain, so chests claimed later
    // in the walk do not change which milestones count as reached.
    StartCoroutine(claimRewardsWhenBattleLoaded(profile ? profile->Trophies : 0));
}

void LeagueController::Start() {
    const std::shared_ptr<data::ProfileData> profile = Profile();
    const int trophies = profile ? profile->Trophies : 0;
    const int streak = profile ? profile->WinStreak : 0;
    // Must be set before createMilestones runs at the end of Start, because the markers are spaced
    // by this length.
    barDistanceFloat = AnchoredX(barEndPos) - AnchoredX(barInitPos);

    const data::LeaguesInfo current = getCurrentLeague(trophies);
    const std::string name = getLeagueName(current.Goal);
    const data::LeaguesInfo next = getNextLeague(trophies);
    if (engine::Image* image = medal.Get()) image->SetSprite(getLeagueColor(name));
    if (engine::Image* image = nextLeagueMedal.Get()) {
        if (trophies < k_noNextMedalFrom) {
            // At a current goal of 2000 this looks for a league whose goal is exactly 4000. If the
            // table has none, the name is "Unknown" and the medal gets a null sprite.
            image->SetSprite(getLeagueColor(getLeagueName(current.Goal + k_nextMedalStep)));
        } else {
            image->GetGameObject().SetActive(false);
        }
    }
    SetChildLabels(leagueText, name + " League");
    // In the top league `next` is the current league, so the second number is that league's own
    // goal.
    SetChildLabels(trophiesText, std::to_string(trophies) + " / " + std::to_string(next.Goal));
    SetChildLabels(winStreakText, shell::LocKit::Instance().Get("#win_streak") + " " + std::to_string(streak) + " / " +
                                      std::to_string(k_streakLength));
    SetChildLabels(multiplierText, std::to_string(profile ? profile->TrophiesMultiplier : 0));
    if (engine::Label* label = nextLeagueText.Get()) {
        label->SetText(getLeagueName(next.Goal) + "/" + std::to_string(current.Goal));
    }
    const int span = next.Goal - current.Goal;
    if (engine::Slider* slider = progressSlider.Get()) {
        float value = 0.f;
        // Trophies can lie below the current goal when no league qualified and the table's first
        // one was used; the bar then stays at 0. A span of 0 fills the bar and avoids dividing by
        // zero. With 2500 trophies between goals 2000 and 4000 the value is 500 / 2000 = 0.25.
        if (trophies >= current.Goal) {
            value = span == 0 ? 1.f : static_cast<float>(trophies - current.Goal) / static_cast<float>(span);
        }
        slider->SetValue(value);
    }
    if (engine::Slider* slider = streakSlider.Get()) {
        // Both sides are turned into floats first, since whole-number division would give 0 for a
        // streak of 1 or 2. A streak of 2 gives about 0.67.
        slider->SetValue(static_cast<float>(streak) / static_cast<float>(k_streakLength));
    }
    createMilestones(name, current, span);
}

void LeagueController::hidePvpForUnderFourLevelPlayers() {
    for (const engine::Ref<engine::GameObject>* part : {&top, &bottom, &win_streak}) {
        if (engine::GameObject* live = part->Get()) live->SetActive(false);
    }
}

void LeagueController::createMilestones(const std::string& leagueName, const data::LeaguesInfo& league,
                                        int leagueTotalProgress) {
    // This method runs again after each claim, so the old markers are removed first. That happens
    // before the profile checks, which means a missing profile leaves the bar without markers
    // instead of with outdated ones.
    for (const engine::Ref<engine::GameObject>& marker : existingMilestonesList) {
        if (engine::GameObject* live = marker.Get()) GetEngine().Destroy(live);
    }
    existingMilestonesList.clear();
    const std::shared_ptr<data::ProfileData> profile = Profile();
    if (!profile || !profile->ClaimedRewards) return;
    // The pointer refers into the profile's own map; the local `profile` keeps that map alive
    // during the loop, even if another profile is stored meanwhile.
    const auto* milestones = profile->ClaimedRewards->FindValue(leagueName);
    if (milestones == nullptr) return;
    engine::GameObject* holder = milestoneParent.Get();
    const float start = AnchoredX(barInitPos);
    for (const auto& [milestone, claimed] : *milestones) {
        const std::shared_ptr<engine::ObjectTemplate>& source = claimed ? openReward : closeReward;
        if (!source) continue;
        engine::GameObject& marker = GetEngine().Instantiate(*source, holder);
        // A marker without a UI rect cannot be placed along the bar, so it is destroyed at once
        // and never enters the list.
        if (!marker.HasUiRect()) {
            GetEngine().Destroy(&marker);
            continue;
        }
        // The top league has no span: its milestones are all reached, at the bar's end.
        const float share = leagueTotalProgress == 0
                                ? 1.f
                                : static_cast<float>(milestone - league.Goal) / static_cast<float>(leagueTotalProgress);
        // For a league with goal 2000 and span 2000, milestone 2500 has a share of 0.25. On a bar
        // that starts at -200 and is 400 long, its marker stands at -100.
        marker.UiRect().anchoredPosition.x = start + share * barDistanceFloat;
        existingMilestonesList.emplace_back(marker);
    }
}

engine::Routine LeagueController::claimRewardsWhenBattleLoaded(int trophies) {
    const engine::Ref<LeagueController> self(*this);
    // Polls the active scene's name. A panel that no longer exists also ends the wait, because the
    // condition could otherwise never come true.
    engine::WaitUntil lobbyActive{[self] {
        if (!self) return true;
        const engine::Scene* active = self->GetEngine().Scenes().ActiveScene();
        return active != nullptr && active->Name() == "Battle";
    }};
    co_await lobbyActive;
    const engine::Scene* active = GetEngine().Scenes().ActiveScene();
    if (active != nullptr && active->Name() == "Battle") StartCoroutine(checkUnclaimedRewards(trophies));
}

// Walks every league in ClaimedRewards, not just the current one, so chests left over from lower
// leagues are claimed too.
engine::Routine LeagueController::checkUnclaimedRewards(int trophies) {
    const std::shared_ptr<data::ProfileData> profile = Profile();
    if (!profile || !profile->ClaimedRewards) co_return;
    // A copy: each claim replaces the profile this walk started from.
    const auto rewards = *profile->ClaimedRewards;
    for (const auto& [name, milestones] : rewards) {
        for (const auto& [milestone, claimed] : milestones) {
            if (milestone > trophies || claimed) continue;
            // Waiting here keeps this walk to one chest at a time, which the single m_continue
            // flag depends on. A claim that fails does not stop the walk; the next milestone is
            // still tried.
            co_await openPvpChestClient(name, milestone);
        }
    }
}

engine::Routine LeagueController::openPvpChestClient(std::string league, int reward) {
    // Each chest waits for its own claim.
    m_continue = false;
    const backend::LoginData* record = backend::LoginHandler::LoginData();
    if (record == nullptr || record->Token.value_or("").empty()) {
        Log().Error("No token stored while trying to persist the new loot of the rewards of pvp.");
        co_await engine::NextFrame{};
        co_return;
    }
    backend::CommandManager* commands = backend::CommandManager::Instance();
    if (commands == nullptr) {
        Log().Error("LeagueController: no command queue; the chest stays closed");
        co_return;
    }
    // Set only after the token and queue checks, so the early returns above leave Claiming()
    // false.
    m_claiming = true;
    // Builds the command body from the league name and the milestone, for example
    // {"Key":"Silver","Value":2500}.
    json::Writer writer;
    writer.BeginObject();
    writer.Key("Key");
    writer.Value(league);
    writer.Key("Value");
    writer.Value(reward);
    writer.EndObject();
    commands->ProfileBackendCommandJson(
        k_openChestCommand, writer.Take(), "",
        [this](bool error, std::string text, std::int64_t) { OnChestReply(error, text); },
        backend::CommandCaller(*this));
    const engine::Ref<LeagueController> self(*this);
    // The wait ends when OnChestReply fails, when a popup callback sets the flag, or when the
    // panel is gone.
    engine::WaitUntil claimed{[self] { return !self || self->m_continue; }};
    co_await claimed;
    m_claiming = false;

    // The profile is fetched again because a successful reply has replaced it. The claimed flags,
    // and possibly the league, may differ from those at the start of the walk.
    const std::shared_ptr<data::ProfileData> profile = Profile();
    const int trophies = profile ? profile->Trophies : 0;
    const data::LeaguesInfo current = getCurrentLeague(trophies);
    createMilestones(getLeagueName(current.Goal), current, getNextLeague(trophies).Goal - current.Goal);
}

// Each failure path must set m_continue, or openPvpChestClient would wait on and the remaining
// chests would not be claimed. On success the flag is left to the popup's callbacks, so the next
// claim starts only after them.
void LeagueController::OnChestReply(bool error, const std::string& reply) {
    if (error) {
        m_continue = true;
        return;
    }
    data::ProfileResolverResponse response;
    if (const json::Result read = json::Read(reply, response); !read) {
        Log().Error("LeagueController: the chest reply is no profile reply: " + read.Message());
        m_continue = true;
        return;
    }
    // Stored before the popup is made, so the new claim state is kept even when the loot cannot be
    // shown.
    data::PlayerProgressController::Instance().SetProfileData(
        std::make_shared<data::ProfileData>(std::move(response.profile)));
    data::Loot loot;
    // Unreadable loot is only a warning: the popup still opens, with whatever `loot` holds by
    // then. A reply without meta shows a default Loot.
    if (response.meta && !json::Read(*response.meta, loot)) Log().Warning("LeagueController: the chest's meta is no loot");
    if (!rewardChest) {
        Log().Error("LeagueController: no chest popup to show the loot in");
        m_continue = true;
        return;
    }
    engine::GameObject& made = GetEngine().Instantiate(*rewardChest, parent.Get());
    economy::LootBoxPopupManager* popup = made.GetComponentInChildren<economy::LootBoxPopupManager>(true);
    if (popup == nullptr) {
        Log().Error("LeagueController: the chest template holds no chest popup");
        GetEngine().Destroy(&made);
        m_continue = true;
        return;
    }
    // The callbacks hold Refs instead of raw pointers, so one that fires after the panel or the
    // chest is gone does nothing.
    const engine::Ref<LeagueController> self(*this);
    const engine::Ref<engine::GameObject> chest(made);
    popup->ShowPopup(
        loot,
        [self] {
            if (LeagueController* panel = self.Get()) panel->m_continue = true;
        },
        [chest] {
            if (engine::GameObject* live = chest.Get()) live->GetEngine().Destroy(live);
        },
        [self] {
            if (LeagueController* panel = self.Get()) panel->m_continue = true;
        });
}

#if KARVO_DEVTOOLS
void LeagueController::CheckStatus() {
    const backend::LoginData* record = backend::LoginHandler::LoginData();
    const std::string token = record != nullptr ? record->Token.value_or("") : std::string();
    const std::string email = record != nullptr ? record->Email.value_or("") : std::string();
    if (token.empty()) {
        Log().Error("No token stored.");
        return;
    }
    const std::optional<std::string>& base = backend::Constants::MatchmakingURL();
    if (!base) {
        Log().Error("LeagueController: no matchmaking address; nothing sent");
        return;
    }
    // This JSON serves only the log line. The request below carries its own copy of the two
    // fields, so a change to one has to be made in both.
    json::Writer fields;
    fields.BeginObject();
    fields.Key("name");
    fields.Value(email);
    fields.Key("cheatMatch");
    fields.Value("True");
    fields.EndObject();
    Log().Info("Sending " + fields.Take());
    const engine::Ref<LeagueController> self(*this);
    backend::WebRequestHelper::POST(
        *base, MatchmakingManager::k_pollPath, {{"X-Access-Token", token}}, {{"name", email}, {"cheatMatch", "True"}},
        [self](bool error, std::string text, std::int64_t) {
            LeagueController* panel = self.Get();
            if (panel == nullptr || error) return;
            const std::optional<MatchmakingResponse> reply = ReadMatchmakingResponse(text);
            if (!reply) return;
            // "OK" without a match id means the search goes on, so the repeated calls are left
            // running. Any other reply without an id is dropped silently.
            if (reply->result == "OK" && reply->matchId.empty()) {
                Log().Info("No rival yet...");
                return;
            }
            if (reply->matchId.empty()) return;
            Log().Info("Found match: " + text);
            // A match was found, so both repeating polls stop before the socket is opened with the
            // login's email and token.
            panel->CancelInvoke("CheckStatus");
            panel->CancelInvoke("CheckStatusOnlyHumans");
            panel->foundCheatingMatch = true;
            const backend::LoginData* login = backend::LoginHandler::LoginData();
            const std::optional<std::string>& pvp = backend::Constants::PVPwsURL();
            if (login == nullptr || !pvp) return;
            MatchmakingManager::WebSocketWrapper().Init(
                backend::WebSocketWrapper::ChannelAddress(*pvp, login->Email.value_or("")), login->Token.value_or(""));
        },
        backend::WebRequestHelper::WebRequestErrorBehaviour::GET_NEW_TOKEN);
}
#endif

}  // namespace modes
