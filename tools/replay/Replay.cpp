/*
 * Plays a match through the battle rules with no display: the file is checked and turned into
 * match data, the random sources are seeded, and the file's moves or those of two bots are applied
 * one by one. An early end takes one of two forms. An error throws the output away, while a
 * "stopped" text keeps the snapshots so far and says why play ended. Match owns the resolver that
 * both bots work on, and its Start has to succeed before any move is played, because that is where
 * the bots are set.
 */
#include "Replay.h"

#include "battle/rules/BattleMath.h"
#include "battle/rules/BattleRandom.h"
#include "battle/rules/Bot.h"
#include "battle/rules/GameResolver.h"
#include "board/rules/BoardRandom.h"

#include <variant>

namespace replay {

namespace {

using battle::GroupType;

GroupType Rival(GroupType side) { return side == GroupType::Ally ? GroupType::Enemy : GroupType::Ally; }

// One match being played: the resolver and a bot for each side. The Ally's is its
// player's own auto-play bot; the Enemy's plays the same rules with the squads swapped.
class Match {
public:
    Match(std::shared_ptr<const data::GameTables> tables) : m_resolver(std::move(tables)) {}

    // Answers an empty text on success. After an error the bots are still null, so the match must
    // not be played.
    std::string Start(const battle::MatchData& match, const ReplayOptions& options) {
        const battle::GameResolverResult result = m_resolver.Init(match);
        if (!result) return result.message;
        battle::CombatResolver& combat = m_resolver.GetCombatResolver();
        // The match data is a variant, and both kinds have a Player1. The visitor returns it by
        // value, and the reference keeps that copy alive to the end of the function.
        const auto& player = std::visit([](const auto& m) { return m.Player1; }, m_resolver.GetMatchData());
        player->Init(m_resolver, battle::BotBehaviour::Behaviour1);
        // Read after the player's Init, so that it is the bot which that call leaves in place.
        m_allyBot = player->AI;
        m_enemyBot = std::make_shared<battle::Bot>(m_resolver.GetBoardResolver(), combat.EnemyAliens(),
                                                   combat.AllyAliens(), battle::BotBehaviour::Behaviour1);
        if (options.seed) {
            m_allyBot->Reseed(*options.seed);
            // The Enemy's bot gets the next seed, so the two do not draw the same numbers: 42
            // gives 42 and 43. The addition wraps because 2147483647 + 1 would overflow a signed
            // integer.
            m_enemyBot->Reseed(battle::WrappingAdd(*options.seed, 1));
        }
        return {};
    }

    GroupType Acting() { return m_resolver.GetTurnResolver().CurrentGroupType(); }
    bool Finished() const { return m_resolver.GameFinished(); }

    // Plays a move of the file; answers an error for one that does not fit the match.
    std::optional<std::string> Play(const MoveForm& move, std::optional<std::string>& stopped) {
        if (move.action == "bot") return PlayBot(stopped);
        // A group in the file counts only for an ultimate; any other move belongs to the side
        // whose turn it is.
        const GroupType side = move.action == "ultimate" && move.group ? *move.group : Acting();
        battle::CombatResolver& combat = m_resolver.GetCombatResolver();
        const std::size_t rivals = combat.GetPlayer(Rival(side)).Size();
        // Checked here because the squad's size is known only in play: against 3 rivals, 0 to 2
        // pass. The sign is tested first, since -1 cast to an unsigned type would look like a huge
        // position.
        if (move.focused >= 0 && static_cast<std::size_t>(move.focused) >= rivals) {
            return "the focus " + std::to_string(move.focused) + " is outside the rival squad of " + std::to_string(rivals);
        }
        if (move.action == "ultimate") {
            const std::size_t squad = combat.GetPlayer(side).Size();
            // The cast relies on CheckMove having refused negative positions before play began.
            if (static_cast<std::size_t>(move.alienPosition) >= squad) {
                return "the creature " + std::to_string(move.alienPosition) + " is outside its squad of " +
                       std::to_string(squad);
            }
            combat.MakeUltimateAttack(side, move.alienPosition, move.focused);
            return std::nullopt;
        }
        board::BoardResolver& board = m_resolver.GetBoardResolver();
        // The cells are read without a test here; RunReplay has put every move of the file through
        // CheckMove by then.
        Settle(*move.orb1 == *move.orb2 ? board.CheckSpecialDoubleClick(*move.orb1, move.focused)
                                        : board.SwapOrbs(*move.orb1, *move.orb2, move.focused),
               stopped);
        return std::nullopt;
    }

