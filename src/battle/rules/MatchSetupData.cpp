/*
 * Keeps the settings of the next battle in one shared object and turns them into the match
 * description. The two setters store their arguments in members and then call BuildMatchData,
 * which reads those members, so it has to come last. UpdateNextMatch later refreshes only the
 * squad of a PvE match already described.
 */
#include "battle/rules/MatchSetupData.h"

#include "battle/rules/PVPMessage.h"
#include "data/PlayerProgressController.h"

namespace battle {

MatchSetupData& MatchSetupData::Instance() {
    static MatchSetupData instance;
    return instance;
}

void MatchSetupData::SetNextMatch(GameMode mode, std::optional<board::BoardGrid<board::OrbModel>> board,
                                  std::int32_t mission, std::int32_t world, std::vector<RoundData> rounds,
                                  ColorBag colorBag) {
    m_currentGameMode = mode;
    m_currentMission = mission;
    m_currentWorld = world;
    // With mission -1 the rounds passed in are ignored and those of the previous call stay in
    // force, along with their count.
    if (mission != -1) {
        m_rounds = std::move(rounds);
        m_missionRounds = static_cast<std::int32_t>(m_rounds.size());
    }
    // Without a new bag the stored one is used again, in whatever rotation the last match left it.
    // The board layout is different: passing none clears it.
    if (colorBag) m_colorBag = std::move(colorBag);
    m_boardToLoad = std::move(board);
    m_matchData = BuildMatchData();
}

void MatchSetupData::SetNextMatchPVP(std::optional<board::BoardGrid<board::OrbModel>> board,
                                     const PVPMessage& pMessage) {
    GameType = GameType::Normal;
    m_currentGameMode = GameMode::PVP;
    // The players are copied out of the message, so later changes to the message do not reach the
    // match. A side the message lacks becomes a null player.
    m_Ally = pMessage.Ally ? std::make_shared<Player>(*pMessage.Ally) : nullptr;
    m_Enemy = pMessage.Enemy ? std::make_shared<Player>(*pMessage.Enemy) : nullptr;
    m_colorBag = std::make_shared<std::vector<board::ElementType>>(pMessage.cologbag);
    m_firstPlayer = pMessage.currentPlayer;
    m_seed = pMessage.seed;
    m_boardToLoad = std::move(board);
    m_matchData = BuildMatchData();
}

battle::MatchData MatchSetupData::BuildMatchData() const {
    if (m_currentGameMode == GameMode::PVP) {
        return PVPMatchData{m_Ally, m_Enemy, m_firstPlayer, m_colorBag, m_boardToLoad, m_seed};
    }
    auto player = std::make_shared<Player>();
    player->AliensData = data::PlayerProgressController::Instance().CurrentSquadAliens();
    return PVEMatchData{std::move(player), m_rounds, m_colorBag, m_boardToLoad};
}

void MatchSetupData::UpdateNextMatch() {
    if (m_currentGameMode != GameMode::PVE || !m_matchData) return;
    auto* pve = std::get_if<PVEMatchData>(&*m_matchData);
    if (pve == nullptr || !pve->Player1) return;
    // The squad is replaced inside the shared Player, so copies of this match description see it
    // too. Rounds, bag and board stay as they were set.
    pve->Player1->AliensData = data::PlayerProgressController::Instance().CurrentSquadAliens();
}

} // namespace battle
