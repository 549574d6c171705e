/*
 * Builds the lobby's side panel and keeps its pages, tabs and badges in step with the live
 * profile's new-content flags. Build creates the objects while the panel is inactive, hands their
 * references to the manager, wires the buttons and activates the panel; Start then fits the pages
 * and runs the first refresh. Clicks switch objects on or off and, except when closing, call
 * updateNewness. That refresh treats what is active at that moment as seen, so visibility must
 * change before it runs. It clears the seen flags, sends the remaining ones to the backend and
 * repaints; a successful reply can replace the whole live profile.
 */
#include "shell/NewLobbyManager.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "backend/CommandManager.h"
#include "backend/LoginHandler.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/ProfileResolverResponse.h"
#include "economy/LiveOpManager.h"
#include "economy/MissionManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/input/Camera.h"
#include "engine/input/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "logging/Console.h"
#include "logging/Logger.h"
#include "shell/AnalyticsHooks.h"
#include "shell/BadgeManager.h"
#include "shell/BadgeView.h"
#include "shell/ManageScenes.h"
#include "shell/SceneTable.h"
#include "shell/SoundService.h"
#include "shell/SoundsDictionary.h"

namespace shell {
namespace {

using EventType = data::MissionAssigner::EventType;
using EventFrequency = data::MissionAssigner::EventFrequency;

// The argument of "UpdateNewness": the area and its remaining flags.
struct NewnessPair {
    // The JSON keys are the literal names given in JsonMembers, so renaming a field alone leaves
    // the sent data unchanged, while renaming a key changes it.
    EventType Item1 = EventType::None;
    EventFrequency Item2 = EventFrequency::None;

    static constexpr auto JsonMembers() {
        return std::tuple{json::Member("Item1", &NewnessPair::Item1), json::Member("Item2", &NewnessPair::Item2)};
    }
};

logging::Logger& Log() { return logging::Logger::Instance(); }

// Asks for activity in the whole hierarchy, not just the object's own switch. The daily "Selected"
// look stays switched on inside a closed page, so testing its own switch would count its news as
// seen before the player opened the page.
bool IsShown(const engine::Ref<engine::GameObject>& object) {
    const engine::GameObject* target = object.Get();
    return target != nullptr && target->ActiveInHierarchy();
}

// An empty reference is skipped, so a panel with some objects absent still switches the others.
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* target = object.Get()) target->SetActive(shown);
}

// Needs an Image on the object itself, not on a child; without a target or an Image the call does
// nothing.
void GiveSprite(const engine::Ref<engine::GameObject>& object, const std::shared_ptr<engine::Sprite>& sprite) {
    engine::GameObject* target = object.Get();
    engine::Image* image = target != nullptr ? target->GetComponent<engine::Image>() : nullptr;
    if (image != nullptr) image->SetSprite(sprite);
}

// The badge's own object, which the open tab hides (its bubble inside follows the flags).
void ShowHolder(const engine::Ref<BadgeView>& badge, bool shown) {
    if (BadgeView* view = badge.Get()) view->GetGameObject().SetActive(shown);
}

// Works one level below ShowHolder: this switches the bubble according to the flags, while the
// holder is switched by which tab is open. Keeping the two apart lets a badge return with the
// right bubble when its tab is closed.
void HideBubble(const engine::Ref<BadgeView>& badge) {
    if (BadgeView* view = badge.Get()) view->activate(false);
}

// Throws when the bubble cannot be shown: its failure has a console line of its own.
void ShowExclamation(const engine::Ref<BadgeView>& badge) {
    BadgeView* view = badge.Get();
    if (view == nullptr || !view->m_badgeTxt) throw std::runtime_error("the tab's badge bubble is missing");
    view->setViewToExclamation();
}

// Turns a missing parent or child into an exception, so that UpdateTabbedArea can report it
// through the same catch as a missing bubble.
engine::GameObject& ChildAt(const engine::Ref<engine::GameObject>& parent, std::size_t index) {
    engine::GameObject* holder = parent.Get();
    engine::GameObject* child = holder != nullptr ? holder->Child(index) : nullptr;
    if (child == nullptr) throw std::out_of_range("the sub-tab mark " + std::to_string(index) + " is missing");
    return *child;
}

// Silent when there is no login record or sound effects are turned off. A std::logic_error from
// the sound service becomes a warning, so the click that asked for the sound still switches the
// tab.
void PlayClick() {
    const backend::LoginData* record = backend::LoginHandler::LoginData();
    if (record == nullptr || !record->SoundFxEnabled) return;
    try {
        SoundService::Instance().Play(SoundsDictionary::OK_COMMON_CLICK);
    } catch (const std::logic_error& error) {
        Log().Warning(std::string("NewLobbyManager: no sound: ") + error.what());
    }
}

// Keeps a throwing listener from ending the refresh: missions are handled first, so an exception
// escaping here would leave quests, titans and special quests without their update. The second
// catch covers thrown values not derived from std::exception.
void Raise(engine::Event<>& callback, const char* name) {
    try {
        callback.Invoke();
    } catch (const std::exception& error) {
        Log().Error(std::string("NewLobbyManager: ") + name + " failed: " + error.what());
    } catch (...) {
        Log().Error(std::string("NewLobbyManager: ") + name + " failed");
    }
}

