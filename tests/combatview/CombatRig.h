#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "alienview/AlienRig.h"
#include "battle/BattleTestSupport.h"
#include "battle/rules/MatchSetupData.h"
#include "battle/rules/PVECombatResolver.h"
#include "battle/rules/PVPCombatResolver.h"
#include "battle/view/AlienTemplates.h"
#include "battle/view/BattleTemplates.h"
#include "battle/view/CombatManager.h"
#include "battle/view/GameAlienController.h"
#include "battle/view/GameAlienGroup.h"
#include "battle/view/UltimateCinematicController.h"
#include "board/view/BoardTemplates.h"
#include "board/view/EffectTemplates.h"
#include "board/view/OrbController.h"
#include "creatureview/CreatureRig.h"
#include "data/PropsData.h"
#include "data/TablesFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/tween/IRandomSource.h"
#include "engine/tween/TweenManager.h"
#include "shell/BackButtonManager.h"
#include "shell/SoundsDictionary.h"
#include "json/Json.h"

namespace combatview_test {

using battle::GroupType;
using board::ElementType;

// Display draws: the scripted values first, then the low end of each range.
class ScriptedDraws final : public engine::IRandomSource {
public:
    explicit ScriptedDraws(std::vector<float> values = {}) : m_values(values.begin(), values.end()) {}
    float Range(float min, float max) override {
        (void)max;
        if (m_values.empty()) return min;
        const float value = m_values.front();
        m_values.pop_front();
        return value;
    }

private:
    std::deque<float> m_values;
};

// The base presentation with the acting side and the winner settable, as a
// specialisation sets them, and every hit's AttackEnd recorded.
class TestCombatManager final : public battle::CombatManager {
public:
    struct Hit {
        bool isUltimate;
        const battle::GameAlienController* target;
        float magic;
    };

    void SetActing(GroupType side) { m_actualPlayer = GetPlayer(side); }
    void ClearActing() { m_actualPlayer.Reset(); }
    void SetWinner(GroupType side) { m_winner = side; }
    void AttackEnd(bool isUltimate, battle::GameAlienController&, battle::GameAlienController& hittedAlien,
                   float currentMagic) override {
        hits.push_back({isUltimate, &hittedAlien, currentMagic});
    }

    std::vector<Hit> hits;
};

// What a rig is built with: the battle kind, the two squads (species of the
// rules' tables that the artwork tables know too, for looks and sounds),
// `Gameplay` values over the artwork tables, and the rules' own tables.
struct RigSetup {
    battle::GameMode mode = battle::GameMode::PVE;
    std::vector<std::string> allies{"Craby"};
    std::vector<std::string> enemies{"Craby"};
    std::vector<std::pair<std::string, float>> gameplay;
    battle::test::TablesBuilder rules =
        battle::test::TablesBuilder()
            .Specie("Craby", ElementType::Fire, battle::UltimateType::AreaAttack, battle::test::Stats{10, 100, 10, 40})
            .Specie("Bug_r", ElementType::Water, battle::UltimateType::SingleAttack,
                    battle::test::Stats{10, 100, 10, 40});
};

// The artwork tables with some `Gameplay` values replaced or added.
inline void LoadGameplay(const std::vector<std::pair<std::string, float>>& values) {
    json::Value tables;
    ASSERT_TRUE(json::Read(battle::testing::TablesWithArtworkSpecies(), tables));
    json::Value gameplay = tables["Gameplay"];
    for (const auto& [key, value] : values) {
        json::Value entry;
        const std::string number = std::to_string(value);
        ASSERT_TRUE(json::Read("{\"Value\":" + number + ",\"Pollo\":" + number + "}", entry));
        gameplay.Set(key, entry);
    }
    const auto loaded =
        data::PropsData::Instance().LoadProps(json::Write(data::testing::With(tables, "Gameplay", gameplay)));
    ASSERT_TRUE(loaded) << loaded.Message();
}

// The two rows built by the combat presentation from the rules' first combat
// snapshot, on the fake 60 fps clock with the display draws pinned: the
// presentation (the base class) with its pools, projectiles and one shaken
// object, the rules of a PvE or PvP match, and a record of every callback
// with the seconds since the origin. Tests hand-build the parts of the last
// combat snapshot that a replay reads.
class CombatRig {
public:
    static constexpr double k_late = 3.0 / 60.0 + 1e-6;

