#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/Vector.h"
#include "engine/effects/SpriteMaskInteraction.h"
#include "engine/Component.h"
#include "engine/effects/TimedEffect.h"
#include "engine/tween/Color.h"

namespace engine {

enum class ParticleSystemStopBehavior {
    StopEmittingAndClear,  // every live particle goes at once
    StopEmitting,          // live particles finish their lifetime
};

// What a particle system is set up with. The timing fields drive the headless
// simulation; the look fields (size, speed, noise, forces, shape, colour) are
// only recorded for tests and a later renderer.
struct ParticleSettings {
    // --- timing ---
    float duration = 5.f;        // seconds of one emission cycle
    bool loop = true;            // a looping system emits until stopped
    float startLifetime = 5.f;   // seconds each particle lives
    float emissionRate = 10.f;   // particles per second
    int maxParticles = 1000;     // live particles never exceed this
    bool playOnAwake = true;     // plays whenever its object becomes active
    // --- look ---
    Color startColor;
    float startSize = 1.f;
    float startSpeed = 5.f;
    float shapeRadius = 1.f;
    bool noiseEnabled = false;
    float noiseStrength = 1.f;
    float noiseFrequency = 0.5f;
    bool velocityOverLifetimeEnabled = false;
    Vector3 velocityOverLifetime;
    bool forceOverLifetimeEnabled = false;
    Vector3 forceOverLifetime;
    SpriteMaskInteraction maskInteraction = SpriteMaskInteraction::None;
};

// A headless particle system. Particles are counted, not simulated: at a
// constant emission rate r the k-th particle of an emission is born k / r
// seconds after it started and dies `startLifetime` seconds later, so the live
// count is a step function of time that tests can compute by hand (rate 10,
// lifetime 0.5: 5 live particles from 0.5 s on). Time is scaled game time.
//
// States: stopped; playing (emitting and/or particles alive); paused (after
// Simulate, until Play). A non-looping system stops emitting after `duration`
// and stays playing until its last particle has died. Deactivating the object
// stops and clears the system; activating it plays it again when
// `playOnAwake` is set. Play on a system that is not active does nothing.
class ParticleSystem : public Component, public TimedEffect {
public:
    ParticleSystem() = default;
    explicit ParticleSystem(const ParticleSettings& settings) : m_settings(settings) {}
    // Copies the settings only: the copy starts stopped.
    ParticleSystem(const ParticleSystem& other) : Component(other), m_settings(other.m_settings) {}

    // Settings are read when emission starts (duration, loop, rate, lifetime).
    ParticleSettings& Settings() { return m_settings; }
    const ParticleSettings& Settings() const { return m_settings; }
    float Duration() const { return m_settings.duration; }

    // Starts emitting (or resumes a paused system); a system already emitting
    // carries on unchanged. With children, every active system below plays too.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    // Fast-forwards by `seconds` and leaves the system paused there. With
    // `restart` it first starts over from a fresh emission at time 0.
    void Simulate(float seconds, bool withChildren = true, bool restart = true);

    bool IsPlaying() const;
    bool IsEmitting() const;
    bool IsPaused() const { return m_paused; }
    int ParticleCount() const;

    std::unique_ptr<Component> Clone() const override { return std::make_unique<ParticleSystem>(*this); }

protected:
    void Awake() override { StartTicking(*this); }
    void OnEnable() override;
    void OnDisable() override;
    void Advance(const EffectTick& tick) override;

private:
    // One stretch of emission on the system's own time axis.
    struct Emission {
        double start = 0.0;
        double end = std::numeric_limits<double>::infinity();
        float rate = 0.f;
        float lifetime = 0.f;

        std::int64_t EmittedBy(double time) const;
        int LiveAt(double time) const;
    };

    std::vector<ParticleSystem*> Targets(bool withChildren);
    void PlaySelf();
    void StopSelf(ParticleSystemStopBehavior behavior);
    void SimulateSelf(float seconds, bool restart);
    void StartEmission();
    void AdvanceTime(double seconds);

    ParticleSettings m_settings;
    std::vector<Emission> m_emissions;
    double m_time = 0.0;  // the system's own clock, running while it plays
    bool m_paused = false;
    std::int64_t m_requestFrame = -1;
};

}  // namespace engine
