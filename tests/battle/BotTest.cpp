#include "BattleTestSupport.h"

#include "battle/rules/Bot.h"
#include "battle/rules/GameResolver.h"
#include "board/rules/BoardResolver.h"

namespace battle {
namespace {

using namespace battle::test;
using board::test::ParseBoard;
using board::test::ScriptedRandom;

struct Creature {
    ElementType element;
    int life = 100;
    int total = 100;
    bool ultimateReady = false;
};

GameAlienModel ModelOf(const Creature& creature) {
    GameAlienModel model;
    model.AlienType = creature.element;
    model.CurrentEnergy = creature.life;
    model.TotalEnergy = creature.total;
    model.Alive = creature.life > 0;
    model.UltimateAvailable = creature.ultimateReady;
    return model;
}

// A board as the rules hold it (loaded as a snapshot, so no set-up check reshuffles it)
// and the two squads.
struct BotFixture {
    SnapshotManager history;
    Tavin tavin;
    board::BoardResolver board{history};
    GameAlienGroupResolver own;
    GameAlienGroupResolver enemies;

    BotFixture(std::initializer_list<std::string_view> rows, std::vector<Creature> ownSquad,
               std::vector<Creature> enemySquad = {{ElementType::Fire}}) {
        history.AddGameSnapshot(std::make_shared<GameSnapshot>());
        board::BoardSnapshot snapshot;
        const auto grid = ParseBoard(rows);
        for (int x = 0; x < 7; ++x) {
            for (int y = 0; y < 5; ++y) snapshot.board[x][y] = board::BoardInfo(grid[x][y].orbType, grid[x][y].elementType);
        }
        snapshot.m_orbsBag = {ElementType::Fire};
        EXPECT_TRUE(board.LoadSnapshot(snapshot).Ok());
        Load(own, GroupType::Ally, ownSquad);
        Load(enemies, GroupType::Enemy, enemySquad);
    }

    void Load(GameAlienGroupResolver& group, GroupType side, const std::vector<Creature>& squad) {
        std::vector<AlienSnapshot> snapshots;
        for (std::size_t i = 0; i < squad.size(); ++i) {
            AlienSnapshot entry;
            entry.squadPosition = static_cast<std::int32_t>(i);
            entry.alienModel = ModelOf(squad[i]);
            snapshots.push_back(entry);
        }
        group.LoadAliens(side, snapshots, nullptr, tavin);
    }

