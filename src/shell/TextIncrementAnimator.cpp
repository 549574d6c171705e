/*
 * Counts a number on a label from one value to another in timed steps, as coroutines that write a
 * value, wait and go on until the target is reached. Count holds the stepping shared by the text,
 * progress bar and countdown routines, which differ in the callback they hand it; the icon variant
 * and the 30-step clock run loops of their own. Targets are looked up through weak references at
 * the moment of writing, so a routine can outlive what it draws on.
 */
#include "shell/TextIncrementAnimator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "modes/Helper.h"

namespace shell {
namespace {

using Show = std::function<void(std::int64_t)>;

// Icon timers add up the step interval in floats; four steps of 0.025 s can
// land a hair below 0.1 s.
constexpr float k_timerSlack = 1e-4f;

// The reference is resolved again on every write, because the label may be destroyed while a
// routine waits between two steps.
void SetText(const engine::Ref<engine::Label>& label, std::string text) {
    if (engine::Label* target = label.Get()) {
        target->SetText(std::move(text));
    }
}

void SetBar(const engine::Ref<engine::Slider>& bar, std::int64_t value, std::int64_t maximum) {
    if (engine::Slider* target = bar.Get()) {
        // A maximum of 0 or less has no share to show: the bar is full.
        target->SetValue(maximum > 0 ? std::min(1.f, static_cast<float>(value) / static_cast<float>(maximum)) : 1.f);
    }
}

std::string ValueOverMaximum(std::int64_t value, std::int64_t maximum) {
    return std::to_string(value) + "/" + std::to_string(maximum);
}

// The stepping of the plain counters. Counting up (`down` false) moves toward
// `target` and stops there; counting down moves toward 0 (`target`) by
// (start - target) in steps. Values are 64-bit so a step never overflows.
engine::Routine Count(std::int64_t start, std::int64_t target, float time, bool down, Show show) {
    // Positive when the count runs the way `down` says, negative when it would run the wrong way;
    // the loop relies on that sign.
    const std::int64_t difference = down ? start - target : target - start;
    if (difference == 0) {
        co_await engine::NextFrame{};
        co_return;
    }
    // Written as a negated comparison so that a NaN duration also lands here instead of reaching
    // the division below.
    if (!(time > 0.f)) {
        co_await engine::NextFrame{};
        show(target);
        co_return;
    }
    float interval = time / static_cast<float>(difference);
    std::int64_t step = 1;
    if (interval < TextIncrementAnimator::k_minInterval) {
        interval = TextIncrementAnimator::k_minInterval;
        // A positive difference gets here only when it exceeds time / k_minInterval, so the
        // quotient is at least 1 and the cut to a whole number gives no step of 0. From 0 to 1000
        // in 0.5 s there is room for 20 waits, which makes the step 50. The cut can stretch a
        // count past `time`: 30 in 0.5 s gives 1.5, cut to 1, and 30 waits of 0.025 s take 0.75 s.
        step =
            static_cast<std::int64_t>(static_cast<float>(difference) / (time / TextIncrementAnimator::k_minInterval));
    }
    std::int64_t value = start;
    while (value != target) {
        if (difference < 0) {
            // Counting the wrong way (up to a lower target, down from below 0):
            // the target at the first step, never a walk away from it.
            value = target;
        } else if (down) {
            // The clamp makes a last, shorter step land exactly on the target, which is what ends
            // the loop.
            value = std::max(target, value - step);
        } else {
            value = std::min(target, value + step);
        }
        // Shown before the wait, so the first step appears without delay and the target stays up
        // for one interval before the routine ends.
        show(value);
        co_await engine::WaitForSeconds{interval};
    }
}

void Punch(const engine::Ref<engine::Image>& image, float duration) {
    engine::Image* icon = image.Get();
    if (icon == nullptr) {
        return;
    }
    engine::GameObject& object = icon->GetGameObject();
    // Back to full size first, so a punch that was cut short leaves no leftover scale for the new
    // one to start from.
    object.SetLocalScale({1.f, 1.f, 1.f});
    const float punch = TextIncrementAnimator::k_iconPunch;
    engine::TweenManager::Of(icon->GetEngine()).PunchScale(object, {punch, punch, punch}, duration, 10, 1.f);
}

}  // namespace

std::string TextIncrementAnimator::ThousandsFormat(std::int32_t value, std::string_view suffix) {
    // The division drops the remainder, so 123999 shows as 123 with the suffix. Negative values
    // fail the test and are grouped in full, whatever their size.
    if (value > k_valueForUse_K) {
        return modes::Helper::AddSpaceForThousands(value / 1000) + std::string(suffix);
    }
    return modes::Helper::AddSpaceForThousands(value);
}

engine::Routine TextIncrementAnimator::IncrementText(std::int32_t startValue, std::int32_t finalValue,
                                                     engine::Ref<engine::Label> incText, float time,
                                                     std::string stringBeforeValue) {
    // The callback owns copies of the label reference and the prefix, since Count keeps it across
    // many frames. Narrowing back to 32 bits loses nothing, as the values stay between two 32-bit
    // ends.
    engine::Routine counting =
        Count(startValue, finalValue, time, false, [incText, stringBeforeValue](std::int64_t value) {
            SetText(incText, stringBeforeValue + ThousandsFormat(static_cast<std::int32_t>(value)));
        });
    co_await std::move(counting);
}

engine::Routine TextIncrementAnimator::IncTextWithImageAnim(std::int32_t startValue, std::int32_t finalValue,
                                                            engine::Ref<engine::Label> incText,
                                                            engine::Ref<engine::Image> image, float time,
                                                            std::string stringBeforeValue) {
    const std::int64_t target = finalValue;
    const std::int64_t difference = target - startValue;
    if (difference == 0) {
        co_await engine::NextFrame{};
        co_return;
    }
    // Capturing by reference is enough here: the parameters live in this coroutine's frame, and
    // the callback is not used outside it.
    auto show = [&](std::int64_t value) {
        SetText(incText, stringBeforeValue + ThousandsFormat(static_cast<std::int32_t>(value)));
    };
    if (!(time > 0.f)) {
        co_await engine::NextFrame{};
        show(target);
        co_return;
    }
    std::int64_t step = difference < 0 ? -1 : 1;
    // Negative for a count down, which therefore takes the branch below and steps at the minimum
    // interval. From 10 to 8 in 0.5 s the exact step is -2 / 20 = -0.1, rounded to -1, and the
    // count is over after two waits.
    float interval = time / static_cast<float>(difference);
    if (interval < k_minInterval) {
        interval = k_minInterval;
        // Away from zero, so a step never stalls at 0.
        const float exact = static_cast<float>(difference) / (time / k_minInterval);
        step = static_cast<std::int64_t>(exact < 0.f ? std::floor(exact) : std::ceil(exact));
    }
    // A step longer than k_iconInterval sets the rhythm itself, with one punch per step.
    const float iconInterval = std::max(k_iconInterval, interval);
    float iconTimer = 0.f;
    std::int64_t value = startValue;
    while (value != target) {
        value = step > 0 ? std::min(target, value + step) : std::max(target, value + step);
        // The exact comparison works because the timer is reset by assigning 0. At 0.025 s a step
        // the punches fall on steps 1, 5, 9 and so on; each is given 0.09 s and is over before the
        // next.
        if (iconTimer == 0.f) {
            Punch(image, 0.9f * iconInterval);
        }
        iconTimer += interval;
        if (iconTimer + k_timerSlack >= iconInterval) {
            iconTimer = 0.f;
        }
        show(value);
        co_await engine::WaitForSeconds{interval};
    }
}

engine::Routine TextIncrementAnimator::IncTextProgressBar(std::int32_t startValue, std::int32_t finalValue,
                                                          std::int32_t maxValue, engine::Ref<engine::Label> incText,
                                                          engine::Ref<engine::Slider> expBar, float time) {
    engine::Routine counting =
        Count(startValue, finalValue, time, false, [incText, expBar, maxValue](std::int64_t value) {
            SetBar(expBar, value, maxValue);
            SetText(incText, ValueOverMaximum(value, maxValue));
        });
    co_await std::move(counting);
}

// Not a coroutine itself: it hands back the routine made by IncTextProgressBar, which takes over
// the references.
engine::Routine TextIncrementAnimator::IncrementEnergy(std::int32_t startValue, std::int32_t finalValue,
                                                       std::int32_t totalValue, engine::Ref<engine::Label> incText,
                                                       engine::Ref<engine::Slider> sld, float time) {
    // The same count: the bar never shows more than full either way.
    return IncTextProgressBar(startValue, finalValue, totalValue, std::move(incText), std::move(sld), time);
}

engine::Routine TextIncrementAnimator::DecrementText(std::int32_t initialValue, engine::Ref<engine::Label> incText,
                                                     float time, std::string stringBeforeValue) {
    engine::Routine counting = Count(initialValue, 0, time, true, [incText, stringBeforeValue](std::int64_t value) {
        SetText(incText, stringBeforeValue + std::to_string(value));
    });
    co_await std::move(counting);
}

engine::Routine TextIncrementAnimator::DecrementTimer(std::int64_t initialValue, std::int64_t endValue,
                                                      engine::Ref<engine::Label> decText, float time) {
    if (endValue == initialValue) {
        co_await engine::NextFrame{};
    }
    if (!(time > 0.f)) {
        co_await engine::NextFrame{};
        SetText(decText, TimeOfDay(endValue));
        co_return;
    }
    constexpr int k_steps = 30;
    // The duration is cut to whole seconds: a `time` of 3.7 raises the end by 3.
    const std::int64_t raisedEnd = endValue + static_cast<std::int64_t>(time);
    const float interval = time / static_cast<float>(k_steps);
    const double exact = static_cast<double>(initialValue - raisedEnd) / k_steps;
    // Rounded down, so the steps alone may fall short of the end. From 3600 to 0 in 3 s the raised
    // end is 3 and the step 3597 / 30 = 119.9, cut to 119; after 29 steps the clock stands at 149
    // s and the thirtieth jumps to 3.
    const auto step = static_cast<std::int64_t>(std::floor(exact));
    std::int64_t value = initialValue;
    // At most 30 steps: the last one lands on the raised end whatever the step.
    for (int i = 1; i <= k_steps && value > 0 && value != raisedEnd; ++i) {
        value -= step;
        if (i == k_steps) {
            value = raisedEnd;
        } else if (value <= 0) {
            // Reached only with a raised end below 0. The clock then stops at 00:00:00, as the
            // loop needs a value above 0 to go on.
            value = 0;
        }
        SetText(decText, TimeOfDay(value));
        co_await engine::WaitForSeconds{interval};
    }
}

std::string TextIncrementAnimator::TimeOfDay(std::int64_t seconds) {
    constexpr std::int64_t k_day = 24 * 60 * 60;
    // The remainder keeps the sign of `seconds`, so a day is added before taking it again: -1
    // becomes 86399 and reads 23:59:59, while 90061 reads 01:01:01.
    const std::int64_t inDay = ((seconds % k_day) + k_day) % k_day;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(inDay / 3600),
                  static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60));
    return text;
}

}  // namespace shell
