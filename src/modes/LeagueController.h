#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/GameTableRecords.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "json/OrderedMap.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class ObjectTemplate;
class Slider;
class SpriteAtlas;
class Sprite;
}  // namespace engine

namespace modes {

// The league panel of the PvP lobby: the trophies against the next league's goal,
// the win streak out of 3, the multiplier, the medals and names of the current and
// the next league, and the progress bar with one marker per milestone of the
// current league (claimed or not). While the lobby is the active scene it claims
// each reached, unclaimed milestone chest in turn ("OpenPvpChest") and shows its
// loot. The type-wide lookups over the game tables' leagues (in the tables' order)
// are shared with the PvP result screen.
class LeagueController : public engine::Component {
public:
    using Leagues = json::OrderedMap<std::string, data::LeaguesInfo>;

    static constexpr const char* k_openChestCommand = "OpenPvpChest";
    // From this many trophies on no next-league medal shows.
    static constexpr int k_noNextMedalFrom = 8000;
    // The next medal is the league whose goal is this far above the current one.
    static constexpr int k_nextMedalStep = 2000;
    static constexpr int k_streakLength = 3;

    // The forms without a table read the loaded game tables (no league before
    // they are loaded).
    //
    // The league with the greatest goal not above `trophies` (the first of equal
    // goals); the table's first league when none qualifies; an empty league when
    // the table has none.
    static data::LeaguesInfo getCurrentLeague(int trophies);
    static data::LeaguesInfo getCurrentLeague(const Leagues& leagues, int trophies);
    // Among the leagues whose goal is above the current one's, the smallest (the
    // first of equal goals); the current league itself at the top.
    static data::LeaguesInfo getNextLeague(int trophies);
    static data::LeaguesInfo getNextLeague(const Leagues& leagues, int trophies);
    // The first league whose goal is `goal`; "Unknown" when none is.
    static std::string getLeagueName(int goal);
    static std::string getLeagueName(const Leagues& leagues, int goal);

    // The developer cheat match's switches, shared with the lobby; nothing in the
    // game sets CheatMatch or CheatMatchAction.
    static inline bool CheatMatch = false;
    static inline bool CheatMatchEnded = false;
    static inline std::string CheatMatchAction;

    // The medal of a league name ("ICON_Medal_Wood" ... "ICON_Medal_Diamond" for
    // "Platinum"); none for any other name or without an atlas.
    std::shared_ptr<engine::Sprite> getLeagueColor(const std::string& name) const;
    void hidePvpForUnderFourLevelPlayers();
    // One marker per milestone of `leagueName` in the profile's ClaimedRewards, at its
    // share of `leagueTotalProgress` (the league's span of trophies) along the bar.
    // With a span of 0 (the top league) every marker stands at the bar's end.
    void createMilestones(const std::string& leagueName, const data::LeaguesInfo& league, int leagueTotalProgress);
    engine::Routine claimRewardsWhenBattleLoaded(int trophies);
    engine::Routine checkUnclaimedRewards(int trophies);
    engine::Routine openPvpChestClient(std::string league, int reward);
#if KARVO_DEVTOOLS
    // The developer cheat poll: "/mm/userStatus" with "cheatMatch" "True".
    void CheckStatus();
#endif

    const std::vector<engine::Ref<engine::GameObject>>& Milestones() const { return existingMilestonesList; }
    // A chest is being claimed (from the command until its popup has closed).
    bool Claiming() const { return m_claiming; }

    engine::Ref<engine::Slider> progressSlider;
    engine::Ref<engine::Slider> streakSlider;
    engine::Ref<engine::GameObject> trophiesText, winStreakText, multiplierText;
    std::shared_ptr<engine::SpriteAtlas> medalAtlas;
    engine::Ref<engine::Image> medal, nextLeagueMedal;
    engine::Ref<engine::GameObject> leagueText;
    engine::Ref<engine::Label> nextLeagueText;
    engine::Ref<engine::GameObject> joinBattleButton;
    engine::Ref<engine::Label> currentRankTxt;
    engine::Ref<engine::GameObject> top, bottom, win_streak;
    // The chest popup (an economy::LootBoxPopupManager), made under `parent` per chest.
    std::shared_ptr<engine::ObjectTemplate> rewardChest;
    engine::Ref<engine::GameObject> parent;
    engine::Ref<engine::Button> cheatWin, cheatLoose, playPvpBtn, playOnlyHumansBtn;
    engine::Ref<engine::GameObject> barInitPos, barEndPos;
    std::shared_ptr<engine::ObjectTemplate> openReward, closeReward;
    engine::Ref<engine::GameObject> milestoneParent;
    float barDistanceFloat = 0.f;
    std::vector<engine::Ref<engine::GameObject>> existingMilestonesList;
    bool foundCheatingMatch = false;

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    void HideCheatButtons();
    void OnChestReply(bool error, const std::string& reply);

    // The "continue" flag of the chest claiming.
    bool m_continue = false;
    bool m_claiming = false;
};

}  // namespace modes