// A locally mirrored command (it carries the checksum of the profile it left) is
// waiting or travelling: the live profile holds its change, a reply sent before it
// does not.
bool MirroredCommandPending(const backend::CommandManager& commands) {
    // A command counts as mirrored when its hash is present and not empty; an absent or empty hash
    // does not hold back a reply.
    const auto mirrored = [](const backend::WebRequestInfo& info) { return info.Hash && !info.Hash->empty(); };
    for (const backend::WebRequestInfo& info : commands.GetInFlight()) {
        if (mirrored(info)) return true;
    }
    for (const backend::WebRequestInfo& info : commands.GetQueue()) {
        if (mirrored(info)) return true;
    }
    return false;
}

// Handles the reply in three steps: a failed request or unreadable reply leaves the live profile
// alone, a pending mirrored command causes the reply to be dropped, and otherwise the reply's
// profile replaces the live one. The flags cleared before sending are not restored on failure.
void OnNewnessAnswered(bool error, const std::string& reply, std::int64_t status) {
    if (error) {
        logging::Console::WriteLine("ERROR WHILE UPDATING NEWNESS IN BACKEND, " + std::to_string(status));
        return;
    }
    data::ProfileResolverResponse response;
    if (const json::Result read = json::Read(reply, response); !read) {
        Log().Error("NewLobbyManager: the UpdateNewness reply is not a profile reply: " + read.Message());
        return;
    }
    const backend::CommandManager* commands = backend::CommandManager::Instance();
    // Example: the player views missions, then triggers another mirrored command before the first
    // reply arrives. Installing that reply's profile would take the second change back out of the
    // live data, so it is discarded. With no command manager there is nothing to check and the
    // profile is installed.
    if (commands != nullptr && MirroredCommandPending(*commands)) {
        Log().Info("NewLobbyManager: the UpdateNewness reply's profile is dropped: a locally mirrored command "
                   "sent after it is still on its way, and the live profile already holds both");
        return;
    }
    // The profile is moved out of the response, which must not be read after this point. The whole
    // object is replaced, so code that held on to the old pointer keeps seeing the old data.
    data::PlayerProgressController::Instance().SetProfileData(
        std::make_shared<data::ProfileData>(std::move(response.profile)));
}

}  // namespace

// The fields of one of the two areas with daily and weekly sub-tabs.
struct NewLobbyManager::TabbedArea {
    EventType type;
    BadgeType badgeType;
    const char* failureText;
    const engine::Ref<engine::GameObject>& dailySelected;
    const engine::Ref<engine::GameObject>& weeklySelected;
    const engine::Ref<engine::GameObject>& dailyUnselected;
    const engine::Ref<engine::GameObject>& weeklyUnselected;
    const engine::Ref<engine::GameObject>& dailyList;
    const engine::Ref<engine::GameObject>& weeklyList;
    const engine::Ref<engine::GameObject>& page;
    const engine::Ref<engine::GameObject>& extension;
    const engine::Ref<engine::GameObject>& tabBadges;
    const engine::Ref<BadgeView>& badge;
    const engine::Ref<engine::Image>& background;
    engine::Event<>& viewed;
    const char* viewedName;
};

// The fields of one of the two areas shown on a single page.
struct NewLobbyManager::PlainArea {
    EventType type;
    // The flag that looking at the page clears.
    EventFrequency seen;
    const engine::Ref<engine::GameObject>& page;
    const engine::Ref<engine::GameObject>& list;
    const engine::Ref<engine::GameObject>& extension;
    const engine::Ref<BadgeView>& badge;
    const engine::Ref<engine::Image>& background;
};

// Runs after Build has set the references. The pages are sized before one may be opened, and ready
// is set last, so that OnEnable calls arriving earlier do not refresh a panel that is still being
// set up.
void NewLobbyManager::Start() {
    CheckPanelSize(m_questPanel.Get());
    CheckPanelSize(m_specialquestPanel.Get());
    CheckPanelSize(m_misionsPanel.Get());
    CheckPanelSize(m_titansPanel.Get());
    // The titan fight sets it; the titan widget resets it.
    if (ManageScenes::HandOver().LoadTitan) ClickLeftTab(static_cast<int>(LeftTabs::titan));
    updateNewness();
    ready = true;
}

// Repeats the refresh when the panel is switched back on, since the profile's flags may have
// changed meanwhile. The first activation comes before Start and is skipped through ready.
void NewLobbyManager::OnEnable() {
    if (ready) updateNewness();
}

// Fits a page to the panel on screens wider than k_tallScreenAspect; 1080 x 1920 gives 0.5625 and
// leaves the page as built. Example: a panel area 1200 high gives 1200 - 188 = 1012, so a 1300
// page shrinks to 1012 and moves up by 288 / 2 = 144. The move is added to the current position,
// so a second call that changes the height again would add another shift.
void NewLobbyManager::CheckPanelSize(engine::GameObject* page) {
    // Relies on Build creating "PanelArea" before the panel's other children. Another object put
    // in front of it would be measured instead.
    engine::GameObject* area = GetGameObject().Child(0);
    if (page == nullptr || area == nullptr) return;
    const float height = area->UiRectSize().y;
    const engine::Camera* camera = engine::Camera::Main(GetEngine());
    // Without a main camera the aspect comes from the screen.
    const float aspect = camera != nullptr ? camera->Aspect() : engine::Screen::Of(GetEngine()).Aspect();
    if (aspect <= k_tallScreenAspect) return;
    const float newHeight = height - k_pagesMargin;
    const engine::Vector2 size = page->UiRectSize();
    // Up, whether the page grows or shrinks.
    page->UiRect().anchoredPosition.y += std::fabs(newHeight - size.y) * 0.5f;
    page->SetUiRectSize({size.x, newHeight});
}