    // The acting side's bot moves; a bot with nothing to do stops the play.
    std::optional<std::string> PlayBot(std::optional<std::string>& stopped) {
        const GroupType side = Acting();
        battle::Bot& bot = side == GroupType::Ally ? *m_allyBot : *m_enemyBot;
        const auto action = bot.getAction();
        if (!action) {
            // Not an error: the caller sees the text in "stopped" and still gets the output.
            stopped = "the bot has no action";
            return std::nullopt;
        }
        const auto& cells = action->second;
        switch (action->first) {
        case battle::BotAction::UltimateAttack:
            // For an ultimate, x of the first cell carries the creature's position in its squad,
            // not a board column. The bots' moves go in with focus -1, aimed at nobody.
            m_resolver.GetCombatResolver().MakeUltimateAttack(side, cells[0].x, -1);
            break;
        case battle::BotAction::SpecialBomb: Settle(m_resolver.GetBoardResolver().CheckSpecialDoubleClick(cells[0], -1), stopped); break;
        case battle::BotAction::Movement: Settle(m_resolver.GetBoardResolver().SwapOrbs(cells[0], cells[1], -1), stopped); break;
        }
        return std::nullopt;
    }

    ReplayOutput Output(std::int32_t moves, std::optional<std::string> stopped) {
        ReplayOutput output;
        // The snapshots are copied out, so the output stays valid after the match is destroyed.
        for (const auto& snapshot : m_resolver.GetSnapshotManager().GameSnapshots()) output.snapshots.push_back(*snapshot);
        output.result.gameFinished = Finished();
        output.result.winner = m_resolver.GetSnapshotManager().GetLastGameSnapshot().combatSnapshot.winner;
        output.result.moves = moves;
        output.result.stopped = std::move(stopped);
        output.result.orbesDestroyed = m_resolver.GetBoardResolver().orbesDestroyed;
        return output;
    }

private:
    // A board that can no longer be played (no layout for a reshuffle) ends the play.
    static void Settle(const board::BoardResult& result, std::optional<std::string>& stopped) {
        if (result.Failed()) stopped = "the board cannot go on: " + result.message;
    }

    battle::GameResolver m_resolver;
    // Declared after the resolver, so they are released before it; the Enemy's bot is built from
    // the resolver's board and squads.
    std::shared_ptr<battle::Bot> m_allyBot;
    std::shared_ptr<battle::Bot> m_enemyBot;
};

} // namespace

ReplayRun RunReplay(const ReplayFile& file, const ReplayOptions& options, std::shared_ptr<const data::GameTables> tables) {
    BuiltMatch built = BuildMatch(file);
    if (!built.match) return {std::nullopt, built.error};
    if (!options.botVsBot) {
        // All moves are checked before the first is played, so a malformed last move is reported
        // without playing the others.
        for (std::size_t i = 0; i < file.moves.size(); ++i) {
            if (auto problem = CheckMove(file.moves[i])) return {std::nullopt, "move " + std::to_string(i) + ": " + *problem};
        }
    }
    if (options.seed) {
        // These sources are not part of the match object. They are seeded before it is set up, so
        // that whatever the setup draws follows from the seed too.
        board::BoardRandom::Reseed(*options.seed);
        battle::BattleRandom::ReseedPve(*options.seed);
    }

    Match match(std::move(tables));
    if (std::string error = match.Start(*built.match, options); !error.empty()) return {std::nullopt, error};
    std::int32_t moves = 0;
    std::optional<std::string> stopped;
    if (options.botVsBot) {
        while (!match.Finished() && !stopped) {
            // Tested before a move, and only while there is no winner: with a limit of 1000, a
            // match won by move 1000 still counts as finished.
            if (moves == options.maxBotMoves) {
                stopped = "no winner after " + std::to_string(moves) + " moves";
                break;
            }
            // The returned value can be ignored, as PlayBot answers no error on any path and
            // reports through "stopped".
            match.PlayBot(stopped);
            ++moves;
        }
    } else {
        for (std::size_t i = 0; i < file.moves.size() && !stopped; ++i) {
            // Left-over moves are no error. If the match ends with move 2, counted from 0, the
            // text names move 3 and the count of moves is 3. A match that ends with the file's
            // last move leaves "stopped" empty.
            if (match.Finished()) {
                stopped = "the match ended before move " + std::to_string(i);
                break;
            }
            if (auto problem = match.Play(file.moves[i], stopped)) {
                return {std::nullopt, "move " + std::to_string(i) + ": " + *problem};
            }
            ++moves;
        }
    }
    return {match.Output(moves, std::move(stopped)), {}};
}

} // namespace replay