    explicit CombatRig(RigSetup setup = {}) : m_setup(std::move(setup)) {
        LoadGameplay(m_setup.gameplay);
        engine::Engine& engine = Engine();
        board::BoardTemplates::Register(engine.Resources());
        board::EffectTemplates::Register(engine.Resources());
        for (const auto* list : {&shell::SoundsDictionary::COLLECT_ORBS_UP, &shell::SoundsDictionary::NOCOLLECT_ORB,
                                 &shell::SoundsDictionary::ENTER_CINEMATIC}) {
            for (const std::string& path : *list) RegisterClip(path);
        }
        engine::TweenManager::Of(engine).SetRandomSource(std::make_unique<ScriptedDraws>());
        battle::MatchSetupData::Instance().ResetForTests();
        engine.CreateObject("BackButtonManager").AddComponent<shell::BackButtonManager>();

        allies = &m_aliens.Row(GroupType::Ally);
        enemies = &m_aliens.Row(GroupType::Enemy);
        allies->GetGameObject().SetUiRectSize({600.f, 300.f});
        enemies->GetGameObject().UiRect().anchoredPosition = {0.f, 600.f};
        enemies->GetGameObject().SetUiRectSize({600.f, 300.f});
        shaken = &engine.CreateObject("Shaken");
        shaken->SetPosition({1.f, 2.f, 3.f});

        engine::GameObject& object = engine.CreateObject("CombatManager");
        manager = &object.AddComponent<TestCombatManager>();
        manager->m_allyAliens = *allies;
        manager->m_enemyAliens = *enemies;
        manager->m_orbTemplate = engine.Resources().Load<engine::ObjectTemplate>(board::BoardTemplates::k_orbPath);
        manager->m_explosionTemplate =
            engine.Resources().Load<engine::ObjectTemplate>(board::EffectTemplates::k_matchVfxPath);
        for (int element = 0; element < 5; ++element) {
            manager->m_projectileTemplates.push_back(engine.Resources().Load<engine::ObjectTemplate>(
                battle::BattleTemplates::ProjectilePath(static_cast<ElementType>(element))));
        }
        manager->m_elementsToShake.emplace_back(*shaken);
        manager->m_settingsOnOpenClicked = [this] { ++settingsOpened; };
        Record();

        std::vector<data::AlienData> ally;
        for (const std::string& name : m_setup.allies) ally.push_back(battle::test::Entry(name));
        std::vector<data::AlienData> enemy;
        for (const std::string& name : m_setup.enemies) enemy.push_back(battle::test::Entry(name));
        m_history.AddGameSnapshot(std::make_shared<battle::GameSnapshot>());
        if (m_setup.mode == battle::GameMode::PVP) {
            auto pvp = std::make_unique<battle::PVPCombatResolver>();
            pvp->Init(m_history, battle::test::Pvp(ally, enemy), m_tavin, m_setup.rules.Battle(battle::GameMode::PVP));
            pvp->SetAlienTurn(GroupType::Ally, 1);
            m_rules = std::move(pvp);
        } else {
            m_rules = std::make_unique<battle::PVECombatResolver>();
            m_rules->Init(m_history, battle::test::Pve(ally, {enemy}), m_tavin,
                          m_setup.rules.Battle(battle::GameMode::PVE));
        }

        auto creature = engine.Resources().Load<engine::ObjectTemplate>(battle::AlienTemplates::k_alienPath);
        manager->SetAlienTemplates(creature, creature);
        manager->SetCombatResolver(*m_rules);
        manager->RegisterOnClickAllyFunction(
            [this](battle::GameAlienController& alien) { allyTaps.push_back(&alien); });
        manager->RegisterOnClickEnemyFunction(
            [this](battle::GameAlienController& alien) { enemyTaps.push_back(&alien); }, {});
        manager->Init(m_setup.mode);
        manager->SetActing(GroupType::Ally);
        Frames(2);
        ResetClock();
    }
    ~CombatRig() {
        engine::TweenManager::Of(Engine()).SetRandomSource(nullptr);
        battle::MatchSetupData::Instance().ResetForTests();
    }
    CombatRig(const CombatRig&) = delete;
    CombatRig& operator=(const CombatRig&) = delete;

    engine::Engine& Engine() { return m_aliens.Engine(); }
    alienview_test::AlienRig& Aliens() { return m_aliens; }
    void Frames(int count) { m_aliens.Frames(count); }
    void RunFor(double seconds) { m_aliens.RunFor(seconds); }
    // Seconds since the origin.
    double Now() { return Engine().Clock().TimeAsDouble() - m_start; }
    // Sets the origin to now and forgets the callbacks seen so far.
    void ResetClock() {
        m_start = Engine().Clock().TimeAsDouble();
        events.clear();
    }
    // Frames until `condition` holds or `limit` seconds have passed; whether it held.
    bool RunUntil(const std::function<bool()>& condition, double limit = 15.0) {
        const double end = Now() + limit;
        while (!condition()) {
            if (Now() > end) return false;
            Frames(1);
        }
        return true;
    }
    // Frames until `name` has been raised; its time, or -1 after `limit` seconds.
    double RunUntilRaised(const std::string& name, double limit = 15.0) {
        RunUntil([&] { return At(name) >= 0.0; }, limit);
        return At(name);
    }

