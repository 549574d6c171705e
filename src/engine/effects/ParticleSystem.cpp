/*
 * Works out particle counts by arithmetic instead of tracking single particles. PlaySelf adds an
 * emission, a span on the system's own time line with a rate and a lifetime; StopSelf cuts the
 * span short or clears it, and Advance moves the time on and drops spans that are over. The counts
 * are derived from the spans and m_time when asked for, so spans and time must be reset together.
 */
#include "engine/effects/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"

namespace engine {

// ---------------------------------------------------------------- emission arithmetic

std::int64_t ParticleSystem::Emission::EmittedBy(double time) const {
    // An emission from 1 to 3 s asked at 5 s has run for 2 s. The clamp needs end >= start, which
    // StartEmission keeps by taking a negative duration as 0.
    const double elapsed = std::clamp(time - start, 0.0, end - start);
    if (!(rate > 0.f) || !(elapsed > 0.0)) {
        return 0;
    }
    // The slack lets a product that rounding leaves just below a whole number count as that
    // number.
    const double count = std::floor(static_cast<double>(rate) * elapsed + k_effectTimeSlack);
    // A looping system left running for hours must not overflow.
    return count >= 1e15 ? static_cast<std::int64_t>(1e15) : static_cast<std::int64_t>(count);
}

int ParticleSystem::Emission::LiveAt(double time) const {
    // Particles emitted up to now, less those already emitted one lifetime ago. At rate 10 and
    // lifetime 2, a span begun at 0 and still running has 50 - 30 = 20 alive at 5 s.
    const std::int64_t live = EmittedBy(time) - EmittedBy(time - static_cast<double>(lifetime));
    return static_cast<int>(std::min<std::int64_t>(live, std::numeric_limits<int>::max()));
}

// ---------------------------------------------------------------- queries

bool ParticleSystem::IsEmitting() const {
    return std::any_of(m_emissions.begin(), m_emissions.end(),
                       [this](const Emission& emission) { return m_time < emission.end - k_effectTimeSlack; });
}

int ParticleSystem::ParticleCount() const {
    std::int64_t total = 0;
    for (const Emission& emission : m_emissions) {
        total += emission.LiveAt(m_time);
    }
    // The limit caps the reported total and does not hold back the emissions; a negative limit
    // counts as 0.
    return static_cast<int>(std::clamp<std::int64_t>(total, 0, std::max(m_settings.maxParticles, 0)));
}

bool ParticleSystem::IsPlaying() const { return !m_paused && (IsEmitting() || ParticleCount() > 0); }

// ---------------------------------------------------------------- requests

std::vector<ParticleSystem*> ParticleSystem::Targets(bool withChildren) {
    if (!withChildren) {
        return {this};
    }
    // Inactive systems below are left alone, as Play would ignore them anyway;
    // this one comes first even when it is inactive itself.
    std::vector<ParticleSystem*> targets = GetGameObject().GetComponentsInChildren<ParticleSystem>();
    if (std::find(targets.begin(), targets.end(), this) == targets.end()) {
        targets.insert(targets.begin(), this);
    }
    return targets;
}

void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* system : Targets(withChildren)) {
        system->PlaySelf();
    }
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    for (ParticleSystem* system : Targets(withChildren)) {
        system->StopSelf(behavior);
    }
}

void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart) {
    for (ParticleSystem* system : Targets(withChildren)) {
        system->SimulateSelf(seconds, restart);
    }
}

void ParticleSystem::PlaySelf() {
    if (!IsActiveAndEnabled() || IsDestroyPending()) {
        return;
    }
    // Resuming goes on with the emissions as they were and starts no new one.
    if (m_paused) {
        m_paused = false;
        m_requestFrame = RequestFrame(*this);
        return;
    }
    if (IsEmitting()) {
        return;
    }
    // Particles of a stopped emission may still be alive; the new span is added beside it and both
    // are counted.
    StartEmission();
    m_requestFrame = RequestFrame(*this);
}

void ParticleSystem::StopSelf(ParticleSystemStopBehavior behavior) {
    // Time runs again after a stop, so particles left from a paused system can age and vanish.
    m_paused = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) {
        m_emissions.clear();
        m_time = 0.0;
        return;
    }
    for (Emission& emission : m_emissions) {
        // The minimum keeps an earlier end: a span that ended at 3 s stays so when stopped at 5 s.
        emission.end = std::min(emission.end, m_time);
    }
}

void ParticleSystem::SimulateSelf(float seconds, bool restart) {
    if (!IsActiveAndEnabled() || IsDestroyPending()) {
        return;
    }
    if (restart) {
        m_emissions.clear();
        m_time = 0.0;
    }
    if (!IsEmitting() && m_emissions.empty()) {
        StartEmission();
    }
    // Negative or not-a-number seconds count as 0.
    AdvanceTime(std::max(0.0, static_cast<double>(seconds)));
    // Frame ticks leave the simulated moment as it is until Play lifts the pause.
    m_paused = true;
}

void ParticleSystem::StartEmission() {
    Emission emission;
    emission.start = m_time;
    if (!m_settings.loop) {
        emission.end = m_time + std::max(0.0, static_cast<double>(m_settings.duration));
    }
    // Rate and lifetime are copied, so later changes to the settings take effect with the next
    // emission.
    emission.rate = m_settings.emissionRate;
    emission.lifetime = std::max(0.f, m_settings.startLifetime);
    m_emissions.push_back(emission);
}

// ---------------------------------------------------------------- frame loop

void ParticleSystem::AdvanceTime(double seconds) {
    m_time += seconds;
    // An emission is over once its last particle can no longer be alive.
    std::erase_if(m_emissions, [this](const Emission& emission) {
        // With an end at 5 s and a lifetime of 2 s, the span is dropped from 7 s on.
        return m_time >= emission.end + static_cast<double>(emission.lifetime) - k_effectTimeSlack &&
               emission.LiveAt(m_time) == 0;
    });
    if (m_emissions.empty()) {
        // Time may go back to 0 only when no span is left, since starts and ends are measured on
        // it.
        m_time = 0.0;
    }
}

void ParticleSystem::Advance(const EffectTick& tick) {
    // The frame in which Play was accepted adds no time; counting starts with the next tick.
    if (m_paused || m_emissions.empty() || tick.frame <= m_requestFrame) {
        return;
    }
    AdvanceTime(tick.deltaTime);
}

void ParticleSystem::OnEnable() {
    if (m_settings.playOnAwake) {
        PlaySelf();
    }
}

void ParticleSystem::OnDisable() {
    // Nothing carries over to the next activation, where OnEnable starts afresh if the settings
    // ask for it.
    m_emissions.clear();
    m_time = 0.0;
    m_paused = false;
}

}  // namespace engine