// Opens one page and hides the other three, or closes the panel for a value outside 0 to 3, such
// as LeftTabs::none (-1) from the close buttons and the dimming. Clicking the tab that is already
// open runs the opening steps again rather than closing it.
void NewLobbyManager::ClickLeftTab(int tab) {
    PlayClick();
    if (tab < 0 || tab > 3) {
        // Reads _currentTab before it is reset below. The action is reported when the panel closes
        // from the missions page, not when the player moves from missions to another tab.
        if (_currentTab == LeftTabs::mision) {
            AnalyticsHooks::Action(GetEngine(), "section.missions.back", "button.missions.back", "user");
        }
        // Closing does not refresh the flags: nothing new was looked at, and the badges come back
        // with the bubbles the last refresh gave them.
        for (const auto* page : {&m_questPanel, &m_misionsPanel, &m_titansPanel, &m_specialquestPanel}) Show(*page, false);
        Show(m_blackBG, false);
        for (const auto* badge : {&missionBadge, &questBadge, &titanBadge, &specialQuestBadge}) ShowHolder(*badge, true);
        _currentTab = LeftTabs::none;
        return;
    }
    const auto opened = static_cast<LeftTabs>(tab);
    Show(m_questPanel, opened == LeftTabs::quest);
    Show(m_misionsPanel, opened == LeftTabs::mision);
    Show(m_titansPanel, opened == LeftTabs::titan);
    Show(m_specialquestPanel, opened == LeftTabs::specialquest);
    Show(m_blackBG, true);
    // SelectQuest needs its page to be active already, because the refresh inside it tests
    // visibility. Opening quests therefore starts on the daily list, whichever sub-tab was last
    // used; missions have no such call and reopen on the sub-tab left selected.
    if (opened == LeftTabs::quest) SelectQuest(0);
    // Brings back the special list, which choosing a daily or weekly quest list switches off even
    // though it sits on a page of its own.
    if (opened == LeftTabs::specialquest) SelectQuest(2);
    ShowHolder(missionBadge, opened != LeftTabs::mision);
    ShowHolder(questBadge, opened != LeftTabs::quest);
    ShowHolder(titanBadge, opened != LeftTabs::titan);
    // The quest tab leaves the special-quest bubble as it was.
    if (opened != LeftTabs::quest) ShowHolder(specialQuestBadge, opened != LeftTabs::specialquest);
    updateNewness();
    // Set last, so until here _currentTab still names the tab that was open before the click.
    _currentTab = opened;
}

// Shows exactly one of the three quest lists. For the special list both sub-tab highlights go off,
// so the refresh that follows finds neither the daily nor the weekly quests on view.
void NewLobbyManager::SelectQuest(int tab) {
    const bool weekly = tab == 1;
    const bool special = tab == 2;
    const bool daily = !weekly && !special;
    Show(m_questDaily, daily);
    Show(m_questWeekly, weekly);
    Show(m_questSpecial, special);
    Show(m_questDailySelected, daily);
    Show(m_questWeeklySelected, weekly);
    updateNewness();
}

// The list and its highlight switch together, because the refresh reads the highlight, not the
// list, to decide which flag has been seen.
void NewLobbyManager::SelectMission(int tab) {
    const bool weekly = tab == 1;
    Show(m_missionDaily, !weekly);
    Show(m_missionDailySelected, !weekly);
    Show(m_missionWeekly, weekly);
    Show(m_missionWeeklySelected, weekly);
    // The weekly sub-tab reports the daily one's action.
    if (tab == 0 || tab == 1) {
        AnalyticsHooks::Action(GetEngine(), "section.missions.open_daily", "button.missions.open", "user");
    }
    updateNewness();
}

void NewLobbyManager::updateNewness() {
    // The local shared pointer keeps this profile alive through the four updates, even if a
    // listener raised on the way installs another one.
    const std::shared_ptr<data::ProfileData> profile = data::PlayerProgressController::Instance().ProfileData();
    if (!profile || !profile->NewNewnessEventStruct) {
        Log().Warning("NewLobbyManager: no profile with new-content flags to show");
        return;
    }
    updateNewnessMissions(*profile);
    updateNewnessQuests(*profile);
    updateNewnessTitans(*profile);
    updateNewnessSpecialQuests(*profile);
}