    battle::CombatResolver& Rules() { return *m_rules; }
    battle::SnapshotManager& History() { return m_history; }
    battle::CombatSnapshot& Last() { return m_history.GetLastCombatSnapshot(); }
    battle::GameAlienController& Ally(int i) { return *allies->GetAlienAtPosition(i); }
    battle::GameAlienController& Enemy(int i) { return *enemies->GetAlienAtPosition(i); }
    // The rules' entry of a creature as its row was built from it.
    battle::AlienSnapshot Entry(GroupType side, int i) {
        const battle::CombatSnapshot& first = m_history.GameSnapshots().front()->combatSnapshot;
        const auto& squad = side == GroupType::Ally ? first.player1Aliens : first.player2Aliens;
        return squad->gameAliens.at(static_cast<std::size_t>(i));
    }
    static battle::DefenderDamage Hit(const battle::AlienSnapshot& target, int damage, float magic = 0.f) {
        battle::DefenderDamage triple;
        triple.Item1 = target;
        triple.Item2.Damage = damage;
        triple.Item3 = magic;
        return triple;
    }
    // One collecting step of the last combat snapshot per entry of `steps`.
    void CollectSteps(const std::vector<std::vector<battle::AlienSnapshot>>& steps) {
        Last().AliensMagicAfterOrbsCollect.clear();
        for (const auto& aliens : steps) Last().AliensMagicAfterOrbsCollect.push_back({aliens});
    }

    // Board orbs of these elements, live for the rig's life.
    std::vector<board::OrbController*> Orbs(const std::vector<ElementType>& elements) {
        std::vector<board::OrbController*> orbs;
        auto source = Engine().Resources().Load<engine::ObjectTemplate>(board::BoardTemplates::k_orbPath);
        for (ElementType element : elements) {
            engine::GameObject& object = Engine().Instantiate(*source);
            object.SetPosition({static_cast<float>(orbs.size()), -3.f, 0.f});
            auto* orb = object.GetComponent<board::OrbController>();
            orb->SetType(element, nullptr, nullptr, board::OrbType::BoardOrb);
            orbs.push_back(orb);
        }
        return orbs;
    }
    // A creature's ultimate ready on screen and in the rules.
    void Ready(GroupType side, int i) {
        (side == GroupType::Ally ? Ally(i) : Enemy(i)).FillUltimate();
        Rules().GetPlayer(side).FocusedAlien(i)->FillUltimate();
    }
    // The scene's ultimate card, hidden until an ultimate shows it.
    battle::UltimateCinematicController& AddCinematic() {
        engine::GameObject& object = Engine().CreateObject("UltimateCinematic");
        auto& cinematic = object.AddComponent<battle::UltimateCinematicController>();
        object.SetActive(false);
        manager->m_ultimateCinematicController = cinematic;
        return cinematic;
    }
    // One cascade step as the battle controller hands it over.
    void Step(const std::vector<board::OrbController*>& orbs, int index) {
        manager->CollectMatchOrbs(orbs, index);
        manager->ExplodeNotCollectedOrbs(orbs, index);
    }

    // The time of the first raise of a callback since the origin, -1 when never.
    double At(const std::string& name) const {
        for (const auto& [what, when] : events) {
            if (what == name) return when;
        }
        return -1.0;
    }
    int Count(const std::string& name) const {
        int count = 0;
        for (const auto& entry : events) count += entry.first == name ? 1 : 0;
        return count;
    }
    // "At" a time: not before it, at most three frames after.
    static ::testing::AssertionResult IsAt(double actual, double expected) {
        if (actual >= expected - 1e-6 && actual <= expected + k_late) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << actual << " s is not at " << expected << " s";
    }

    void RegisterClip(const std::string& path) {
        Engine().Resources().RegisterAsset(path, std::make_shared<engine::AudioClip>(path, 5.f));
    }
    int Playing(const std::string& path) const { return m_aliens.Playing(path); }

    TestCombatManager* manager = nullptr;
    battle::GameAlienGroup* allies = nullptr;
    battle::GameAlienGroup* enemies = nullptr;
    engine::GameObject* shaken = nullptr;
    std::vector<std::pair<std::string, double>> events;
    std::vector<battle::GameAlienController*> allyTaps;
    std::vector<battle::GameAlienController*> enemyTaps;
    // Name and OrbsToDrop of each OnEnemyAlienDie.
    std::vector<std::pair<std::string, int>> enemyDeaths;
    int settingsOpened = 0;

private:
    void Record() {
        const auto note = [this](std::string name) { return [this, name] { events.emplace_back(name, Now()); }; };
        manager->OnAttackEnd.Add(note("OnAttackEnd"));
        manager->OnUltimateAttackEnd.Add(note("OnUltimateAttackEnd"));
        manager->OnAllyStartAttack.Add(note("OnAllyStartAttack"));
        manager->OnOrbsAbsorbed.Add(note("OnOrbsAbsorbed"));
        manager->OnPlayerWin.Add(
            [this](bool won) { events.emplace_back(won ? "OnPlayerWin(true)" : "OnPlayerWin(false)", Now()); });
        manager->OnEnemyAlienDie.Add([this](battle::GameAlienController& alien) {
            events.emplace_back("OnEnemyAlienDie", Now());
            enemyDeaths.emplace_back(alien.AlienName(), alien.OrbsToDrop);
        });
    }

    RigSetup m_setup;
    alienview_test::AlienRig m_aliens;
    battle::SnapshotManager m_history;
    battle::Tavin m_tavin;
    std::unique_ptr<battle::CombatResolver> m_rules;
    double m_start = 0.0;
};

}  // namespace combatview_test
