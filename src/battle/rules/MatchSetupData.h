#pragma once

#include "battle/rules/GameMode.h"
#include "battle/rules/MatchData.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace battle {

struct PVPMessage;

// The description of the next match, kept across the scene change: the screen that
// starts a match writes it, the battle reads MatchData once when it starts, and the
// end-of-level screens read the level fields afterwards. Never cleared: every member keeps
// its value until the next write.
class MatchSetupData {
public:
    static MatchSetupData& Instance();

    // A match against the computer. With mission -1 (the developer PvP start, which passes
    // mode PVP and no rounds or bag) the rounds of the previous match stay; without a bag
    // the previous bag stays. Reads the current squad from the profile holder for a PvE
    // description (throws data::ProfileError without a profile).
    void SetNextMatch(GameMode mode, std::optional<board::BoardGrid<board::OrbModel>> board, std::int32_t mission,
                      std::int32_t world, std::vector<RoundData> rounds, ColorBag colorBag);
    // A PvP match from the server's "Game Ready".
    void SetNextMatchPVP(std::optional<board::BoardGrid<board::OrbModel>> board, const PVPMessage& pMessage);
    // Gives the stored PvE description the current squad (its player is shared, so the
    // description sees the change); nothing in PvP.
    void UpdateNextMatch();

    const std::optional<battle::MatchData>& MatchData() const { return m_matchData; }
    std::int32_t CurrentMission() const { return m_currentMission; }
    std::int32_t CurrentWorld() const { return m_currentWorld; }
    std::int32_t MissionRounds() const { return m_missionRounds; }
    GameMode CurrentGameMode() const { return m_currentGameMode; }
    const std::vector<RoundData>& Rounds() const { return m_rounds; }
    const ColorBag& ColorBagData() const { return m_colorBag; }

    std::int32_t LevelLives = 0;
    battle::GameType GameType = GameType::Normal;
    std::string GameID;

    // Tests: back to the state of a fresh run.
    void ResetForTests() { *this = MatchSetupData{}; }

private:
    MatchSetupData() = default;
    battle::MatchData BuildMatchData() const;

    std::optional<battle::MatchData> m_matchData;
    std::int32_t m_currentMission = 0;
    std::int32_t m_currentWorld = 0;
    std::int32_t m_missionRounds = 0;
    std::vector<RoundData> m_rounds;
    GameMode m_currentGameMode = GameMode::PVE;
    ColorBag m_colorBag;
    std::optional<board::BoardGrid<board::OrbModel>> m_boardToLoad;
    std::shared_ptr<Player> m_Ally;
    std::shared_ptr<Player> m_Enemy;
    std::string m_firstPlayer;
    std::int32_t m_seed = 0;
};

} // namespace battle
