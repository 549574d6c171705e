/*
 * Runs a single creature through a battle: it loads the model, then changes its life, magic and
 * cooldown as hits, heals and orbs arrive. Loading from game data picks the evolution stage, takes
 * the stats of the level, applies the entry's own overrides, builds the model and finally selects
 * the ultimate resolver. Magic rises until it reaches Mana and makes the ultimate available, and
 * UseUltimate empties it again. A death is passed on through the OnAlienDie handler, which a squad
 * sets when it takes the creature in.
 */
#include "battle/rules/GameAlienResolver.h"

#include "battle/rules/BattleError.h"
#include "battle/rules/BattleMath.h"
#include "battle/rules/BattleTables.h"
#include "battle/rules/UltimateBaseResolver.h"

#include <algorithm>
#include <charconv>

namespace battle {

namespace {

// The whole text must be consumed, so "12.5" for an int stat throws because parsing stops at the
// point. The error names both key and text.
template <class Number>
Number ParseStat(const std::string& key, const std::string& text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
        throw BattleError("the stat " + key + " = \"" + text + "\" is not a number");
    }
    return value;
}

// Each key that names a stat replaces it; other keys are ignored.
void OverrideStats(data::StatsInfo& info, const json::OrderedMap<std::string, std::string>& stats) {
    for (const auto& [key, text] : stats) {
        if (key == "Attack") info.Attack = ParseStat<int>(key, text);
        else if (key == "Energy") info.Energy = ParseStat<int>(key, text);
        else if (key == "Mana") info.Mana = ParseStat<int>(key, text);
        else if (key == "UltimatePower") info.UltimatePower = ParseStat<int>(key, text);
        else if (key == "EnemyMana") info.EnemyMana = ParseStat<int>(key, text);
        else if (key == "Offset") info.Offset = ParseStat<float>(key, text);
        else if (key == "Size") info.Size = ParseStat<float>(key, text);
    }
}

} // namespace

GameAlienResolver::GameAlienResolver(Tavin& pTavin) : m_tavin(&pTavin) {}

// Picks the last stage whose LevelEvolve the level has reached. With thresholds 0, 10 and 20,
// level 12 gives the second stage. The first stage is the fallback, and its own threshold is not
// checked.
data::AlienConfig GameAlienResolver::GetAlienConfig(const std::string& specieName, std::int32_t level,
                                                    const BattleTables& tables) {
    const data::Specie& specie = tables.FindSpecie(specieName);
    if (specie.Evolutions.empty()) throw BattleError("the species \"" + specieName + "\" has no stage");
    std::size_t stage = 0;
    for (std::size_t i = 1; i < specie.Evolutions.size(); ++i) {
        // There is no early exit, so if the stages are not in ascending order the last match in
        // the list still wins.
        if (specie.Evolutions[i].LevelEvolve <= level) stage = i;
    }
    return specie.Evolutions[stage];
}

void GameAlienResolver::LoadGameAlienController(const std::string& specieName, std::int32_t level,
                                                std::int32_t every, float cabronity, battle::GroupType groupType,
                                                const Stats& stats, std::int32_t dadudErivi, bool isPve,
                                                const BattleTables& tables) {
    const data::AlienConfig config = GetAlienConfig(specieName, level, tables);
    // The level must have its own entry; a neighbouring level is not used instead.
    const data::StatsInfo* levelStats = config.Stats.FindValue(level);
    if (levelStats == nullptr) {
        throw BattleError("the species \"" + specieName + "\" has no stats at level " + std::to_string(level));
    }
    // Overrides are applied to this copy, so they affect this creature and not the stats they came
    // from.
    data::StatsInfo info = *levelStats;
    if (stats) OverrideStats(info, *stats);
    // Assigned only once the lookups and overrides have succeeded, so a throw up to here leaves
    // the previous model in place.
    m_gameAlienModel = GameAlienModel::FromGameData(config, level, specieName, info, every, cabronity, groupType,
                                                    dadudErivi, isPve, tables);
    // Must come after the model is set, because the resolver is chosen from the model's
    // UltimateType.
    InitializeUltimate();
}

