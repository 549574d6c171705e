#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "engine/effects/AnimatorController.h"
#include "engine/Component.h"
#include "engine/effects/TimedEffect.h"

namespace engine {

// What an animator is playing now.
struct AnimatorStateInfo {
    std::string name;            // empty without a controller
    float length = 0.f;          // the clip's length in seconds; 0 without a clip
    float normalizedTime = 0.f;  // state time / length; its whole part counts the plays; 0 without a clip
    bool loop = false;
    bool hasClip = false;

    bool IsName(std::string_view stateName) const { return name == stateName; }
};

// A headless animator: one layer of a controller's states, advanced on scaled
// game time times `Speed`. Nothing is animated; the state, its time and the
// clip events are what tests and game code observe.
//
// Triggers stay set until a transition uses them (or ResetTrigger). They are
// looked at in the animator's pass of the frame, as in an engine's animation
// update, so the state read right after SetTrigger is still the old one. Play
// jumps at once. A state entered by a request made during frame N (a trigger
// set or a Play in that frame) starts counting time from the end of frame N;
// a state entered through an exit time takes over the time left of the frame.
//
// Clip events are raised from the animator's pass when the state's time
// reaches them (an event at the state's entry time is raised on its first
// pass; a looping clip raises its events on every loop). Activating the
// object puts the animator back in the default state with no trigger set.
class Animator : public Component, public TimedEffect {
public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller);
    // Copies the controller and the speed; the copy starts in the default state.
    Animator(const Animator& other);

    const std::shared_ptr<const AnimatorController>& Controller() const { return m_controller; }
    // Enters the new controller's default state and clears the triggers.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    bool HasState(std::string_view stateName) const;

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    // Plain parameters, recorded for whoever reads them; a name never set reads 0 or false.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;

    // Playback speed factor, typically 0..4; 0 stands still. Negative or
    // not-a-number speeds are taken as 0.
    float Speed() const { return m_speed; }
    void SetSpeed(float speed);

    // Jumps to a state at a normalised time (0 = its start). An unknown state,
    // a missing controller or an inactive animator is logged and changes nothing.
    void Play(std::string_view stateName, float normalizedTime = 0.f);
    AnimatorStateInfo CurrentStateInfo() const;

    // The clip events, raised from the frame loop with the event's definition.
    Event<const AnimationEvent&> OnAnimationEvent;

    std::unique_ptr<Component> Clone() const override { return std::make_unique<Animator>(*this); }

protected:
    void Awake() override { StartTicking(*this); }
    void OnEnable() override;
    void Advance(const EffectTick& tick) override;

private:
    struct Trigger {
        std::string name;
        std::int64_t setFrame = 0;
    };

    void EnterDefault(std::int64_t entryFrame);
    void Enter(const AnimatorState& state, double time, std::int64_t entryFrame);
    // A trigger-only transition from the current state whose trigger is set.
    const AnimatorTransition* FindTriggerTransition() const;
    // An exit-time transition that is due by `time`, with the moment it fires.
    const AnimatorTransition* FindExitTransition(double time, double& firesAt) const;
    bool Applies(const AnimatorTransition& transition) const;
    std::int64_t ConsumeTrigger(std::string_view name);
    // Raises the clip events lying in (from, to], or [from, to] on a fresh entry.
    // False when a handler changed the state, which ends the pass.
    bool RaiseEvents(double from, double to);

    std::shared_ptr<const AnimatorController> m_controller;
    const AnimatorState* m_state = nullptr;  // points into m_controller
    double m_stateTime = 0.0;                // seconds into the state
    bool m_freshEntry = true;
    std::int64_t m_entryFrame = -1;
    std::uint64_t m_entries = 0;  // counts state entries, so a pass sees a handler's jump
    float m_speed = 1.f;
    std::vector<Trigger> m_triggers;
    std::vector<std::pair<std::string, bool>> m_bools;
    std::vector<std::pair<std::string, int>> m_integers;
    std::vector<std::pair<std::string, float>> m_floats;
};

}  // namespace engine