// Clears what is on view, then paints from what is left. Example: with daily and weekly flags set,
// opening the daily sub-tab clears Daily; Weekly remains, so the area keeps its new look and
// bubble. Opening the weekly sub-tab clears the last flag, and the bubble, the new look and both
// marks go together.
void NewLobbyManager::UpdateTabbedArea(const TabbedArea& area, data::NewnessEvent& flags) {
    // SelectQuest and SelectMission keep at most one highlight on, so normally one of these two
    // branches runs. The flag is removed before sending because the command carries the flags that
    // remain. The command goes out on each refresh with the sub-tab visible, whether or not the
    // flag was still set.
    if (IsShown(area.dailySelected)) {
        flags.removeUpdate(EventFrequency::Daily);
        updateNewnessInBackend(area.type, flags.Event);
    }
    if (IsShown(area.weeklySelected)) {
        flags.removeUpdate(EventFrequency::Weekly);
        updateNewnessInBackend(area.type, flags.Event);
    }
    const bool fresh = !flags.noFlags();
    if (!fresh) {
        // The badge count is set to zero once the last flag is gone; while flags remain, this
        // method does not touch the count.
        if (BadgeManager* badges = BadgeManager::Find(GetEngine())) badges->UpdateBadge(area.badgeType, 0, true);
        HideBubble(area.badge);
    }
    // Paints both sub-tabs and both lists, hidden ones included, so switching sub-tabs never
    // uncovers a look from an earlier state.
    const auto paint = [&](bool news) {
        GiveSprite(area.dailyList, news ? newnessPanel : noNewnessPanel);
        GiveSprite(area.weeklyList, news ? newnessPanel : noNewnessPanel);
        GiveSprite(area.page, news ? newnessPopUp : noNewnessPopUp);
        GiveSprite(area.dailySelected, news ? newnessSelectedTab : noNewnessSelectedTab);
        GiveSprite(area.weeklySelected, news ? newnessSelectedTab : noNewnessSelectedTab);
        GiveSprite(area.dailyUnselected, news ? newnessUnselectedTab : noNewnessUnselectedTab);
        GiveSprite(area.weeklyUnselected, news ? newnessUnselectedTab : noNewnessUnselectedTab);
        GiveSprite(area.extension, news ? newnessEventExtensionPanel : noNewnessEventExtensionPanel);
    };
    if (!fresh) {
        paint(false);
        if (engine::GameObject* marks = area.tabBadges.Get()) {
            for (engine::GameObject* mark : marks->Children()) mark->SetActive(false);
        }
    } else {
        try {
            // Comes first in the block: if the bubble is missing, the exception skips the new
            // looks and the marks too. A missing mark is found only after painting, so then the
            // new looks stay.
            ShowExclamation(area.badge);
            paint(true);
            // Marks of sub-tabs already seen stay as they are.
            if (flags.hasUpdate(EventFrequency::Daily)) ChildAt(area.tabBadges, 0).SetActive(true);
            if (flags.hasUpdate(EventFrequency::Weekly)) ChildAt(area.tabBadges, 1).SetActive(true);
        } catch (const std::exception& error) {
            logging::Console::WriteLine(std::string(area.failureText) + error.what());
        }
    }
    // Raised on each refresh of the area, also when no flag was cleared, so listeners must not
    // take it as proof that something was just viewed.
    Raise(area.viewed, area.viewedName);
    // Outside the try block, so the tab button follows the flags even when the badge or a mark
    // failed.
    if (engine::Image* background = area.background.Get()) background->SetSprite(fresh ? newnessImage : noNewnessImage);
}

void NewLobbyManager::updateNewnessMissions(data::ProfileData& profile) {
    UpdateTabbedArea({EventType::Mission, BadgeType::Missions, "There was an error enabling missions tab badges, ",
                      m_missionDailySelected, m_missionWeeklySelected, m_missionDailyUnselected,
                      m_missionWeeklyUnselected, m_missionDaily, m_missionWeekly, m_misionsPanel,
                      m_missionPanelExtension, missionTabBadges, missionBadge, missionBgnImg,
                      economy::MissionManager::onViewedNewMission, "onViewedNewMission"},
                     profile.NewNewnessEventStruct->Missions);
}

void NewLobbyManager::updateNewnessQuests(data::ProfileData& profile) {
    UpdateTabbedArea({EventType::Quest, BadgeType::Quest, "There was an error enabling quest tab badges, ",
                      m_questDailySelected, m_questWeeklySelected, m_questDailyUnselected, m_questWeeklyUnselected,
                      m_questDaily, m_questWeekly, m_questPanel, m_questPanelExtension, questTabBadges, questBadge,
                      questBgnImg, economy::LiveOpManager::onViewedQuest, "onViewedQuest"},
                     profile.NewNewnessEventStruct->Quests);
}

// Titans have no sub-tabs; their page clears the Daily flag.
void NewLobbyManager::updateNewnessTitans(data::ProfileData& profile) {
    UpdatePlainArea({EventType::Titan, EventFrequency::Daily, m_titansPanel, m_titanDaily, m_titanPanelExtension,
                     titanBadge, titanBgnImg},
                    profile.NewNewnessEventStruct->Titans);
}

// Clears the Special flag, and paints the list that SelectQuest switches on for value 2.
void NewLobbyManager::updateNewnessSpecialQuests(data::ProfileData& profile) {
    UpdatePlainArea({EventType::SpecialQuest, EventFrequency::Special, m_specialquestPanel, m_questSpecial,
                     m_specialQuestPanelExtension, specialQuestBadge, specialQuestBgnImg},
                    profile.NewNewnessEventStruct->SpecialQuest);
}

