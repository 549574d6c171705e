#pragma once

#include <cstdint>
#include <memory>

#include "data/MissionAssigner.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/tween/Color.h"
#include "engine/ui/Image.h"

namespace data {
struct NewnessEvent;
struct ProfileData;
}  // namespace data

namespace engine {
class GameObject;
}

namespace shell {

class BadgeView;

// The world map's side panel: four tabbed pages (quests with daily, weekly and
// special lists, missions with daily and weekly lists, titans, special quests),
// each marked while the profile's new-content flags say it holds something new.
// Looking at a page clears its flag in the live profile at once and sends the
// same change as the locally mirrored "UpdateNewness". Its public operations are
// bound to the panel's buttons.
class NewLobbyManager final : public engine::Component {
public:
    enum class LeftTabs : std::int32_t { none = -1, quest = 0, mision = 1, titan = 2, specialquest = 3 };

    static constexpr std::string_view k_updateNewness = "UpdateNewness";
    // Above this screen aspect (width / height) the pages shrink to the panel's
    // height minus k_pagesMargin canvas units.
    static constexpr float k_tallScreenAspect = 0.57f;
    static constexpr float k_pagesMargin = 188.f;
    // The description colours of mission rows with and without new content.
    static constexpr engine::Color newnessFontColor{0.49019608f, 0.2f, 0.f, 1.f};
    static constexpr engine::Color noNewnessFontColor{0.2509804f, 0.3137255f, 0.40392157f, 1.f};

    // The panel under a screen-space canvas of a 1080 x 1920 reference layout,
    // between the top bar and the bottom bar, closed; its "#" labels wait for the
    // canvas's translation.
    static NewLobbyManager& Build(engine::GameObject& canvas);

    // A LeftTabs value opens its page; any other value closes the panel.
    void ClickLeftTab(int tab);
    // 1 weekly, 2 special, any other value daily.
    void SelectQuest(int tab);
    // 0 daily, 1 weekly (both tracked), any other value daily untracked.
    void SelectMission(int tab);

    LeftTabs _currentTab = LeftTabs::none;
    engine::Ref<engine::GameObject> m_questPanel, m_specialquestPanel, m_misionsPanel, m_titansPanel;
    engine::Ref<engine::GameObject> m_titanDaily, m_titanPanelExtension;
    engine::Ref<engine::GameObject> m_questDaily, m_questWeekly, m_questSpecial;
    engine::Ref<engine::GameObject> m_questDailySelected, m_questDailyUnselected, m_questWeeklySelected,
        m_questWeeklyUnselected;
    engine::Ref<engine::GameObject> m_questPanelExtension, m_specialQuestPanelExtension;
    engine::Ref<engine::GameObject> m_missionDaily, m_missionWeekly;
    engine::Ref<engine::GameObject> m_missionDailySelected, m_missionDailyUnselected, m_missionWeeklySelected,
        m_missionWeeklyUnselected;
    engine::Ref<engine::GameObject> m_missionPanelExtension;
    engine::Ref<engine::GameObject> m_blackBG;
    engine::Ref<BadgeView> missionBadge, questBadge, titanBadge, specialQuestBadge;
    // Child 0 marks the daily sub-tab, child 1 the weekly one.
    engine::Ref<engine::GameObject> missionTabBadges, questTabBadges;
    std::shared_ptr<engine::Sprite> newnessImage, noNewnessImage;
    engine::Ref<engine::Image> missionBgnImg, questBgnImg, titanBgnImg, specialQuestBgnImg;
    std::shared_ptr<engine::Sprite> noNewnessPopUp, newnessPopUp;
    std::shared_ptr<engine::Sprite> noNewnessPanel, newnessPanel;
    std::shared_ptr<engine::Sprite> noNewnessSelectedTab, newnessSelectedTab;
    std::shared_ptr<engine::Sprite> noNewnessUnselectedTab, newnessUnselectedTab;
    std::shared_ptr<engine::Sprite> noNewnessEventExtensionPanel, newnessEventExtensionPanel;
    bool ready = false;

protected:
    void Start() override;
    void OnEnable() override;

private:
    using EventType = data::MissionAssigner::EventType;
    using EventFrequency = data::MissionAssigner::EventFrequency;

    // The panel's own shape, which the pages follow on screens wider than
    // k_tallScreenAspect.
    void CheckPanelSize(engine::GameObject* page);
    void updateNewness();
    void updateNewnessMissions(data::ProfileData& profile);
    void updateNewnessQuests(data::ProfileData& profile);
    void updateNewnessTitans(data::ProfileData& profile);
    void updateNewnessSpecialQuests(data::ProfileData& profile);
    void updateNewnessInBackend(EventType eventType, EventFrequency frequency);

    // The steps missions and quests share.
    struct TabbedArea;
    void UpdateTabbedArea(const TabbedArea& area, data::NewnessEvent& flags);
    // The steps titans and special quests share.
    struct PlainArea;
    void UpdatePlainArea(const PlainArea& area, data::NewnessEvent& flags);
    void WireButtons();
};

}  // namespace shell