void GameAlienResolver::LoadGameAlienController(const GameAlienModel& model) {
    m_gameAlienModel = model;
    InitializeUltimate();
}

void GameAlienResolver::InitializeUltimate() { m_ultimate = UltimateBaseResolver::ForType(m_gameAlienModel.UltimateType); }

AlienSnapshot GameAlienResolver::GetSnapshot() const {
    return AlienSnapshot{squadPosition, m_gameAlienModel, false, OrbsToDrop, DropsAnEgg};
}

void GameAlienResolver::ReceiveDamage(std::int32_t lifePoints) {
    // Life is not held at 0: a hit of 50 on 20 life leaves -30. A dead creature hit again goes on
    // losing life without a second death report.
    m_gameAlienModel.CurrentEnergy = WrappingSub(m_gameAlienModel.CurrentEnergy, lifePoints);
    if (m_gameAlienModel.CurrentEnergy <= 0 && m_gameAlienModel.Alive) {
        // Cleared before the two callbacks, so they see the creature as dead and a further hit
        // made from inside them cannot report the death twice.
        m_gameAlienModel.Alive = false;
        Deselect();
        if (OnAlienDie) OnAlienDie(*this);
    }
}

// A heal of 30 at 90 of 100 life stops at 100. Alive is not touched, so healing a dead creature
// does not revive it.
void GameAlienResolver::HealAlien(std::int32_t lifePoints) {
    m_gameAlienModel.CurrentEnergy =
        std::min(WrappingAdd(m_gameAlienModel.CurrentEnergy, lifePoints), m_gameAlienModel.TotalEnergy);
}

// With Mana 10 and magic 8, three orbs give 11, which is cut to 10 and makes the ultimate
// available. Adding fewer leaves UltimateAvailable as it was.
void GameAlienResolver::CollectOrb(std::int32_t orbsCount) {
    GameAlienModel& model = m_gameAlienModel;
    model.CurrentMagic += static_cast<float>(orbsCount);
    if (model.CurrentMagic > model.Mana) model.CurrentMagic = model.Mana;
    if (model.CurrentMagic >= model.Mana) model.UltimateAvailable = true;
}

void GameAlienResolver::PVEAbsorbOrbs(float absortion) {
    GameAlienModel& model = m_gameAlienModel;
    const float magic = model.CurrentMagic + absortion;
    if (magic < model.Mana) {
        // Once Mana is reached, a dead creature or one with its ultimate still pending keeps its
        // magic unchanged. IsUsingHisUltimate lets the ultimate be raised once, until UseUltimate
        // clears it.
        model.CurrentMagic = magic;
    } else if (!IsUsingHisUltimate && model.Alive) {
        IsUsingHisUltimate = true;
        model.CurrentMagic = model.Mana;
        model.UltimateAvailable = true;
    }
}

// The countdown also runs for dead creatures, but only a living one reaching exactly 0 attacks and
// restarts it. A cooldown of 0 goes to -1 on the first call and so does not trigger.
bool GameAlienResolver::PVEAttack() {
    GameAlienModel& model = m_gameAlienModel;
    model.PVECurrentCooldown = WrappingSub(model.PVECurrentCooldown, 1);
    if (model.PVECurrentCooldown == 0 && model.Alive) {
        model.PVECurrentCooldown = model.PVECooldown;
        return true;
    }
    return false;
}

void GameAlienResolver::UseUltimate() {
    IsUsingHisUltimate = false;
    m_gameAlienModel.UltimateAvailable = false;
    m_gameAlienModel.CurrentMagic = 0.0f;
}

// Leaves IsUsingHisUltimate alone, unlike the fill in PVEAbsorbOrbs, so this call does not block a
// later absorb from raising the ultimate.
void GameAlienResolver::FillUltimate() {
    m_gameAlienModel.CurrentMagic = m_gameAlienModel.Mana;
    m_gameAlienModel.UltimateAvailable = true;
}

void GameAlienResolver::Deselect() {
    // Null tells the listener that no creature is selected now. The handler is optional, and
    // calling an empty std::function would throw.
    if (OnSelectDeselectFocusedAlien) OnSelectDeselectFocusedAlien(nullptr);
}

} // namespace battle