// The single-page form of UpdateTabbedArea: the page itself being visible counts as seeing it, and
// no viewed event is raised. If a flag other than area.seen is set, it survives the visit and the
// area stays marked as new.
void NewLobbyManager::UpdatePlainArea(const PlainArea& area, data::NewnessEvent& flags) {
    if (IsShown(area.page)) {
        flags.removeUpdate(area.seen);
        updateNewnessInBackend(area.type, flags.Event);
    }
    const bool fresh = !flags.noFlags();
    if (fresh) {
        if (BadgeView* view = area.badge.Get()) view->setViewToExclamation();
    } else {
        HideBubble(area.badge);
    }
    // No badge counter belongs to these areas.
    GiveSprite(area.list, fresh ? newnessPanel : noNewnessPanel);
    GiveSprite(area.page, fresh ? newnessPopUp : noNewnessPopUp);
    GiveSprite(area.extension, fresh ? newnessEventExtensionPanel : noNewnessEventExtensionPanel);
    if (engine::Image* background = area.background.Get()) background->SetSprite(fresh ? newnessImage : noNewnessImage);
}

// Called after the flag has been removed from the live profile. A missing command manager or a
// refused command is logged and the local change stays, so the player does not see the mark
// return.
void NewLobbyManager::updateNewnessInBackend(EventType eventType, EventFrequency frequency) {
    backend::CommandManager* commands = backend::CommandManager::Instance();
    if (commands == nullptr) {
        Log().Error("NewLobbyManager: no command queue for UpdateNewness");
        return;
    }
    try {
        commands->ProfileCommand(k_updateNewness, NewnessPair{eventType, frequency}, "",
                                 [](bool error, std::string reply, std::int64_t status) {
                                     OnNewnessAnswered(error, reply, status);
                                 });
    } catch (const std::exception& error) {
        Log().Error(std::string("NewLobbyManager: UpdateNewness was refused: ") + error.what());
    }
}

}  // namespace shell

// ----------------------------------------------------------------- the panel's shape

