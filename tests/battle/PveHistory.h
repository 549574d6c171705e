#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "battle/BattleTestSupport.h"
#include "battle/rules/Bot.h"
#include "battle/rules/GameResolver.h"
#include "json/Json.h"

namespace battle::test {

// A PvE match that no side wins in a dozen moves: the allies hit for 1, the enemy has a
// great deal of life, nobody fills an ultimate. Every random source is scripted, so two
// runs of the same moves record the same steps; a bot picks the moves.
struct PveHistory {
    PveHistory() {
        board::BoardRandom::SetForTests(std::make_unique<board::test::ScriptedRandom>());
        BattleRandom::SetPveForTests(std::make_unique<board::test::ScriptedRandom>());
        const TablesBuilder tables = TablesBuilder()
                                         .Specie("Pyra", ElementType::Fire, UltimateType::SingleAttack, Stats{1, 10000, 99})
                                         .Specie("Tide", ElementType::Water, UltimateType::AreaAttack, Stats{1, 10000, 99})
                                         .Specie("Wall", ElementType::Plant, UltimateType::AreaHeal,
                                                 Stats{1, 1000000, 99, 1, 99});
        PVEMatchData match = Pve({Entry("Pyra"), Entry("Tide")}, {{Entry("Wall")}});
        match.boardToLoad = board::test::ParseBoard(
            {"L S F W P L S", "W P L S F W P", "S F W P L S F", "P L S F W P L", "F F W F S F W"});
        match.ColorBagData = board::test::Bag("WWLFPSLWFPSFLWPS");
        resolver = std::make_unique<GameResolver>(tables.Build());
        EXPECT_TRUE(resolver->Init(match));
        bot = std::make_unique<Bot>(resolver->GetBoardResolver(), resolver->GetCombatResolver().AllyAliens(),
                                    resolver->GetCombatResolver().EnemyAliens(), BotBehaviour::Behaviour1);
        bot->Reseed(5);
    }
    ~PveHistory() {
        board::BoardRandom::ResetForTests();
        BattleRandom::ResetForTests();
    }

    // The bot's next swap or double tap; none when it has only an ultimate or nothing.
    std::optional<std::vector<Vector2Integer>> NextMove() {
        const auto action = bot->getAction();
        if (!action || action->first == BotAction::UltimateAttack) return std::nullopt;
        return action->second;
    }
    void Play(const std::vector<Vector2Integer>& cells) {
        const board::BoardResult result = cells.size() == 1 || cells[0] == cells[1]
                                              ? resolver->GetBoardResolver().CheckSpecialDoubleClick(cells[0], -1)
                                              : resolver->GetBoardResolver().SwapOrbs(cells[0], cells[1], -1);
        EXPECT_TRUE(result.Ok()) << result.message;
    }
    // Plays the bot's moves until the history holds `entries` entries.
    void PlayUntil(std::size_t entries) {
        while (resolver->GetSnapshotManager().GameSnapshots().size() < entries) {
            const auto move = NextMove();
            ASSERT_TRUE(move) << "the bot has no move";
            Play(*move);
        }
    }
    std::string EntryJson(std::size_t index) const {
        return json::Write(*resolver->GetSnapshotManager().GameSnapshots().at(index));
    }

    std::unique_ptr<GameResolver> resolver;
    std::unique_ptr<Bot> bot;
};

} // namespace battle::test
