#pragma once

#include <vector>

#include "engine/Event.h"
#include "engine/Ref.h"

namespace engine {

class Component;
class Engine;
class TimedEffect;

// Advances every timed effect of one engine once per frame, in the engine's
// Tweens stage: after updates, routines and timers, before late updates, the
// place where an engine's animation pass runs. Effects advance in the order
// they first woke; one added during the pass first advances in the next frame.
// An exception from an effect (or from a handler of its events) is logged and
// the pass goes on with the next effect.
class EffectClock {
public:
    explicit EffectClock(Engine& engine);
    ~EffectClock();
    EffectClock(const EffectClock&) = delete;
    EffectClock& operator=(const EffectClock&) = delete;

    // The engine's clock, made on first use (an engine service).
    static EffectClock& Of(Engine& engine);

    // `component` is the object that is `effect`.
    void Add(Component& component, TimedEffect& effect);

private:
    void Run();

    Engine& m_engine;
    EventToken m_stageToken;
    struct Entry {
        Ref<Component> component;
        TimedEffect* effect = nullptr;  // the same object: valid while `component` resolves
    };

    std::vector<Entry> m_effects;
};

}  // namespace engine