namespace shell {
namespace {

// Sizes and positions are in canvas units. On the 1080-wide reference layout a centred page
// shifted by 100 spans 220 to 1060, which clears the tab column at 12 to 192.
constexpr engine::Vector2 k_pageSize{840.f, 1300.f};
constexpr engine::Vector2 k_pageOffset{100.f, 0.f};
constexpr engine::Vector2 k_tabSize{180.f, 180.f};
constexpr engine::Vector2 k_subTabSize{360.f, 100.f};
constexpr engine::Vector2 k_listSize{780.f, 1000.f};
constexpr engine::Vector2 k_markSize{44.f, 44.f};

std::shared_ptr<engine::Sprite> NamedSprite(const std::string& name, engine::Vector2 size) {
    return std::make_shared<engine::Sprite>(name, nullptr, engine::Rect{0.f, 0.f, size.x, size.y});
}

engine::GameObject& Place(engine::GameObject& parent, const char* name, engine::Vector2 position,
                          engine::Vector2 size) {
    engine::GameObject& child = parent.CreateChild(name);
    child.UiRect().anchoredPosition = position;
    child.SetUiRectSize(size);
    return child;
}

// Images ignore touches unless asked, so decoration laid over a button does not take its clicks.
// The sprite may be null, as for the dimming and the close buttons, which are given a plain colour
// instead.
engine::Image& AddImage(engine::GameObject& object, const std::shared_ptr<engine::Sprite>& sprite,
                        bool raycastTarget = false) {
    engine::Image& image = object.AddComponent<engine::Image>();
    image.SetSprite(sprite);
    image.SetRaycastTarget(raycastTarget);
    return image;
}

engine::Label& AddLabel(engine::GameObject& object, const std::string& text, float fontSize) {
    engine::Label& label = object.AddComponent<engine::Label>();
    label.SetText(text);
    label.SetFontSize(fontSize);
    label.SetAlignment(engine::TextAlignment::Center);
    // A label lies on top of its button and would otherwise catch the touch meant for it.
    label.SetRaycastTarget(false);
    return label;
}

// Adds no graphic. The caller must put a touch-receiving image on the button or on a child of it,
// or the button has no area to press.
engine::GameObject& AddButton(engine::GameObject& parent, const char* name, engine::Vector2 position,
                              engine::Vector2 size) {
    engine::GameObject& object = Place(parent, name, position, size);
    object.AddComponent<engine::Button>();
    return object;
}

engine::Button* ButtonOf(engine::GameObject* object) {
    return object != nullptr ? object->GetComponent<engine::Button>() : nullptr;
}

// A page's frame, title and close button.
engine::GameObject& AddPage(engine::GameObject& pages, const char* name, const std::string& title,
                            const std::shared_ptr<engine::Sprite>& frame) {
    engine::GameObject& page = Place(pages, name, k_pageOffset, k_pageSize);
    // The frame takes the touches that miss the page's buttons.
    AddImage(page, frame, true);
    AddLabel(Place(page, "Title", {-40.f, 590.f}, {600.f, 90.f}), title, 56.f);
    // Must stay the page's second child, after "Title": WireButtons finds the close button as
    // Child(1).
    engine::GameObject& close = AddButton(page, "BTN_Close", {360.f, 590.f}, {90.f, 90.f});
    AddImage(close, nullptr, true).SetColor(SceneTable::k_buttonColor);
    engine::GameObject& closeText = close.CreateChild("Text");
    SceneTable::Stretch(closeText);
    AddLabel(closeText, "X", 48.f);
    return page;
}

// Plain pointers used to pass the new objects back to Build; they own nothing.
struct SubTab {
    engine::GameObject* unselected = nullptr;
    engine::GameObject* selected = nullptr;
};

// A sub-tab button: its unselected look, the selected look over it, and its label.
SubTab AddSubTab(engine::GameObject& page, const char* name, float x, const std::string& label,
                 const std::shared_ptr<engine::Sprite>& unselectedLook,
                 const std::shared_ptr<engine::Sprite>& selectedLook) {
    engine::GameObject& button = AddButton(page, name, {x, 480.f}, k_subTabSize);
    SubTab tab;
    // Stays active even while the sub-tab is selected, since hiding it would remove the button's
    // touch area; selection switches just the "Selected" look above it. Both looks must be direct
    // children of the button, because WireButtons reaches the button through the parent of the
    // selected look.
    tab.unselected = &button.CreateChild("Unselected");
    SceneTable::Stretch(*tab.unselected);
    // The button's hit area.
    AddImage(*tab.unselected, unselectedLook, true);
    tab.selected = &button.CreateChild("Selected");
    SceneTable::Stretch(*tab.selected);
    AddImage(*tab.selected, selectedLook);
    engine::GameObject& text = button.CreateChild("Label");
    SceneTable::Stretch(text);
    AddLabel(text, label, 40.f);
    return tab;
}

// Marks over the daily (child 0) and weekly (child 1) sub-tabs, hidden until flags say.
engine::GameObject& AddTabMarks(engine::GameObject& page) {
    // Added after the sub-tabs so the marks are drawn over them. Each mark lies 20 units in from
    // its sub-tab's right edge: the daily one ends at -190 + 180 = -10 and its mark is at -30, the
    // weekly one ends at 370 and its mark is at 350. The order of the two entries sets the child
    // indexes that UpdateTabbedArea uses.
    engine::GameObject& marks = Place(page, "TabBadges", {0.f, 0.f}, k_pageSize);
    for (const auto& [name, x] : {std::pair{"DailyMark", -30.f}, std::pair{"WeeklyMark", 350.f}}) {
        engine::GameObject& mark = Place(marks, name, {x, 520.f}, k_markSize);
        AddImage(mark, NamedSprite("IMG_Badge_Alert", k_markSize));
        mark.SetActive(false);
    }
    return marks;
}

engine::GameObject& AddList(engine::GameObject& page, const char* name, const std::shared_ptr<engine::Sprite>& look,
                            float y = -60.f, engine::Vector2 size = k_listSize) {
    engine::GameObject& list = Place(page, name, {0.f, y}, size);
    AddImage(list, look);
    return list;
}

engine::GameObject& AddExtension(engine::GameObject& page, const std::shared_ptr<engine::Sprite>& look) {
    // Hangs directly under the page: the page's lower edge is at -650, and a strip 90 high centred
    // at -695 reaches from -650 to -740.
    engine::GameObject& strip = Place(page, "Extension", {0.f, -695.f}, {k_pageSize.x, 90.f});
    AddImage(strip, look);
    return strip;
}

struct TabbedPage {
    engine::GameObject* page = nullptr;
    SubTab daily;
    SubTab weekly;
    engine::GameObject* marks = nullptr;
    engine::GameObject* dailyList = nullptr;
    engine::GameObject* weeklyList = nullptr;
    engine::GameObject* extension = nullptr;
};

// A page with daily and weekly sub-tabs, the daily one selected.
TabbedPage AddTabbedPage(engine::GameObject& pages, const char* name, const std::string& title, const char* dailyTab,
                         const char* weeklyTab, const NewLobbyManager& looks) {
    TabbedPage built;
    built.page = &AddPage(pages, name, title, looks.noNewnessPopUp);
    built.daily = AddSubTab(*built.page, dailyTab, -190.f, "#lobby_daily", looks.noNewnessUnselectedTab,
                            looks.noNewnessSelectedTab);
    built.weekly = AddSubTab(*built.page, weeklyTab, 190.f, "#lobby_weekly", looks.noNewnessUnselectedTab,
                             looks.noNewnessSelectedTab);
    // Hidden along with the weekly list below, so highlight and list agree before the first click.
    built.weekly.selected->SetActive(false);
    built.marks = &AddTabMarks(*built.page);
    built.dailyList = &AddList(*built.page, "DailyList", looks.noNewnessPanel);
    built.weeklyList = &AddList(*built.page, "WeeklyList", looks.noNewnessPanel);
    built.weeklyList->SetActive(false);
    built.extension = &AddExtension(*built.page, looks.noNewnessEventExtensionPanel);
    return built;
}

struct TabButton {
    engine::Image* background = nullptr;
    BadgeView* badge = nullptr;
};

TabButton AddTabButton(engine::GameObject& tabs, const char* name, float y, const std::string& label,
                       const std::shared_ptr<engine::Sprite>& look) {
    engine::GameObject& button = AddButton(tabs, name, {0.f, y}, k_tabSize);
    TabButton tab;
    tab.background = &AddImage(button, look, true);
    AddLabel(Place(button, "Label", {0.f, -60.f}, {180.f, 50.f}), label, 30.f);
    // The holder stays active and the bubble inside it starts hidden, matching the two levels that
    // ShowHolder and HideBubble switch. It must be a direct child of the tab button, as
    // WireButtons finds the button through the badge's parent.
    engine::GameObject& holder = Place(button, "Badge", {62.f, 62.f}, {60.f, 60.f});
    BadgeView& badge = holder.AddComponent<BadgeView>();
    engine::GameObject& bubble = holder.CreateChild("Bubble");
    SceneTable::Stretch(bubble);
    AddImage(bubble, NamedSprite("IMG_Badge_Alert", {60.f, 60.f}));
    engine::GameObject& text = bubble.CreateChild("Text");
    SceneTable::Stretch(text);
    badge.m_badgeCnt = &bubble;
    // ShowExclamation tests this reference; without it the quest and mission tabs report a missing
    // bubble.
    badge.m_badgeTxt = &AddLabel(text, "!", 36.f);
    bubble.SetActive(false);
    tab.badge = &badge;
    return tab;
}

}  // namespace

// Sets things up in an order later steps depend on: sprites before the tabs and pages that use
// them, references before WireButtons, activation last. The panel comes back closed, though Start
// opens the titan page if the scene hand-over asks for it.
NewLobbyManager& NewLobbyManager::Build(engine::GameObject& canvas) {
    engine::GameObject& panel = canvas.CreateChild("LeftPanel");
    // Built inactive so the panel first starts with every reference in place.
    panel.SetActive(false);
    // Between the top bar (200 units) and the bottom bar (220 units).
    engine::RectTransform& rect = panel.UiRect();
    rect.anchorMin = {0.f, 0.f};
    rect.anchorMax = {1.f, 1.f};
    // With the anchors stretched, the panel is 200 + 220 = 420 shorter than the canvas; moving it
    // up by (220 - 200) / 2 = 10 puts the larger gap at the bottom.
    rect.sizeDelta = {0.f, -420.f};
    rect.anchoredPosition = {0.f, 10.f};
    NewLobbyManager& manager = panel.AddComponent<NewLobbyManager>();

    manager.newnessImage = NamedSprite("IMG_LeftTab_New", k_tabSize);
    manager.noNewnessImage = NamedSprite("IMG_LeftTab", k_tabSize);
    manager.newnessPopUp = NamedSprite("IMG_LobbyPage_New", k_pageSize);
    manager.noNewnessPopUp = NamedSprite("IMG_LobbyPage", k_pageSize);
    manager.newnessPanel = NamedSprite("IMG_LobbyList_New", k_listSize);
    manager.noNewnessPanel = NamedSprite("IMG_LobbyList", k_listSize);
    manager.newnessSelectedTab = NamedSprite("IMG_SubTab_On_New", k_subTabSize);
    manager.noNewnessSelectedTab = NamedSprite("IMG_SubTab_On", k_subTabSize);
    manager.newnessUnselectedTab = NamedSprite("IMG_SubTab_Off_New", k_subTabSize);
    manager.noNewnessUnselectedTab = NamedSprite("IMG_SubTab_Off", k_subTabSize);
    manager.newnessEventExtensionPanel = NamedSprite("IMG_LobbyStrip_New", {k_pageSize.x, 90.f});
    manager.noNewnessEventExtensionPanel = NamedSprite("IMG_LobbyStrip", {k_pageSize.x, 90.f});

    // The height the pages follow on wide screens.
    engine::GameObject& area = panel.CreateChild("PanelArea");
    SceneTable::Stretch(area);

    // Created before the tabs and pages so it lies beneath them: touches that miss both land here,
    // and WireButtons makes such a touch close the panel.
    engine::GameObject& blackBG = panel.CreateChild("BTN_BlackBG");
    SceneTable::Stretch(blackBG);
    AddImage(blackBG, nullptr, true).SetColor({0.f, 0.f, 0.f, 0.55f});
    blackBG.AddComponent<engine::Button>();
    blackBG.SetActive(false);
    manager.m_blackBG = &blackBG;

    // The tab column along the left edge, above the dimming.
    engine::GameObject& tabs = panel.CreateChild("Tabs");
    tabs.UiRect().anchorMin = {0.f, 0.5f};
    tabs.UiRect().anchorMax = {0.f, 0.5f};
    tabs.UiRect().pivot = {0.f, 0.5f};
    tabs.UiRect().anchoredPosition = {12.f, 0.f};
    tabs.SetUiRectSize({k_tabSize.x, 820.f});
    // The four buttons are 200 units apart and 180 high, so they span 390 to -390 with gaps of 20
    // and fit the column's height of 820.
    const TabButton quest = AddTabButton(tabs, "BTN_QuestTab", 300.f, "#lobby_tab_quests", manager.noNewnessImage);
    const TabButton mission =
        AddTabButton(tabs, "BTN_MissionTab", 100.f, "#lobby_tab_missions", manager.noNewnessImage);
    const TabButton titan = AddTabButton(tabs, "BTN_TitanTab", -100.f, "#lobby_tab_titans", manager.noNewnessImage);
    const TabButton special =
        AddTabButton(tabs, "BTN_SpecialQuestTab", -300.f, "#lobby_tab_special", manager.noNewnessImage);
    manager.questBgnImg = quest.background;
    manager.questBadge = quest.badge;
    manager.missionBgnImg = mission.background;
    manager.missionBadge = mission.badge;
    manager.titanBgnImg = titan.background;
    manager.titanBadge = titan.badge;
    manager.specialQuestBgnImg = special.background;
    manager.specialQuestBadge = special.badge;

    engine::GameObject& pages = panel.CreateChild("Pages");
    SceneTable::Stretch(pages);

    const TabbedPage questPage = AddTabbedPage(pages, "QuestPanel", "#lobby_tab_quests", "BTN_QuestDaily",
                                               "BTN_QuestWeekly", manager);
    manager.m_questDailySelected = questPage.daily.selected;
    manager.m_questDailyUnselected = questPage.daily.unselected;
    manager.m_questWeeklySelected = questPage.weekly.selected;
    manager.m_questWeeklyUnselected = questPage.weekly.unselected;
    manager.questTabBadges = questPage.marks;
    manager.m_questDaily = questPage.dailyList;
    manager.m_questWeekly = questPage.weeklyList;
    manager.m_questPanelExtension = questPage.extension;
    manager.m_questPanel = questPage.page;

    const TabbedPage missionPage = AddTabbedPage(pages, "MissionsPanel", "#lobby_tab_missions", "BTN_MissionDaily",
                                                 "BTN_MissionWeekly", manager);
    manager.m_missionDailySelected = missionPage.daily.selected;
    manager.m_missionDailyUnselected = missionPage.daily.unselected;
    manager.m_missionWeeklySelected = missionPage.weekly.selected;
    manager.m_missionWeeklyUnselected = missionPage.weekly.unselected;
    manager.missionTabBadges = missionPage.marks;
    manager.m_missionDaily = missionPage.dailyList;
    manager.m_missionWeekly = missionPage.weeklyList;
    manager.m_missionPanelExtension = missionPage.extension;
    manager.m_misionsPanel = missionPage.page;

    engine::GameObject& titanPage = AddPage(pages, "TitansPanel", "#lobby_tab_titans", manager.noNewnessPopUp);
    // Without sub-tabs the list is 80 units taller: its top rises from 440 to 520, while its
    // bottom stays at -560 as on the tabbed pages.
    manager.m_titanDaily = &AddList(titanPage, "TitanList", manager.noNewnessPanel, -20.f, {780.f, 1080.f});
    manager.m_titanPanelExtension = &AddExtension(titanPage, manager.noNewnessEventExtensionPanel);
    manager.m_titansPanel = &titanPage;

    engine::GameObject& specialPage =
        AddPage(pages, "SpecialQuestPanel", "#lobby_tab_special", manager.noNewnessPopUp);
    manager.m_questSpecial = &AddList(specialPage, "SpecialList", manager.noNewnessPanel, -20.f, {780.f, 1080.f});
    manager.m_specialQuestPanelExtension = &AddExtension(specialPage, manager.noNewnessEventExtensionPanel);
    manager.m_specialquestPanel = &specialPage;

    // Matches the initial _currentTab of none and keeps the first refresh from counting a page as
    // seen.
    for (engine::GameObject* page : {questPage.page, missionPage.page, &titanPage, &specialPage}) page->SetActive(false);
    manager.WireButtons();
    panel.SetActive(true);
    return manager;
}

// Finds the buttons through the stored references rather than by name, so it must run after Build
// has filled them in and depends on the parent and child layout made there. An object that is
// absent or has no Button is skipped.
void NewLobbyManager::WireButtons() {
    const engine::Ref<NewLobbyManager> self(*this);
    const auto wire = [&self](engine::GameObject* object, void (NewLobbyManager::*action)(int), int value) {
        if (engine::Button* button = ButtonOf(object)) {
            // Holds a reference to the manager instead of a bare this and checks it on each click,
            // so a click after the manager is gone does nothing.
            button->OnClick().AddListener([self, action, value] {
                if (NewLobbyManager* panel = self.Get()) (panel->*action)(value);
            });
        }
    };
    const auto parentOf = [](const engine::Ref<engine::GameObject>& look) {
        engine::GameObject* object = look.Get();
        return object != nullptr ? object->Parent() : nullptr;
    };
    const auto badgeButton = [](const engine::Ref<BadgeView>& badge) {
        BadgeView* view = badge.Get();
        return view != nullptr ? view->GetGameObject().Parent() : nullptr;
    };
    // The numbers are the LeftTabs values, and ClickLeftTab casts them straight back, so they must
    // change together with the enum.
    wire(badgeButton(questBadge), &NewLobbyManager::ClickLeftTab, 0);
    wire(badgeButton(missionBadge), &NewLobbyManager::ClickLeftTab, 1);
    wire(badgeButton(titanBadge), &NewLobbyManager::ClickLeftTab, 2);
    wire(badgeButton(specialQuestBadge), &NewLobbyManager::ClickLeftTab, 3);
    wire(m_blackBG.Get(), &NewLobbyManager::ClickLeftTab, static_cast<int>(LeftTabs::none));
    for (const auto* page : {&m_questPanel, &m_misionsPanel, &m_titansPanel, &m_specialquestPanel}) {
        engine::GameObject* object = page->Get();
        engine::GameObject* close = object != nullptr ? object->Child(1) : nullptr;
        wire(close, &NewLobbyManager::ClickLeftTab, static_cast<int>(LeftTabs::none));
    }
    wire(parentOf(m_questDailySelected), &NewLobbyManager::SelectQuest, 0);
    wire(parentOf(m_questWeeklySelected), &NewLobbyManager::SelectQuest, 1);
    wire(parentOf(m_missionDailySelected), &NewLobbyManager::SelectMission, 0);
    wire(parentOf(m_missionWeeklySelected), &NewLobbyManager::SelectMission, 1);
}

}  // namespace shell
