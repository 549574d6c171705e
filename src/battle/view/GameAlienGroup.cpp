/*
 * Builds one side's row of creatures from snapshot entries, places them and wires their death and
 * focus callbacks back to the row. A reported death raises the count, and when the count reaches
 * the squad size the row announces that its side is down. The creature templates have to be set
 * before Initialize, which otherwise logs an error and returns before placing anything. Entries
 * are refs that can answer null, so the loops check each one before using it.
 */
#include "battle/view/GameAlienGroup.h"

#include <utility>

#include "battle/view/AlienGenerator.h"
#include "battle/view/BattleViewValues.h"
#include "battle/view/GameAlienController.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "logging/Logger.h"

namespace battle {

void GameAlienGroup::Awake() { m_rectTransform = GetGameObject(); }

void GameAlienGroup::SetAlienTemplates(std::shared_ptr<const engine::ObjectTemplate> allyTemplate,
                                       std::shared_ptr<const engine::ObjectTemplate> enemyTemplate) {
    m_allyAlienTemplate = std::move(allyTemplate);
    m_enemyAlienTemplate = std::move(enemyTemplate);
}

// Runs again on a living row when the enemy creatures are reused, so everything below the loading
// step overwrites earlier state instead of adding to it.
void GameAlienGroup::Initialize(const std::vector<AlienSnapshot>& aliens, GameMode mode,
                                std::function<void(GameAlienController&)> onTap) {
    // The enemy squad size comes from the entries and is needed to bring the list to length; the
    // ally size is read from the list once it is built.
    if (m_groupType == battle::GroupType::Enemy) {
        m_squadSize = static_cast<std::int32_t>(aliens.size());
        if (!m_enemyAlienTemplate) {
            logging::Logger::Instance().Error("GameAlienGroup: the enemy row has no creature template");
            return;
        }
        AlienGenerator::InstantiateAlienControllerEnemies(m_gameAlienControllers, *m_enemyAlienTemplate, m_squadSize,
                                                          std::move(onTap));
        // Bounded by both lengths, because the list and the entries are separate and neither may
        // be read past its end.
        for (std::size_t i = 0; i < m_gameAlienControllers.size() && i < aliens.size(); ++i) {
            if (GameAlienController* alien = m_gameAlienControllers[i].Get()) {
                AlienGenerator::LoadGameAlienControllerEnemy(*alien, aliens[i], mode);
            }
        }
    } else {
        if (!m_allyAlienTemplate) {
            logging::Logger::Instance().Error("GameAlienGroup: the ally row has no creature template");
            return;
        }
        AlienGenerator::LoadGameAlienControllerFromResolver(m_gameAlienControllers, *m_allyAlienTemplate, aliens,
                                                            m_groupType, mode);
        m_squadSize = static_cast<std::int32_t>(m_gameAlienControllers.size());
    }

    engine::GameObject& row = GetGameObject();
    // The callbacks hold a ref instead of `this`, so a creature that outlives the row calls into
    // nothing.
    const engine::Ref<GameAlienGroup> self(*this);
    for (std::size_t i = 0; i < m_gameAlienControllers.size(); ++i) {
        GameAlienController* alien = m_gameAlienControllers[i].Get();
        // A missing creature still uses up its index, so the ones after it keep their own slots.
        if (alien == nullptr) continue;
        engine::GameObject& object = alien->GetGameObject();
        object.SetParent(&row, false);
        // Placed in squad order, so the back row's moves to the front of the
        // children put it behind whatever was placed before.
        object.SetAsLastSibling();
        object.SetLocalScale({1.f, 1.f, 1.f});
        alien->SetAlienScale(row, m_squadSize, static_cast<std::int32_t>(i));
        // Assigned, not added: a reused creature would otherwise report one death several times
        // and end the row too early.
        alien->OnAlienDie = [self](GameAlienController& dead) {
            if (GameAlienGroup* group = self.Get()) group->RefreshAlienDeads(dead);
        };
        alien->OnSelectDeselectFocusedAlien = [self](GameAlienController* focused) {
            if (GameAlienGroup* group = self.Get()) group->SelectDeselectFocusedAlien(focused);
        };
    }
    // The row's dead are the ones it is built with: a row rebuilt from the server's
    // snapshot (a PvP repair) keeps no death the screen counted before.
    m_aliensDead = 0;
    for (const auto& entry : m_gameAlienControllers) {
        const GameAlienController* alien = entry.Get();
        if (alien != nullptr && !alien->IsAlive()) ++m_aliensDead;
    }
}

// Positions in this list are not row positions once a creature has died: with the first of three
// dead, index 0 is the creature at row position 1. Use GetAlienPosition for the row's own
// numbering.
std::vector<GameAlienController*> GameAlienGroup::Aliens() const {
    std::vector<GameAlienController*> alive;
    for (const auto& entry : m_gameAlienControllers) {
        if (GameAlienController* alien = entry.Get(); alien != nullptr && alien->IsAlive()) alive.push_back(alien);
    }
    return alive;
}

// The negative check comes before the cast, which would turn -1 into a huge index. A valid
// position can still answer null when its creature is gone.
GameAlienController* GameAlienGroup::GetAlienAtPosition(std::int32_t pos) const {
    if (pos < 0 || pos >= static_cast<std::int32_t>(m_gameAlienControllers.size())) return nullptr;
    return m_gameAlienControllers[static_cast<std::size_t>(pos)].Get();
}

std::int32_t GameAlienGroup::GetAlienPosition(const GameAlienController* alien) const {
    for (std::size_t i = 0; i < m_gameAlienControllers.size(); ++i) {
        // Without the null check, a null argument would match an entry whose creature is gone and
        // return its position.
        if (alien != nullptr && m_gameAlienControllers[i].Get() == alien) return static_cast<std::int32_t>(i);
    }
    return -1;
}

// Unlike Aliens, this includes the dead ones.
std::vector<GameAlienController*> GameAlienGroup::GetAlienControllers(board::ElementType type) const {
    std::vector<GameAlienController*> matching;
    for (const auto& entry : m_gameAlienControllers) {
        if (GameAlienController* alien = entry.Get(); alien != nullptr && alien->AlienType() == type) {
            matching.push_back(alien);
        }
    }
    return matching;
}

void GameAlienGroup::SelectDeselectFocusedAlien(GameAlienController* alien) { SetFocusedAlien(alien); }

void GameAlienGroup::SetFocusedAlien(GameAlienController* alien) {
    // A ref is built from a reference, so null needs the empty ref, which clears the focus.
    m_focusedAlien = alien != nullptr ? engine::Ref<GameAlienController>(*alien) : engine::Ref<GameAlienController>();
}

// Counts calls without looking at which creature died, so it relies on each creature reporting a
// death once. A row of three loaded with one dead starts at 1 and raises the event on the second
// new death.
void GameAlienGroup::RefreshAlienDeads(GameAlienController& alien) {
    (void)alien;
    ++m_aliensDead;
    if (m_aliensDead >= m_squadSize) OnAllAliensDied.Invoke(m_groupType);
}

void GameAlienGroup::ActivateAllAliens() {
    for (const auto& entry : m_gameAlienControllers) {
        if (GameAlienController* alien = entry.Get()) alien->GetGameObject().SetActive(true);
    }
}

// Hides the creatures and zeroes the count without resurrecting them; ResetAlienDeads is the one
// that brings them back to life.
void GameAlienGroup::ResetRoundAliens() {
    for (const auto& entry : m_gameAlienControllers) {
        if (GameAlienController* alien = entry.Get()) alien->GetGameObject().SetActive(false);
    }
    m_aliensDead = 0;
}

// Does not show hidden objects itself; ActivateAllAliens does that.
void GameAlienGroup::ResetAlienDeads() {
    m_aliensDead = 0;
    for (const auto& entry : m_gameAlienControllers) {
        if (GameAlienController* alien = entry.Get()) alien->ResurrectAlien();
    }
}

void GameAlienGroup::StopFanfare() {
    for (const auto& entry : m_gameAlienControllers) {
        if (GameAlienController* alien = entry.Get()) alien->PlayIdleAnimation();
    }
}

void GameAlienGroup::PlayGroupAllyVictory(const std::map<const GameAlienController*, std::string>* sounds) {
    for (GameAlienController* alien : Aliens()) {
        if (sounds != nullptr) {
            // A creature without an entry stays silent but still celebrates below.
            if (const auto sound = sounds->find(alien); sound != sounds->end()) {
                PlayBattleSound("Audio/" + sound->second);
            }
        }
        alien->Victory();
    }
}

// The list is cleared along with the objects, while the squad size and the death count keep their
// values until they are set again.
void GameAlienGroup::DestroyAlienObjects() {
    for (const auto& entry : m_gameAlienControllers) {
        if (GameAlienController* alien = entry.Get()) GetEngine().Destroy(&alien->GetGameObject());
    }
    m_gameAlienControllers.clear();
}

void GameAlienGroup::DeclareAssetFields(shell::AssetFields& fields) {
    BaseComponent::DeclareAssetFields(fields);
    fields.List(m_gameAlienControllers);
    fields.Reference(m_rectTransform);
    fields.Reference(m_focusedAlien);
}

}  // namespace battle
