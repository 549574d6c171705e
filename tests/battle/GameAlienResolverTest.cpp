/*
 * Follows one creature from its construction out of the game tables through damage, healing, magic
 * and the enemy cooldown, then a whole squad. The construction tests load by species name and
 * level, with optional stat overrides and bonus coins; the behaviour tests skip the tables and
 * load a hand-made model, so that life, magic and mana are exact. The squad test ties both
 * together: start damage, the death counter and the all-or-nothing replacement of a squad.
 */
#include "BattleTestSupport.h"

#include "battle/rules/BattleError.h"
#include "battle/rules/GameAlienResolver.h"
#include "logging/Logger.h"

namespace battle {
namespace {

using namespace battle::test;

struct StageCase {
    int level;
    const char* stage;
};

// Stages from levels 0, 10 and 20, compared with the 0-based level itself: at 9 the
// catalogue would already give the second stage, the battle does not.
TEST(GameAlienResolver, TheStageComparesTheLevelWithLevelEvolveItself) {
    const auto tables = TablesBuilder()
                            .Specie("Cindrel", ElementType::Fire, UltimateType::AreaAttack, Stats{},
                                    {{"Cindrake", 10}, {"Cindrax", 20}})
                            .Battle();
    // The levels sit on both sides of each threshold: 9 and 10 around the second stage, 19 just
    // below the third, and 25 beyond it, where the last stage stays in force.
    for (const StageCase c : {StageCase{0, "Cindrel"}, StageCase{9, "Cindrel"}, StageCase{10, "Cindrake"},
                              StageCase{19, "Cindrake"}, StageCase{25, "Cindrax"}}) {
        EXPECT_EQ(GameAlienResolver::GetAlienConfig("Cindrel", c.level, *tables).Name, c.stage) << c.level;
    }
}

TEST(GameAlienResolver, AnUnknownOrDoubledSpeciesOrAMissingLevelCannotStart) {
    const auto tables = TablesBuilder()
                            .Specie("Twin", ElementType::Fire, UltimateType::AreaAttack)
                            .Specie("Twin", ElementType::Water, UltimateType::AreaAttack)
                            .Specie("Solo", ElementType::Fire, UltimateType::AreaAttack)
                            .Battle();
    Tavin tavin;
    GameAlienResolver alien(tavin);
    EXPECT_THROW(GameAlienResolver::GetAlienConfig("Nobody", 0, *tables), BattleError);
    EXPECT_THROW(GameAlienResolver::GetAlienConfig("Twin", 0, *tables), BattleError);
    // Solo is known and appears once, so it is the level 31 that is refused here, not the species.
    EXPECT_THROW(alien.LoadGameAlienController("Solo", 31, 0, 0.0f, GroupType::Ally, std::nullopt, 0, false, *tables),
                 BattleError);
}

// The first four fields go into the load, the last three are expected in the model. The expected
// total also serves for the current energy, since a creature starts at full life.
struct BuildCase {
    const char* name;
    int coins;
    bool isPve;
    GameAlienResolver::Stats stats;
    int totalEnergy;
    int attack;
    float mana;
};

// Base life 1000, attack 55, Mana 8, EnemyMana 12; bonus row 3 has Energy 7.5 and Attack
// 20. Extras use the Energy percentage for both: ceiling(7.5 x 1000 / 100) = 75 and
// ceiling(7.5 x 55 / 100) = ceiling(4.125) = 5.
TEST(GameAlienResolver, BuildsTheModelFromTheGameData) {
    const auto tables = TablesBuilder()
                            .Specie("Cindrel", ElementType::Fire, UltimateType::SingleHeal,
                                    Stats{55, 1000, 8, 140, 12})
                            .BonusRow(3, 7.5f, 20.0f)
                            .Battle();
    using StatsMap = json::OrderedMap<std::string, std::string>;
    // Every case loads on the Enemy side, so Plain keeping Mana 8 shows that the PvE flag, not the
    // side, selects EnemyMana. An override replaces the base before the bonus is worked out:
    // Energy 2000 gives ceiling(7.5 x 2000 / 100) = 150, so 2150, while Attack stays 55 + 5 = 60.
    // The unknown name Speed is ignored, even with a value that is no number.
    const BuildCase cases[] = {
        {"Plain", 0, false, std::nullopt, 1000, 55, 8.0f},
        {"EnemyOfAPveBattleUsesEnemyMana", 0, true, std::nullopt, 1000, 55, 12.0f},
        {"BonusCoins", 3, false, std::nullopt, 1075, 60, 8.0f},
        {"OverridesNamedStatsOnly", 0, false, StatsMap{{"Attack", "70"}, {"Mana", "5"}, {"Speed", "x"}}, 1000, 70, 5.0f},
        {"OverridesBeforeTheBonus", 3, false, StatsMap{{"Energy", "2000"}}, 2150, 60, 8.0f},
    };
    for (const BuildCase& c : cases) {
        Tavin tavin;
        GameAlienResolver alien(tavin);
        alien.LoadGameAlienController("Cindrel", 4, 2, 1.5f, GroupType::Enemy, c.stats, c.coins, c.isPve, *tables);
        const GameAlienModel& model = alien.GetGameAlienModel();
        EXPECT_EQ(model.TotalEnergy, c.totalEnergy) << c.name;
        EXPECT_EQ(model.CurrentEnergy, c.totalEnergy) << c.name;
        EXPECT_EQ(model.Attack, c.attack) << c.name;
        EXPECT_EQ(model.Mana, c.mana) << c.name;
        EXPECT_EQ(model.UltimatePower, 140) << c.name;
        EXPECT_EQ(model.Level, 4) << c.name;
        EXPECT_EQ(model.PVECooldown, 2) << c.name;
        // The running cooldown starts full, so an enemy with a cooldown above 1 does not attack in
        // its first phase.
        EXPECT_EQ(model.PVECurrentCooldown, 2) << c.name;
        EXPECT_EQ(model.Cabronity, 1.5f) << c.name;
        EXPECT_EQ(model.UltimateType, UltimateType::SingleHeal) << c.name;
        EXPECT_EQ(model.Stars, 2) << c.name;
        EXPECT_TRUE(model.Alive) << c.name;
        EXPECT_FALSE(model.UltimateAvailable) << c.name;
        EXPECT_NE(alien.Ultimate(), nullptr) << c.name;
    }
}

TEST(GameAlienResolver, TheExtrasAreLoggedAndAMissingBonusRowOrBadStatIsAnError) {
    const auto tables =
        TablesBuilder().Specie("Cindrel", ElementType::Fire, UltimateType::AreaAttack, Stats{55, 1000}).BonusRow(3, 7.5f, 20.0f).Battle();
    Tavin tavin;
    GameAlienResolver alien(tavin);
    {
        // The capture is limited to this block, and the list is compared whole, so an additional
        // line logged during the load would fail the test too.
        logging::ScopedLogCapture log;
        alien.LoadGameAlienController("Cindrel", 0, 0, 0.0f, GroupType::Ally, std::nullopt, 3, false, *tables);
        // Attack Extra is 5 because the Energy percentage is used; the row's own Attack value of
        // 20 would give 20 x 55 / 100 = 11.
        EXPECT_EQ(log.Texts(), (std::vector<std::string>{"    Energy Extra: 75", "    Attack Extra: 5"}));
    }
    // Only bonus row 3 exists, so 4 coins find no row and the load throws instead of going on
    // without a bonus.
    EXPECT_THROW(alien.LoadGameAlienController("Cindrel", 0, 0, 0.0f, GroupType::Ally, std::nullopt, 4, false, *tables),
                 BattleError);
    // Attack must be a whole number: 12.5 is refused, not cut to 12.
    EXPECT_THROW(alien.LoadGameAlienController("Cindrel", 0, 0, 0.0f, GroupType::Ally,
                                               json::OrderedMap<std::string, std::string>{{"Attack", "12.5"}}, 0, false,
                                               *tables),
                 BattleError);
}

// A living creature at full life, whose total is therefore also the cap for healing. The magic is
// taken as given, and readiness is not derived from it here.
GameAlienModel Model(int life, float magic, float mana) {
    GameAlienModel model;
    model.Alive = true;
    model.TotalEnergy = model.CurrentEnergy = life;
    model.CurrentMagic = magic;
    model.Mana = mana;
    return model;
}

// Life runs 100, 100 (heal capped), 40, 60, 0, -10. Reaching exactly 0 already counts as death,
// and the callback must fire on that hit alone, although a later hit takes more life.
TEST(GameAlienResolver, DiesOnceAndHealsWithoutReviving) {
    Tavin tavin;
    GameAlienResolver alien(tavin);
    alien.LoadGameAlienController(Model(100, 0.0f, 10.0f));
    int deaths = 0;
    alien.OnAlienDie = [&](GameAlienResolver&) { ++deaths; };
    alien.HealAlien(30);
    EXPECT_EQ(alien.GetGameAlienModel().CurrentEnergy, 100); // capped at full life
    alien.ReceiveDamage(60);
    alien.HealAlien(20);
    EXPECT_EQ(alien.GetGameAlienModel().CurrentEnergy, 60);
    alien.ReceiveDamage(60);
    EXPECT_FALSE(alien.IsAlive());
    EXPECT_EQ(alien.GetGameAlienModel().CurrentEnergy, 0);
    alien.ReceiveDamage(10); // keeps losing life, dies only once
    EXPECT_EQ(alien.GetGameAlienModel().CurrentEnergy, -10);
    alien.HealAlien(50);
    EXPECT_FALSE(alien.IsAlive());
    EXPECT_EQ(deaths, 1);
}

TEST(GameAlienResolver, MagicFromOrbsAndFromHits) {
    Tavin tavin;
    GameAlienResolver alien(tavin);
    alien.LoadGameAlienController(Model(100, 9.0f, 10.0f));
    alien.CollectOrb(3); // 12, capped at 10
    EXPECT_EQ(alien.CurrentMagic(), 10.0f);
    EXPECT_TRUE(alien.UltimateAvailable());
    alien.UseUltimate();
    // Using the ultimate empties the magic and clears the readiness together, so it has to be
    // charged again from zero.
    EXPECT_EQ(alien.CurrentMagic(), 0.0f);
    EXPECT_FALSE(alien.UltimateAvailable());

    GameAlienResolver enemy(tavin);
    enemy.LoadGameAlienController(Model(100, 7.0f, 10.0f));
    enemy.PVEAbsorbOrbs(2.5f); // 9.5: below the mana
    EXPECT_EQ(enemy.CurrentMagic(), 9.5f);
    EXPECT_FALSE(enemy.IsUsingHisUltimate);
    enemy.GetGameAlienModel().CurrentMagic = 7.0f;
    enemy.PVEAbsorbOrbs(4.5f); // 11.5: fills it
    EXPECT_EQ(enemy.CurrentMagic(), 10.0f);
    EXPECT_TRUE(enemy.IsUsingHisUltimate);
    EXPECT_TRUE(enemy.UltimateAvailable());
    // Lowering the magic by hand leaves the IsUsingHisUltimate flag set. With room for 3 more, an
    // unchanged 7 proves that the flag blocks the hit, not the cap at 10.
    enemy.GetGameAlienModel().CurrentMagic = 7.0f;
    enemy.PVEAbsorbOrbs(4.5f); // a second hit before the ultimate is used: dropped whole
    EXPECT_EQ(enemy.CurrentMagic(), 7.0f);

    GameAlienResolver dead(tavin);
    dead.LoadGameAlienController(Model(100, 7.0f, 10.0f));
    dead.ReceiveDamage(100);
    // The same 4.5 that filled the living enemy from 7 does nothing for a dead one, so it cannot
    // become ready.
    dead.PVEAbsorbOrbs(4.5f);
    EXPECT_EQ(dead.CurrentMagic(), 7.0f);
    EXPECT_FALSE(dead.UltimateAvailable());
}

TEST(GameAlienResolver, TheEnemyCooldownCountsEnemyPhases) {
    struct CooldownCase {
        int every;
        std::vector<bool> attacks; // phases 1 to 6
    };
    // A cooldown of 2 attacks in phases 2, 4 and 6, and 1 attacks in each phase. Zero means no
    // attack at all, not an attack without waiting.
    for (const CooldownCase& c : {CooldownCase{2, {false, true, false, true, false, true}},
                                  CooldownCase{1, {true, true, true, true, true, true}},
                                  CooldownCase{0, {false, false, false, false, false, false}}}) {
        Tavin tavin;
        GameAlienResolver enemy(tavin);
        GameAlienModel model = Model(100, 0.0f, 10.0f);
        // Both fields are set because a ready-made model is loaded here, without the table load
        // that fills the running cooldown from the configured one.
        model.PVECooldown = model.PVECurrentCooldown = c.every;
        enemy.LoadGameAlienController(model);
        std::vector<bool> attacks;
        for (int phase = 0; phase < 6; ++phase) attacks.push_back(enemy.PVEAttack());
        EXPECT_EQ(attacks, c.attacks) << "every " << c.every;
    }
}

TEST(GameAlienGroupResolver, LoadsASquadWithStartDamageBeforeTheDeathCounter) {
    const auto tables = TablesBuilder().Specie("Moss", ElementType::Plant, UltimateType::AreaHeal, Stats{10, 1000}).Battle();
    std::vector<data::AlienData> squad = {Entry("Moss"), Entry("Moss"), Entry("Moss")};
    squad[0].StartDamage = 300;
    squad[1].StartDamage = 1000; // dies while loading: not counted
    squad[2].OrbsToDrop = 4;
    squad[2].DropsAnEgg = true;
    Tavin tavin;
    GameAlienGroupResolver enemies;
    enemies.Initialize(GroupType::Enemy, squad, tavin, true, *tables);
    EXPECT_EQ(enemies.AllAliens()[0]->GetGameAlienModel().CurrentEnergy, 700);
    EXPECT_FALSE(enemies.AllAliens()[1]->IsAlive());
    EXPECT_EQ(enemies.AliensDead(), 0);
    EXPECT_EQ(enemies.AllAliens()[2]->OrbsToDrop, 4);
    EXPECT_TRUE(enemies.AllAliens()[2]->DropsAnEgg);
    EXPECT_EQ(enemies.AllAliens()[2]->squadPosition, 2);
    // Aliens() gives the living creatures only, while AllAliens() keeps the dead in place, so
    // squad positions stay valid as indexes into it.
    EXPECT_EQ(enemies.Aliens().size(), 2u);

    // Takes exactly the 700 left after the start damage. This death happens after loading, so it
    // is the first one counted.
    enemies.AllAliens()[0]->ReceiveDamage(700);
    EXPECT_EQ(enemies.AliensDead(), 1);

    // Positions outside the squad, below 0 or from its size of 3 upward, give null, so a caller
    // has to check before using the result.
    EXPECT_EQ(enemies.FocusedAlien(-1), nullptr);
    EXPECT_EQ(enemies.FocusedAlien(3), nullptr);
    EXPECT_EQ(enemies.FocusedAlien(1), enemies.AllAliens()[1]); // dead, still given

    // An entry that cannot load leaves the squad as it was.
    EXPECT_THROW(enemies.Initialize(GroupType::Enemy, {Entry("Moss"), Entry("Nobody")}, tavin, true, *tables),
                 BattleError);
    // The new list has two entries and the first could load, so a size of 3 shows that the old
    // squad was not replaced piece by piece before the failure.
    EXPECT_EQ(enemies.Size(), 3u);
}

} // namespace
} // namespace battle