    Bot MakeBot(BotBehaviour behaviour, BotConfig config = {}) { return Bot(board, own, enemies, behaviour, config); }
};

// The background of the candidate boards: Fire, Water, Plant and Light by the parity of x
// and y, so no two touching cells (diagonals included) share a colour and nothing links.
// Shadow, the own squad's element, draws the patterns.
const std::vector<Creature> k_ownShadow = {{ElementType::Shadow}};

Bot::Action Swap(Vector2Integer pivot, Vector2Integer hole) { return {BotAction::Movement, {pivot, hole, {0, 0}}}; }

// Fire colour bomb at (1,0), Water bombs at (5,0) and (2,3), a cross at (4,4). Water has
// 8 plain orbs and Fire 6, so a Water bomb comes first; of the two, the smaller x.
TEST(Bot, AReadyLivingUltimateComesFirstThenTheSpecialByCount) {
    const std::initializer_list<std::string_view> rows = {"L S F W P+ L S", "W P W* S F W P", "S F W P L S W",
                                                          "P L S F W P L", "F F* W F S W* W"};
    BotFixture f(rows, {{ElementType::Fire, 0, 100, true}, {ElementType::Water, 50, 100, true}, {ElementType::Plant}});
    Bot bot = f.MakeBot(BotBehaviour::Behaviour2);
    // The dead creature's ready ultimate is skipped.
    EXPECT_EQ(bot.getAction(), (Bot::Action{BotAction::UltimateAttack, {{1, 0}}}));

    BotFixture bombs(rows, {{ElementType::Plant}});
    EXPECT_EQ(bombs.MakeBot(BotBehaviour::Behaviour2).getAction(), (Bot::Action{BotAction::SpecialBomb, {{2, 3}}}));
}

struct SpecialCase {
    const char* name;
    std::initializer_list<std::string_view> rows;
    std::optional<Vector2Integer> expected;
};

TEST(Bot, TheSpecialSearch) {
    const SpecialCase cases[] = {
        {"SameElementSmallerXThenY",
         {"L S F W* P L S", "W P L S F W P", "S F W P L S F", "P L S F W P L", "F W P W* S F W"},
         Vector2Integer{3, 0}},
        {"ABombBeatsACross",
         {"L S F W P L S", "W P+ L S F W P", "S F W P L S F", "P L S F W P L", "F W P L S F S*"},
         Vector2Integer{6, 0}},
        {"TheFirstCrossInScanOrder",
         {"L S F W P L S", "W P L S F+ W P", "S F W P L S F", "P L S+ F W P L", "F W P L S F W"},
         Vector2Integer{2, 1}},
        {"RowAndColumnSpecialsAreOrbs",
         {"L S F W P L S", "W P- L S F W P", "S F W P L S F", "P L S| F W P L", "F W P L S F W"}, std::nullopt},
    };
    for (const SpecialCase& c : cases) {
        BotFixture f(c.rows, {{ElementType::Plant}});
        EXPECT_EQ(f.MakeBot(BotBehaviour::Behaviour2).FindSpecial(), c.expected) << c.name;
    }
}

TEST(Bot, TheCandidateExamples) {
    // S o S on row 2 with an S above the middle: [above the middle, the middle].
    BotFixture above({"F W F W F W F", "P L P S P L P", "F W S W S W F", "P L P L P L P", "F W F W F W F"}, k_ownShadow);
    EXPECT_EQ(above.MakeBot(BotBehaviour::Behaviour2).GetPossibleSwapPositions(),
              (std::vector<Bot::Candidate>{{Bot::ScalarRepresentation({3, 3}), Bot::ScalarRepresentation({3, 2})}}));
    // A pair S S with a third S two cells to its left: [that S, the cell between].
    BotFixture pair({"F W F W F W F", "P L P L P L P", "F W F W F W F", "P S P S S L P", "F W F W F W F"}, k_ownShadow);
    EXPECT_EQ(pair.MakeBot(BotBehaviour::Behaviour2).GetPossibleSwapPositions(),
              (std::vector<Bot::Candidate>{{Bot::ScalarRepresentation({1, 1}), Bot::ScalarRepresentation({2, 1})}}));
}

// Three candidates in search order: row 0 (S . S S: run 2, score 2 + 1 = 3), row 4
// (S . S S S: run 3, score 3 + 1 = 4) and column 6 (S . S S upward from (6,0): 2 + 1 = 3).
const std::initializer_list<std::string_view> k_threeCandidates = {
    "S W S S S W F", "P L P L P L S", "F W F W F W S", "P L P L P L P", "S W S S F W S"};

TEST(Bot, TheSwapByBehaviour) {
    BotFixture f(k_threeCandidates, k_ownShadow);
    Bot best = f.MakeBot(BotBehaviour::Behaviour2);
    const std::vector<Bot::Candidate> candidates = best.GetPossibleSwapPositions();
    ASSERT_EQ(candidates.size(), 3u);
    std::vector<int> scores;
    for (const Bot::Candidate& candidate : candidates) scores.push_back(best.GetPotentialDamage(candidate));
    EXPECT_EQ(scores, (std::vector<int>{3, 4, 3}));

    EXPECT_EQ(best.getAction(), Swap({0, 4}, {1, 4}));                          // the first of the highest
    EXPECT_EQ(f.MakeBot(BotBehaviour::Behaviour3).getAction(), Swap({6, 0}, {6, 1})); // the last of the lowest
    Bot random = f.MakeBot(BotBehaviour::Behaviour1);
    random.SetRandomForTests(std::make_unique<ScriptedRandom>(std::deque<int>{2, 0}));
    EXPECT_EQ(random.getAction(), Swap({6, 0}, {6, 1}));
    EXPECT_EQ(random.getAction(), Swap({0, 0}, {1, 0}));
    EXPECT_EQ(best.swaps, 1);
    EXPECT_EQ(best.orbsPerSwap, 4);
}

// A swap scores for the pivot's colour moved into the hole and for the hole's colour moved
// into the pivot, each only when a creature of the own squad (alive or not) has it.
TEST(Bot, AScoreCountsOnlyTheOwnSquadsColours) {
    const Bot::Candidate rowFour = {Bot::ScalarRepresentation({0, 4}), Bot::ScalarRepresentation({1, 4})};
    // The Shadow moved into (1,4) would line up four, but no own creature is Shadow; the
    // Water of (1,4) moved into (0,4) is not theirs either.
    BotFixture other(k_threeCandidates, {{ElementType::Fire}});
    EXPECT_EQ(other.MakeBot(BotBehaviour::Behaviour2).GetPotentialDamage(rowFour), 0);
    // A dead creature's element still counts.
    BotFixture dead(k_threeCandidates, {{ElementType::Fire}, {ElementType::Shadow, 0}});
    EXPECT_EQ(dead.MakeBot(BotBehaviour::Behaviour2).GetPotentialDamage(rowFour), 4);
}

TEST(Bot, TheFocusTarget) {
    struct FocusCase {
        const char* name;
        BotConfig config;
        std::vector<Creature> enemies;
        std::optional<std::int32_t> expected;
    };
    BotConfig threshold;
    threshold.FocusOnWeakest = false;
    BotConfig none = threshold;
    none.FocusThreshold = 0.0f;
    const FocusCase cases[] = {
        {"WeakestTiesGoEarlier", {}, {{ElementType::Fire, 80}, {ElementType::Fire, 30}, {ElementType::Fire, 30}}, 1},
        {"WeakestSkipsTheDead", {}, {{ElementType::Fire, 0}, {ElementType::Fire, 60}}, 1},
        {"BelowTheThreshold", threshold, {{ElementType::Fire, 50}, {ElementType::Fire, 9}, {ElementType::Fire, 5}}, 1},
        {"NobodyBelowTheThreshold", threshold, {{ElementType::Fire, 10}, {ElementType::Fire, 0}}, std::nullopt},
        {"NoThreshold", none, {{ElementType::Fire, 1}}, std::nullopt},
    };
    for (const FocusCase& c : cases) {
        BotFixture f(k_threeCandidates, k_ownShadow, c.enemies);
        Bot bot = f.MakeBot(BotBehaviour::Behaviour2, c.config);
        EXPECT_EQ(bot.FocusTarget(), c.expected) << c.name;
        const auto action = bot.getAction();
        ASSERT_TRUE(action) << c.name;
        EXPECT_EQ(action->second.size(), c.expected ? 3u : 2u) << c.name;
    }
}

// Mended: with no ultimate, no special and no candidate the bot answers no action.
TEST(Bot, NothingToDoIsNoAction) {
    BotFixture f(board::test::k_stripes, {{ElementType::Fire}});
    Bot bot = f.MakeBot(BotBehaviour::Behaviour1);
    EXPECT_FALSE(bot.getAction());
    EXPECT_FALSE(Bot(std::nullopt).getAction()); // built from a configuration alone
}

TEST(Bot, TheResolversBotPlaysTheAllySquad) {
    BattleRandom::ResetForTests();
    const TablesBuilder tables = TablesBuilder()
                                     .Specie("Moss", ElementType::Plant, UltimateType::AreaAttack, Stats{1, 100})
                                     .Specie("Drop", ElementType::Water, UltimateType::AreaAttack, Stats{1, 100});
    GameResolver resolver(tables.Build());
    ASSERT_TRUE(resolver.Init(Pvp({Entry("Moss")}, {Entry("Drop")}, "B")));
    resolver.GetCombatResolver().EnemyAliens().AllAliens()[0]->FillUltimate();
    Bot bot(resolver, BotBehaviour::Behaviour2);
    EXPECT_EQ(bot.MAliens(), &resolver.GetCombatResolver().AllyAliens());
    const auto action = bot.getAction();
    ASSERT_TRUE(action);
    EXPECT_NE(action->first, BotAction::UltimateAttack); // the Enemy's ready ultimate is not its own
    board::BoardRandom::ResetForTests();
}

} // namespace
} // namespace battle
