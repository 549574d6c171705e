/*
 * Builds a playable combat scene for tests: engine, profile, match, resolver, two creature rows, a
 * combat manager and its banner view. The resolver is initialised for real, but its last combat
 * snapshot is then replaced by a hand-built one, which the manager replays. A test constructs the
 * rig, edits Last() if the rows should start differently, calls Build, then writes attacks into
 * Last() and advances frames. The match setup and the player progress are process-wide singletons,
 * so the destructor resets them and two rigs must not be alive together.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "alienview/AlienRig.h"
#include "battle/BattleTestSupport.h"
#include "battle/rules/MatchSetupData.h"
#include "battle/rules/PVECombatResolver.h"
#include "battle/rules/PVPCombatResolver.h"
#include "battle/view/AlienTemplates.h"
#include "battle/view/BattleTemplates.h"
#include "battle/view/PVECombatManager.h"
#include "battle/view/PVECombatView.h"
#include "battle/view/PVPCombatManager.h"
#include "battle/view/UltimateCinematicController.h"
#include "data/PlayerProgressController.h"
#include "data/ProfileData.h"
#include "data/PropsData.h"
#include "engine/tween/IRandomSource.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Label.h"

namespace pvecombat_test {

using battle::AlienSnapshot;
using battle::CombatSnapshot;
using battle::GroupType;

// Every display draw answers the middle of its range.
class MiddleRandom : public engine::IRandomSource {
public:
    float Range(float min, float max) override { return (min + max) / 2.f; }
};

// One hand-built squad entry of the creature rig's species at `position`.
inline AlienSnapshot Entry(GroupType side, std::int32_t position) {
    // The name carries the position, as in "Craby2", so a log line tells which of several
    // creatures of the same species it is about.
    AlienSnapshot entry;
    entry.squadPosition = position;
    entry.alienModel = alienview_test::AlienRig::Model(side);
    entry.alienModel.Name = "Craby" + std::to_string(position);
    return entry;
}

// Positions run from 0 to count - 1 and match the indices in the vector, so an entry can be found
// by its row position. A count of 0 gives an empty squad.
inline std::vector<AlienSnapshot> Squad(GroupType side, int count) {
    std::vector<AlienSnapshot> squad;
    for (int i = 0; i < count; ++i) squad.push_back(Entry(side, i));
    return squad;
}

// One target triple: `damage` on `target`, which is left with `magic`.
inline battle::DefenderDamage Hit(const AlienSnapshot& target, std::int32_t damage, float magic = 0.f) {
    // Copies the whole target entry, so drop data set on it beforehand travels with the attack
    // instead of being looked up in the row.
    battle::DefenderDamage triple;
    triple.Item1 = target;
    triple.Item2.Damage = damage;
    triple.Item3 = magic;
    return triple;
}

inline battle::AlienAttacker Attacker(const AlienSnapshot& attacker, std::vector<battle::DefenderDamage> targets) {
    battle::AlienAttacker entry;
    entry.Attacker = attacker;
    entry.AlienDefenderDamage = std::move(targets);
    return entry;
}

// A combat presentation of either kind on the creature rig, 60 frames a
// second, display draws pinned: the two rows, the projectiles, the round
// banner, and a rules side whose last combat snapshot the test writes by hand
// (`Last()`, then `Build()` lays the rows out from it). The profile owns the
// species at level 10, its second phase; the match has `rounds` enemy rounds.
template <class Manager>
class CombatRig {
public:
    // Chosen at compile time, so the branch calling the PvE manager's two-argument Init is not
    // compiled for the other manager.
    static constexpr bool k_pve = std::is_same_v<Manager, battle::PVECombatManager>;
    static constexpr const char* k_phase2Celebration = "Audio/Craby_Celebration_04_YoungCelebration";

    explicit CombatRig(int rounds = 1, int allies = 3, int enemies = 3) {
        engine::Engine& engine = rig.Engine();
        // Replaced before the rows and the manager are set up, so their random display draws are
        // already pinned.
        engine::TweenManager::Of(engine).SetRandomSource(std::make_unique<MiddleRandom>());
        engine.Resources().RegisterAsset(k_phase2Celebration,
                                         std::make_shared<engine::AudioClip>(k_phase2Celebration, 5.f));
        SetProfile();
        std::vector<battle::RoundData> roundData;
        for (int i = 0; i < rounds; ++i) roundData.push_back({i + 1, {battle::test::Entry("Craby", 10)}});
        battle::MatchSetupData& setup = battle::MatchSetupData::Instance();
        // Clears what an earlier test in the same process may have left in the singleton before
        // the new match is written.
        setup.ResetForTests();
        if constexpr (k_pve) {
            setup.SetNextMatch(battle::GameMode::PVE, std::nullopt, 3, 1, roundData, nullptr);
        } else {
            setup.SetNextMatch(battle::GameMode::PVP, std::nullopt, -1, -1, {}, nullptr);
        }

        history.AddGameSnapshot(std::make_shared<battle::GameSnapshot>());
        const auto tables = std::make_shared<const battle::BattleTables>(
            data::PropsData::Instance().Tables(), k_pve ? battle::GameMode::PVE : battle::GameMode::PVP);
        std::vector<data::AlienData> squad(static_cast<std::size_t>(allies), battle::test::Entry("Craby", 10));
        std::vector<data::AlienData> rivals(static_cast<std::size_t>(enemies), battle::test::Entry("Craby", 10));
        if constexpr (k_pve) {
            resolver = std::make_unique<battle::PVECombatResolver>();
            resolver->Init(history, battle::test::Pve(squad, {rivals}), tavin, tables);
        } else {
            auto pvp = std::make_unique<battle::PVPCombatResolver>();
            pvp->Init(history, battle::test::Pvp(squad, rivals), tavin, tables);
            resolver = std::move(pvp);
        }
        // Throws away the combat snapshot left by the resolver's Init, so the replay sees the two
        // squads below and whatever the test adds, nothing else.
        Last() = CombatSnapshot{};
        Last().player1Aliens = battle::AlienGroupSnapshot{Squad(GroupType::Ally, allies)};
        Last().player2Aliens = battle::AlienGroupSnapshot{Squad(GroupType::Enemy, enemies)};

        allyRow = &rig.Row(GroupType::Ally);
        enemyRow = &rig.Row(GroupType::Enemy);
        allyRow->GetGameObject().UiRect().anchoredPosition = {0.f, -300.f};
        enemyRow->GetGameObject().UiRect().anchoredPosition = {0.f, 300.f};
        engine::GameObject& object = engine.CreateObject("CombatManager");
        manager = &object.AddComponent<Manager>();
        manager->m_allyAliens = *allyRow;
        manager->m_enemyAliens = *enemyRow;
        // Pushed in the order of the element values, so a template's index equals its element's
        // number, 0 to 4.
        for (int element = 0; element < 5; ++element) {
            manager->m_projectileTemplates.push_back(engine.Resources().Load<engine::ObjectTemplate>(
                battle::BattleTemplates::ProjectilePath(static_cast<board::ElementType>(element))));
        }
        view = &battle::PVECombatView::Build(engine);
        manager->m_combatView = *view;
        rig.Frames(1);
    }
    // Both singletons outlive the rig; without the reset the next test would start with this match
    // and profile.
    ~CombatRig() {
        battle::MatchSetupData::Instance().ResetForTests();
        data::PlayerProgressController::Instance().Reset();
    }
    // The row, manager and view pointers lead into this rig's own engine, so a copy would point
    // into another rig's scene.
    CombatRig(const CombatRig&) = delete;
    CombatRig& operator=(const CombatRig&) = delete;

    // A reference to the stored snapshot, so a change made through it is what the manager finds
    // the next time it reads the snapshot.
    CombatSnapshot& Last() { return history.GetLastCombatSnapshot(); }

    // The battle controller's set-up, in its order, from the last combat
    // snapshot; in PvE the manager's own Init(level, showRounds) comes first.
    void Build(std::int32_t level = 3, bool showRounds = true) {
        auto templ = rig.Engine().Resources().Load<engine::ObjectTemplate>(battle::AlienTemplates::k_alienPath);
        // One template serves both sides.
        manager->SetAlienTemplates(templ, templ);
        manager->SetCombatResolver(*resolver);
        if constexpr (k_pve) manager->Init(level, showRounds);
        manager->RegisterOnClickAllyFunction([](battle::GameAlienController&) {});
        manager->RegisterOnClickEnemyFunction([](battle::GameAlienController&) {}, {});
        manager->Init(k_pve ? battle::GameMode::PVE : battle::GameMode::PVP);
    }

    // A bare cinematic card (no images, no animator) whose container the
    // look mirrors; answers the container.
    engine::GameObject& AddCinematic() {
        engine::GameObject& root = rig.Engine().CreateObject("UltimateCinematic");
        auto& cinematic = root.AddComponent<battle::UltimateCinematicController>();
        engine::GameObject& container = root.CreateChild("Container");
        cinematic.m_container = container;
        root.SetActive(false);
        manager->m_ultimateCinematicController = cinematic;
        return container;
    }

    // Dereferences the lookup, so `i` has to be a position present in the row as it is now; a
    // rebuilt row may have fewer.
    battle::GameAlienController& Ally(int i) { return *allyRow->GetAlienAtPosition(i); }
    battle::GameAlienController& Enemy(int i) { return *enemyRow->GetAlienAtPosition(i); }
    double Now() { return rig.Engine().Clock().TimeAsDouble(); }
    // The banner's text while it shows, else empty.
    std::string Banner() const {
        return view->m_banner->ActiveInHierarchy() ? view->m_roundText->Text() : std::string{};
    }

    alienview_test::AlienRig rig;
    // Declared with the Tavin ahead of the resolver that was initialised with them, so both are
    // destroyed after it.
    battle::SnapshotManager history;
    battle::Tavin tavin;
    std::unique_ptr<battle::CombatResolver> resolver;
    // Non-owning, like the manager and view below: the objects belong to the engine inside `rig`,
    // which is declared first and therefore destroyed last.
    battle::GameAlienGroup* allyRow = nullptr;
    battle::GameAlienGroup* enemyRow = nullptr;
    Manager* manager = nullptr;
    battle::PVECombatView* view = nullptr;

private:
    // Places the species in the deck at level 10 and in slot 0 of squad 1, with zero progress.
    static void SetProfile() {
        auto profile = std::make_shared<data::ProfileData>();
        profile->SpeciesDeck.emplace();
        profile->SpeciesProgressDeck.emplace();
        (*profile->SpeciesDeck)["Craby"] = 10;
        (*profile->SpeciesProgressDeck)["Craby"] = data::SpecieProgress{0, 0};
        profile->Squads.emplace();
        (*profile->Squads)[1] = json::OrderedMap<int, std::string>{};
        (*profile->Squads)[1][0] = "Craby";
        data::PlayerProgressController::Instance().SetProfileData(profile);
    }
};

}  // namespace pvecombat_test
