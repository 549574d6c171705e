/*
 * Drives the registered effects from a single stage handler. The constructor hooks Run into the
 * engine and the destructor unhooks it; in between, Run builds one tick per pass and hands the
 * same numbers to each effect that is active.
 */
#include "engine/effects/EffectClock.h"

#include <exception>
#include <string>

#include "engine/Engine.h"
#include "engine/effects/TimedEffect.h"
#include "logging/Logger.h"

namespace engine {

EffectClock::EffectClock(Engine& engine) : m_engine(engine) {
    m_stageToken = engine.AddStageHandler(FrameStage::Tweens, [this] { Run(); });
}

// The handler captures `this`, so it must be gone before the clock is.
EffectClock::~EffectClock() { m_engine.RemoveStageHandler(m_stageToken); }

EffectClock& EffectClock::Of(Engine& engine) {
    if (EffectClock* existing = engine.Services().Find<EffectClock>()) {
        return *existing;
    }
    return engine.Services().Emplace<EffectClock>(engine);
}

void EffectClock::Add(Component& component, TimedEffect& effect) { m_effects.push_back({Ref<Component>(component), &effect}); }

void EffectClock::Run() {
    // Entries are erased only here, before the walk, so indices stay good during it. A component
    // that goes away in mid-pass is caught by the null test below.
    std::erase_if(m_effects, [](const Entry& entry) { return !entry.component; });
    const FrameClock& clock = m_engine.Clock();
    EffectTick tick;
    tick.frame = clock.FrameCount();
    tick.deltaTime = clock.DeltaTime();
    tick.unscaledDeltaTime = clock.UnscaledDeltaTime();
    // Handlers may wake new effects, which append to the list: walk by index
    // up to the count at the start, never holding a reference across a call.
    const std::size_t count = m_effects.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = m_effects[i].component.Get();
        if (component == nullptr || !component->IsActiveAndEnabled() || component->IsDestroyPending()) {
            // An inactive effect keeps its entry and its place in the order, and advances again
            // once it is active.
            continue;
        }
        try {
            // The raw effect pointer may be used only because the component has just resolved.
            m_effects[i].effect->Advance(tick);
        } catch (const std::exception& error) {
            logging::Logger::Instance().Exception("Exception while advancing " + component->TypeName() + " on '" +
                                                  component->GetGameObject().Path() + "': " + error.what());
        } catch (...) {
            logging::Logger::Instance().Exception("Exception while advancing " + component->TypeName() + " on '" +
                                                  component->GetGameObject().Path() + "'");
        }
    }
}

}  // namespace engine
