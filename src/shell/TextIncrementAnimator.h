#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Image;
class Label;
class Slider;
}  // namespace engine

namespace shell {

// Routines that make a number on a label count from one value to another in
// small steps: start one on a component of your own
// (`StartCoroutine(TextIncrementAnimator::IncrementText(...))`) and await its
// handle or the routine itself. They hold their labels, bars and icons weakly:
// a target destroyed while counting is no longer written, and the routine runs
// on to its end.
//
// Durations are seconds of scaled game time. A step waits at least
// k_minInterval (0.025 s), so a label changes at most 40 times a second; a
// large difference is covered by larger steps instead. Equal start and target
// leave the label as it is and end after one frame. A duration of 0 or less
// shows the target after one frame.
class TextIncrementAnimator {
public:
    // Counters above this are shown in thousands with a suffix.
    static constexpr std::int32_t k_valueForUse_K = 100000;
    static constexpr float k_minInterval = 0.025f;
    // The icon variant punches its icon at most this often (seconds).
    static constexpr float k_iconInterval = 0.1f;
    static constexpr float k_iconPunch = 0.2f;

    // The counter format: a value above k_valueForUse_K is its thousands
    // (integer division) grouped in threes and followed by `suffix` ("100K"
    // for 100001); any other value grouped in full ("100 000").
    static std::string ThousandsFormat(std::int32_t value, std::string_view suffix = "K");

    // Counts up to `finalValue`, each step showing `stringBeforeValue` and the
    // value in the thousands format. A lower target is shown at the first step.
    static engine::Routine IncrementText(std::int32_t startValue, std::int32_t finalValue,
                                         engine::Ref<engine::Label> incText, float time, std::string stringBeforeValue);
    // Like IncrementText in either direction (steps rounded away from zero),
    // punching the icon's scale at most every k_iconInterval.
    static engine::Routine IncTextWithImageAnim(std::int32_t startValue, std::int32_t finalValue,
                                                engine::Ref<engine::Label> incText, engine::Ref<engine::Image> image,
                                                float time, std::string stringBeforeValue);
    // An experience bar: `expBar` = value / maxValue (full for a maximum of 0
    // or less), `incText` = "value/maxValue".
    static engine::Routine IncTextProgressBar(std::int32_t startValue, std::int32_t finalValue, std::int32_t maxValue,
                                              engine::Ref<engine::Label> incText, engine::Ref<engine::Slider> expBar,
                                              float time);
    // A lives counter: `sld` = value / totalValue, at most 1 (full for a total
    // of 0 or less), `incText` = "value/totalValue".
    static engine::Routine IncrementEnergy(std::int32_t startValue, std::int32_t finalValue, std::int32_t totalValue,
                                           engine::Ref<engine::Label> incText, engine::Ref<engine::Slider> sld,
                                           float time);
    // Counts `initialValue` down to 0, each step showing `stringBeforeValue`
    // and the value in decimal ("+4").
    static engine::Routine DecrementText(std::int32_t initialValue, engine::Ref<engine::Label> incText, float time,
                                         std::string stringBeforeValue);
    // A clock counting from `initialValue` seconds down to `endValue` raised
    // by the whole seconds of `time`, in 30 steps, shown as "HH:mm:ss".
    static engine::Routine DecrementTimer(std::int64_t initialValue, std::int64_t endValue,
                                          engine::Ref<engine::Label> decText, float time);

    // "HH:mm:ss" of that many seconds after midnight (wrapping at a day).
    static std::string TimeOfDay(std::int64_t seconds);
};

}  // namespace shell
